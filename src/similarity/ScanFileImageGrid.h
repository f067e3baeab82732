#pragma once

#include "decode/AVcodecConsumers.h"
#include "similarity/Imagehash.h"

#include <array>
#include <cstdint>

// The similar-images worker's sampler: reduces one decoded picture to the
// hasher's 24 x 24 grid of brightness sums, turned upright, and counts the
// cells' mean brightness into a 64-bin histogram. It also carries the
// decoder's view of the picture (size, depth, angle, codec) to the item
// processing. It owns no picture memory: the bound rows must stay alive
// until Image2Grid returns. One thread at a time.
class TImageGridSampler : public TImage2Grid {
public:
    // `marginPercent` of the border cut away, measured by `marginMode`:
    // 0 each side's own length, 1 the smaller side, 2 the larger side.
    TImageGridSampler(TImageHash& hasher, int32_t marginPercent, uint32_t marginMode);

    // Row 0 is at `bottomRow`, row r at bottomRow + r * stride. Without a
    // record the carried information comes from the arguments, `rotation`
    // being the picture's angle.
    bool SetImage2GridSource(const uint8_t* bottomRow, int32_t stride, int32_t bitsPerPixel, int32_t width,
                             int32_t height, int32_t rotation, int32_t codecId, MediaInfoRecord* info) override;
    // Callers guarantee a bound picture of at least 24 x 24 pixels.
    void Image2Grid(int32_t rotation) override;

    // Bin b counts the cells whose mean brightness m (0 to 255) has m / 4 = b.
    const std::array<uint32_t, 64>& Histogram() const { return histogram_; }

    int32_t InfoWidth() const { return infoWidth_; }
    int32_t InfoHeight() const { return infoHeight_; }
    int32_t InfoRotation() const { return infoRotation_; }
    int32_t InfoBitsPerPixel() const { return infoBitsPerPixel_; }
    int32_t InfoCodecId() const { return infoCodecId_; }

    // How the last picture was sampled: every step x-th column and step
    // y-th row, each cell by points or weighted by area.
    int32_t StepX() const { return stepX_; }
    int32_t StepY() const { return stepY_; }
    bool PointSampled() const { return pointSampled_; }

    // A point cell: left and top inclusive, right and bottom exclusive.
    struct sCellRect {
        int32_t Left, Top, Right, Bottom;
    };
    // An area cell: all four bounds inclusive, in pixels and their parts.
    struct sCellBox {
        float Left, Top, Right, Bottom;
        int32_t StepX, StepY;
        float CellWidth, CellHeight;
    };

private:
    template <int Bytes>
    uint32_t PointCell(const sCellRect& cell);
    template <int Bytes>
    uint32_t AreaCell(const sCellBox& cell);
    uint32_t SampleCell(const sCellRect& cell);
    uint32_t SampleCell(const sCellBox& cell);
    void CountMean(uint64_t mean);

    TImageHash* hasher_;
    const uint8_t* source_ = nullptr;
    int32_t stride_ = 0;
    std::array<uint32_t, 64> histogram_{};
    uint32_t bitsPerPixel_ = 0;
    uint32_t bytesPerPixel_ = 0;
    int32_t marginPercent_;
    int32_t marginMode_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t infoWidth_ = 0;
    int32_t infoHeight_ = 0;
    int32_t infoRotation_ = 0;
    int32_t infoBitsPerPixel_ = 0;
    int32_t infoCodecId_ = 0;
    int32_t stepX_ = 0;
    int32_t stepY_ = 0;
    bool pointSampled_ = false;
};
