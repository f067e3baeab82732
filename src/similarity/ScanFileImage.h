#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

class TAVcodec;
class TScanItem;

namespace ScanFileImage {

// The picture's width, height, depth and orientation as its headers give
// them, read from the file only when the item's cache row does not hold them
// yet; stored in the item and its row. The row is locked for the caller
// until the call returns. A failure marks the item's information failed and
// leaves as ExceptionEx, the row free. `avcodec` and `abort` may be null.
void RetrieveInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort);

// The reader the item's card names for information; sets the item's
// information flag when it found the values. Raises ExceptionEx.
void RetrieveInfoNext(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort);

// A picture's side as the cache's 16-bit field keeps it: larger sides keep
// the largest value it holds.
uint16_t CacheSide(int64_t side);

// The bits per pixel a PNG header gives for its bit depth and colour type;
// 0 for an unknown colour type.
int32_t PngBitsPerPixel(uint8_t bitDepth, uint8_t colourType);

} // namespace ScanFileImage
