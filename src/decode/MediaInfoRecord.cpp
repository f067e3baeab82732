/*
 * Converts between EXIF orientation codes and angles in degrees: codes 8, 3 and 6 correspond to
 * 90, 180 and 270 (or -90 when signed), and anything else maps to 0 degrees or code 1.
 */
#include "decode/MediaInfoRecord.h"

bool IsOrientation90or270(uint8_t orientation)
{
    return orientation == 6 || orientation == 8;
}

bool IsRotation90or270(int32_t angle)
{
    return angle == 90 || angle == 270 || angle == -90;
}

int32_t OrientationToAngle(uint8_t orientation, bool bSigned)
{
    switch (orientation) {
    case 8:
        return 90;
    case 6:
        return bSigned ? -90 : 270;
    case 3:
        return 180;
    default:
        return 0;
    }
}

uint8_t AngleToOrientation(int32_t angle)
{
    switch (angle) {
    case 90:
        return 8;
    case 180:
        return 3;
    case 270:
    case -90:
        return 6;
    default:
        return 1;
    }
}
