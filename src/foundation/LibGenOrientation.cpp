#include "foundation/LibGenOrientation.h"

uint8_t ImageOrientationClass(int32_t width, int32_t height, int32_t orientation)
{
    if (width == 0 || height == 0 || orientation == 0)
        return ORIENTATION_UNDEFINED;
    if (width == height)
        return ORIENTATION_SQUARE;
    // A mirror (2, 4) keeps the axes, like 1 and 3; the quarter turns (5 to 8)
    // and unknown codes exchange width and height on display.
    const bool axesKept = orientation >= 1 && orientation <= 4;
    const bool narrow = width < height;
    if (axesKept)
        return narrow ? ORIENTATION_PORTRAIT : ORIENTATION_LANDSCAPE;
    return narrow ? ORIENTATION_LANDSCAPE : ORIENTATION_PORTRAIT;
}

QString OrientationClassText(uint8_t orientationClass)
{
    switch (orientationClass) {
    case ORIENTATION_PORTRAIT:
        return QStringLiteral("Portrait");
    case ORIENTATION_LANDSCAPE:
        return QStringLiteral("Landscape");
    case ORIENTATION_SQUARE:
        return QStringLiteral("Square");
    case ORIENTATION_UNDEFINED:
        return QStringLiteral("Undefined");
    default:
        return QStringLiteral("Unexpected value!!!");
    }
}

int32_t RotationIndexToOrientation(int32_t rotationIndex)
{
    switch (rotationIndex) {
    case 0:
        return 1;
    case 1:
        return 8;
    case 2:
        return 6;
    case 3:
        return 3;
    default:
        return 0;
    }
}
