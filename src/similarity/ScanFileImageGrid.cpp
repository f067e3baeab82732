/*
 * Reduces one bound picture to the hasher's 24 x 24 grid of brightness sums. SetImage2GridSource
 * records the rows, stride, depth and decoder details and clears the histogram. Image2Grid reads
 * those fields, so that call must come first. Image2Grid cuts the margin, picks a sampling step
 * per side and fills each cell by points or by area-weighted pixels, counting each cell's mean
 * through CountMean. It then turns the grid by the given angle.
 */
#include "similarity/ScanFileImageGrid.h"

#include "decode/MediaInfoRecord.h"
#include "similarity/ImagehashRotate.h"

#include <algorithm>
#include <cmath>

namespace {

// Ten times the brightness for colour pixels (blue, green, red in memory),
// the byte itself for 8-bit ones, which are taken as grey without a palette.
template <int Bytes>
uint32_t SampleAt(const uint8_t* pixel)
{
    // Colour samples are ten times the brightness, so both cell samplers divide by ten more for a
    // colour picture's mean than for an 8-bit one.
    if constexpr (Bytes == 1)
        return pixel[0];
    else
        return 3u * pixel[2] + 6u * pixel[1] + pixel[0];
}

// Beyond 1103 pixels a side is sampled at about 45 positions per cell.
int32_t StepFor(int32_t side)
{
    // Side 1103 or less gives step 1; side 2400 gives 2400 / 24 = 100, and 100 / 45 = 2.22 rounds
    // to 2; side 1104 gives 46 / 45, which rounds to 1.
    if (side - 1 < 1103)
        return 1;
    return int32_t(std::lround(float(side / 24) / 45.0f));
}

} // namespace

TImageGridSampler::TImageGridSampler(TImageHash& hasher, int32_t marginPercent, uint32_t marginMode)
    : hasher_(&hasher)
    // A negative border would reach outside the picture: none is cut then.
    , marginPercent_(std::max(marginPercent, 0))
    , marginMode_(int32_t(marginMode))
{
}

bool TImageGridSampler::SetImage2GridSource(const uint8_t* bottomRow, int32_t stride, int32_t bitsPerPixel,
                                            int32_t width, int32_t height, int32_t rotation, int32_t codecId,
                                            MediaInfoRecord* info)
{
    // An unsupported depth returns true and leaves the previous binding and histogram as they
    // were; false reports a bound picture.
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return true;
    source_ = bottomRow;
    stride_ = stride;
    bitsPerPixel_ = uint32_t(bitsPerPixel);
    // For 32-bit pixels, SampleAt reads only the first three of the four bytes.
    bytesPerPixel_ = uint32_t(bitsPerPixel) / 8;
    width_ = width;
    height_ = height;
    // Cleared for each picture, so the histogram counts only this picture's cells.
    histogram_.fill(0);
    // The record's values are only carried for the Info getters; sampling always uses the
    // arguments' width and height.
    if (info != nullptr) {
        infoWidth_ = info->Width;
        infoHeight_ = info->Height;
        infoBitsPerPixel_ = info->BitsPerPixel;
        infoRotation_ = info->Rotation;
        infoCodecId_ = info->CodecId;
    } else {
        infoWidth_ = width;
        infoHeight_ = height;
        infoBitsPerPixel_ = bitsPerPixel;
        infoRotation_ = rotation;
        infoCodecId_ = codecId;
    }
    return false;
}

void TImageGridSampler::CountMean(uint64_t mean)
{
    // Means above 255 are not counted; bin 63 takes means 252 to 255.
    if (mean <= 255)
        ++histogram_[mean / 4];
}

template <int Bytes>
uint32_t TImageGridSampler::PointCell(const sCellRect& cell)
{
    uint32_t sum = 0;
    for (int32_t y = cell.Top; y < cell.Bottom; y += stepY_) {
        const uint8_t* row = source_ + intptr_t(y) * stride_;
        for (int32_t x = cell.Left; x < cell.Right; x += stepX_)
            sum += SampleAt<Bytes>(row + intptr_t(x) * Bytes);
    }
    // This matches the loop's visit count: a span of 10 with step 3 visits 0, 3, 6, 9, which is 4
    // = ceil(10 / 3). A cell of zero area gives divisor 0 and is not counted.
    const auto rows = int64_t(std::ceil(float(cell.Bottom - cell.Top) / float(stepY_)));
    const auto cols = int64_t(std::ceil(float(cell.Right - cell.Left) / float(stepX_)));
    const uint64_t divisor = uint64_t(rows * cols) * (Bytes == 1 ? 1 : 10);
    if (divisor != 0)
        CountMean(sum / divisor);
    return sum;
}

template <int Bytes>
uint32_t TImageGridSampler::AreaCell(const sCellBox& cell)
{
    const auto x0 = int32_t(cell.Left);
    const auto y0 = int32_t(cell.Top);
    const auto x1 = int32_t(std::ceil(cell.Right));
    const auto y1 = int32_t(std::ceil(cell.Bottom));
    // The parts of the edge pixels that lie inside the cell.
    const TExtended leftWeight = 1 - (TExtended(cell.Left) - x0);
    const TExtended topWeight = 1 - (TExtended(cell.Top) - y0);
    TExtended rightWeight = TExtended(cell.Right) - std::trunc(cell.Right);
    // A whole-number right bound is an inclusive pixel lying wholly inside, so it keeps full
    // weight.
    if (rightWeight == 0)
        rightWeight = 1;
    TExtended bottomWeight = TExtended(cell.Bottom) - std::trunc(cell.Bottom);
    if (bottomWeight == 0)
        bottomWeight = 1;

    uint32_t sum = 0;
    for (int32_t y = y0; y <= y1; y += cell.StepY) {
        const uint8_t* row = source_ + intptr_t(y) * stride_;
        uint32_t rowSum = 0;
        for (int32_t k = 0; x0 + k <= x1; k += cell.StepX) {
            uint32_t v = SampleAt<Bytes>(row + intptr_t(x0 + k) * Bytes);
            if (k == 0)
                v = uint32_t(TExtended(v) * leftWeight);
            else if (k == x1 - x0)
                v = uint32_t(TExtended(v) * rightWeight);
            rowSum += v;
        }
        // Edge rows are weighted after the row's own sum is built, so corner pixels carry both
        // weights.
        if (y == y0)
            rowSum = uint32_t(TExtended(rowSum) * topWeight);
        else if (y == y1)
            rowSum = uint32_t(TExtended(rowSum) * bottomWeight);
        sum += rowSum;
    }
    // This is the nominal sample count, for example 25 x 25 at step 1 gives 625; it is fractional
    // when the cell size is fractional.
    TExtended samples = TExtended(cell.CellWidth) * cell.CellHeight / (TExtended(cell.StepX) * cell.StepY);
    if (Bytes != 1)
        samples *= 10.0f;
    if (samples > 0)
        CountMean(uint64_t(TExtended(sum) / samples));
    return sum;
}

uint32_t TImageGridSampler::SampleCell(const sCellRect& cell)
{
    // SetImage2GridSource accepts only 8, 24 and 32 bits, so the default case means 4 bytes.
    switch (bytesPerPixel_) {
    case 1:
        return PointCell<1>(cell);
    case 3:
        return PointCell<3>(cell);
    default:
        return PointCell<4>(cell);
    }
}

uint32_t TImageGridSampler::SampleCell(const sCellBox& cell)
{
    switch (bytesPerPixel_) {
    case 1:
        return AreaCell<1>(cell);
    case 3:
        return AreaCell<3>(cell);
    default:
        return AreaCell<4>(cell);
    }
}

void TImageGridSampler::Image2Grid(int32_t rotation)
{
    const int32_t w = width_;
    const int32_t h = height_;
    int32_t cx = 0;
    int32_t cy = 0;
    if (marginMode_ == 2) {
        // For 1200 x 800 at 10 percent, mode 2 gives 120 on both axes, mode 1 gives 80, and mode 0
        // gives cx 120 and cy 80.
        cx = cy = int32_t(int64_t(std::max(w, h)) * marginPercent_ / 100);
    } else if (marginMode_ == 1) {
        cx = cy = int32_t(int64_t(std::min(w, h)) * marginPercent_ / 100);
    } else {
        cx = int32_t(int64_t(w) * marginPercent_ / 100);
        cy = int32_t(int64_t(h) * marginPercent_ / 100);
    }
    // The hash needs one pixel per cell at least.
    if (w - 2 * cx < kImageGridSize)
        cx = (w - kImageGridSize) >> 1;
    // For a height of 30 at 20 percent, cy is 6, which leaves 18 rows; cy then becomes (30 - 24)
    // >> 1 = 3, leaving 24 rows.
    if (h - 2 * cy < kImageGridSize)
        cy = (h - kImageGridSize) >> 1;
    const int32_t cw = w - 2 * cx;
    const int32_t ch = h - 2 * cy;

    stepX_ = StepFor(cw);
    stepY_ = StepFor(ch);
    // Points are used only when both cropped sides are at least 1000. Otherwise area weighting is
    // used, even with a step above 1 on one side.
    pointSampled_ = cw - 1 >= 999 && ch - 1 >= 999;
    const auto fx = float(double(cw) / 24.0);
    const auto fy = float(double(ch) / 24.0);

    sMatrixI& grid = hasher_->Grid();
    if (pointSampled_) {
        sCellRect cell{};
        cell.Bottom = cy;
        for (int32_t i = 0; i < kImageGridSize; ++i) {
            cell.Top = cell.Bottom;
            // Each bottom becomes the next cell's top, so the truncated bounds tile the cropped
            // area without gaps or overlaps.
            cell.Bottom = int32_t(TExtended(fy) * (i + 1) + cy);
            cell.Right = cx;
            for (int32_t j = 0; j < kImageGridSize; ++j) {
                cell.Left = cell.Right;
                cell.Right = int32_t(TExtended(fx) * (j + 1) + cx);
                grid[i][j] = int32_t(SampleCell(cell));
            }
        }
    } else {
        sCellBox cell{0, 0, 0, 0, stepX_, stepY_, fx, fy};
        for (int32_t i = 0; i < kImageGridSize; ++i) {
            cell.Top = float(cy + TExtended(fy) * i);
            // Inclusive bounds end one pixel before the next cell starts: with cw 600 and cx 0,
            // the first cell is 0 to 24 and the next is 25 to 49. The last cell is pinned to the
            // final pixel, so float rounding cannot step past it.
            cell.Bottom = i == kImageGridSize - 1 ? float(cy + ch - 1) : float(cy + TExtended(fy) * (i + 1) - 1);
            for (int32_t j = 0; j < kImageGridSize; ++j) {
                cell.Left = float(cx + TExtended(fx) * j);
                cell.Right =
                    j == kImageGridSize - 1 ? float(cx + cw - 1) : float(cx + TExtended(fx) * (j + 1) - 1);
                grid[i][j] = int32_t(SampleCell(cell));
            }
        }
    }

    // Decoders report a quarter turn left as 270 or as -90: both mean the same.
    switch (((rotation % 360) + 360) % 360) {
    // A rotation of -90 maps to ((-90 % 360) + 360) % 360 = 270. Any angle that is not a
    // quarter-turn multiple leaves the grid as sampled.
    case 90:
        RotateMatrixRight(grid);
        break;
    case 180:
        RotateMatrix180(grid);
        break;
    case 270:
        RotateMatrixLeft(grid);
        break;
    default:
        break;
    }
}
