#pragma once

#include <cstdint>

// Recognising a file's format from its first bytes, whatever its extension.

// Camera RAW containers, carried in bits 16..23 of a detection result whose
// format id is FF_CAMERA_RAW. Raw files built on plain TIFF (DNG, NEF, ARW,
// PEF ...) are detected as TIFF.
enum : uint8_t {
    RawCanonCr2 = 1,
    RawCanonCr3 = 2,
    RawCanonCrw = 3,
    RawSigmaX3f = 5,
    RawFujifilmRaf = 6,
    RawPanasonicRw2 = 7,
    RawMinoltaMrw = 8,
    RawOlympusOrfLittleEndian = 10, // "IIRO"
    RawOlympusOrfBigEndian = 11, // "MMOR"
    RawOlympusOrfIirs = 12, // "IIRS"
};

// The format id (bits 0..15, 0 when no signature matches) and, for camera
// RAW, its container (bits 16..23) of a buffer holding the first `length`
// bytes of a file. With `wholeFile` the buffer is the complete file, and a
// JPEG or PNG must also end with its end marker. Reads at most the first 109
// bytes and the last two; never fails.
uint32_t DetectFileFormat(const uint8_t* buffer, uint64_t length, bool wholeFile) noexcept;

inline uint16_t DetectedFormat(uint32_t detected)
{
    return uint16_t(detected);
}

inline uint8_t DetectedRawKind(uint32_t detected)
{
    return uint8_t(detected >> 16);
}

// The codec id under which the decoder and the codec names know an image
// format: FFmpeg's, or the program's own for ICO, camera RAW and HEIF; 0 for
// a format id that is no image format.
int32_t GetImageCodecId(uint16_t formatId) noexcept;
