#pragma once

#include <cstdint>

struct sPictureIFD;
class TBitmapEx;

namespace platform {
class JpegImage;
}

// The chosen picture as a bitmap: 0 done; 1 the record holds no picture
// data; 2 its JPEG could not be decoded, or its raw pixels are of a depth
// other than 8, 24 or 32 bits or shorter than the picture (the bitmap is
// then empty). A failed JPEG leaves the bitmap unchanged.
int32_t PictureToGraphic(const sPictureIFD& picture, TBitmapEx& graphic);

// Decodes the record's JPEG data: 0 done, 1 no JPEG data, 2 the decoder
// refused it.
int32_t LoadPictureJpeg(const sPictureIFD& picture, platform::JpegImage& image);

// The angle the decoded picture is to be turned by: 90 for orientation 8,
// 180 for 3, 270 for 6, else 0.
int32_t GetPictureRotation(const sPictureIFD& picture);
