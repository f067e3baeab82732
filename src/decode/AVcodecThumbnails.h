#pragma once

#include <cstddef>
#include <cstdint>

class TAVcodec;
class TBitmapEx;
class TScanItem;

// The cached pictures of a scan item made from bitmaps: its thumbnail and
// the frames of its video stripe (paths: model/ScanItemThumbnails.h). A
// file is written to a temporary name and renamed once complete; one that
// cannot be written throws ExceptionEx and leaves no file behind.

// Scales the source to fit `maxWidth` x `maxHeight` (aspect kept, never
// enlarged; a `maxWidth` of 0 keeps the size), turns it by `rotation`
// clockwise degrees (quarter turns only) and saves it: PNG with its alpha
// for cards that keep transparency, else JPEG of quality 80. 0 when
// written, 1 without a source; the source is left as it is.
int32_t MakeZtvCacheThumbnail(const TScanItem& item, TBitmapEx* source, int32_t rotation, int32_t maxWidth,
                              int32_t maxHeight);
// Saves one stripe frame, turned by `rotation`, as a JPEG of quality 80
// named after `frame` in the stripe folder, which the video pass has made.
// 0 when written, 1 without a bitmap.
int32_t MakeZtvCacheVideoStripe(const TScanItem& item, const TBitmapEx* frameBitmap, uint32_t frame, int32_t rotation);

// From a BMP file in memory, for the wrapper's current item: its thumbnail,
// within the wrapper's screen size, or one stripe frame named after
// `frameTime`. True on failure (the picture unreadable, or no item), logged.
bool CreateVideoThumbnail(TAVcodec& wrapper, const uint8_t* bmp, size_t size);
bool CreateVideoStripe(TAVcodec& wrapper, const uint8_t* bmp, size_t size, uint32_t frameTime);
