#pragma once

#include "decode/BitmapEx.h"

#include <cstddef>
#include <cstdint>

// Pictures held in memory (cover pictures of audio tags, embedded previews,
// converted video frames) loaded into a bitmap. Each answers the format id
// of what it loaded, or 0 after a failure, the bitmap then empty. With
// `lock` 1 the bitmap's canvas is locked while it takes the picture.

// Recognises JPEG (FF D8 ... FF D9), PNG (signature ... 60 82), BMP ("BM")
// and GIF ("GIF8") by content; 0 for anything else.
int LoadBitmapFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock);
int LoadJpegFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock);
// The PNG's transparency is dropped: a 24-bit bitmap.
int LoadPngFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock);
// The first frame over white, 24-bit.
int LoadGifFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length, uint8_t lock);
int LoadBmpFromMemory(TBitmapEx& bitmap, const uint8_t* data, size_t length);
