#pragma once

#include <QString>

#include <cstdint>

// Orientation classes of a picture as shown.
enum : uint8_t {
    ORIENTATION_PORTRAIT = 0,
    ORIENTATION_LANDSCAPE = 1,
    ORIENTATION_SQUARE = 2,
    ORIENTATION_UNDEFINED = 255,
};

// The class of a picture of width x height stored with the EXIF orientation
// code (1 normal, 3 half turn, 6 and 8 quarter turns, 2, 4, 5, 7 mirrored).
uint8_t ImageOrientationClass(int32_t width, int32_t height, int32_t orientation);

// "Portrait", "Landscape", "Square", "Undefined" or "Unexpected value!!!".
QString OrientationClassText(uint8_t orientationClass);

// The rotation the user chose (0 none, 1, 2, 3) as its EXIF code 1, 8, 6, 3;
// 0 for any other choice.
int32_t RotationIndexToOrientation(int32_t rotationIndex);
