#pragma once

#include <array>
#include <cstdint>

struct TScanFileImageWork;

namespace platform {
class PngImage;
}

// [a][v]: the grey value v composited with opacity a over white,
// (255 - a) + floor(v * a / 255).
extern const std::array<std::array<uint8_t, 256>, 256> AlphaOnWhiteTable;

// In place, for an 8-bit grey PNG with alpha: each row's blended grey
// values take its first Width bytes (one byte a pixel), the row keeping its
// length.
void BlendGreyAlphaOnWhite(platform::PngImage& png);
// In place, for an 8-bit RGB PNG with alpha: every pixel becomes its
// brightness (3 red + 6 green + blue) / 10 blended over white, in all three
// bytes.
void BlendRgbaToGreyOnWhite(platform::PngImage& png);
// The work's PNG as a 24-bit bitmap in the work's picture.
void ConvertPngToBitmap(TScanFileImageWork& work);
