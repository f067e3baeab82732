#pragma once

#include "decode/AVcodecConsumers.h"
#include "decode/BitmapEx.h"
#include "similarity/Dct2d.h"
#include "similarity/Dct2dMatrix.h"

#include <cstdint>

constexpr int32_t kVideoGridSize = 16;

// The frame hasher's transform, with the grid it reads and the marks of its
// last hash.
class VideoHashDct : public DCT2D {
public:
    VideoHashDct();

    // Cell sums, row 0 the top of the picture, column 0 its left.
    sMatrixI SampleGrid;
    // 1 where a coefficient lies above the mean of its 4 x 4 block.
    sMatrixB BitGrid;
};

// The 32-bit hash of the sample grid turned by `rotation` clockwise degrees
// (90, 180 or 270; anything else leaves it upright). The grid is turned in
// place.
uint32_t VideoGridHash(VideoHashDct& dct, int32_t rotation);

// The number of set bits a usable frame hash has, and the one value it never
// takes (the hash of nothing but noise-free flat blocks).
constexpr int32_t kFrameHashMinBits = 4;
constexpr int32_t kFrameHashMaxBits = 28;
constexpr uint32_t kFrameHashUnusable = 0xFEFEFEFEu;

// 1 when `hash` can be compared, 2 when not.
uint8_t FrameHashStatus(uint32_t hash);

// Turns decoded video frames (BMP file images, 8 or 24 bits a pixel) into
// frame hashes; one per decoding wrapper, used by its thread only.
class TVideoHasher final : public TVideoHash {
public:
    TVideoHasher() = default;

    void SetItem(TScanItem* item, uint32_t durationMs) override;
    void ComputeFrameHash(const uint8_t* bmp, size_t size, int32_t rotation, TFrameCheck* check, bool bCheckDark,
                          bool bHash) override;

    TScanItem* Item() const { return item_; }
    uint32_t DurationMs() const { return durationMs_; }
    // The grids of the last hash.
    const VideoHashDct& Dct() const { return dct_; }

    // The weighted sum of the cell spanning x0..x1, y0..y1 (picture
    // coordinates, rows from the top, fractions weighting the edge pixels),
    // read every stepX-th column and stepY-th row of the mapped frame.
    int32_t BoxSample24(float x0, float x1, float y0, float y1, int32_t stepX, int32_t stepY) const;
    int32_t BoxSample8(float x0, float x1, float y0, float y1, int32_t stepX, int32_t stepY) const;

private:
    template <typename PixelValue>
    int32_t boxSample(float x0, float x1, float y0, float y1, int32_t stepX, int32_t stepY, PixelValue value) const;
    void fillSampleGrid(const TRectEx& picture);

    VideoHashDct dct_;
    TBitmapEx frame_;
    TScanItem* item_ = nullptr;
    uint32_t durationMs_ = 0;
    int32_t bytesPerPixel_ = 0;
};
