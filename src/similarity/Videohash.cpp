#include "similarity/Videohash.h"

#include "decode/BitmapExBorders.h"
#include "similarity/ImagehashRotate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr float kCellFraction = 0.0625f;
// Pictures up to this many pixels wide or high are read in full; larger ones
// every (size / this)-th column or row, so no frame costs more than about
// 959 x 959 reads.
constexpr int32_t kStepDivisor = 480;

// Black bars: grey 0..8 with at most 2 % stray pixels, every fifth pixel
// tested; a picture under 40 % of the frame is no picture.
constexpr int kBorderLow = 0;
constexpr int kBorderHigh = 8;
constexpr int kBorderTolerance = 2;
constexpr int kBorderStep = 5;
constexpr int kBorderMinPercent = 40;

constexpr int kUniformBandWidth = 20;
constexpr int kUniformSamples = 1000;
constexpr float kUniformPercent = 92.0f;

struct TBitPosition {
    int32_t Row;
    int32_t Col;
};

// Bit k of the hash is the mark at kHashBits[k]: the first block without its
// DC term, then the nearest cells of the three blocks beside it.
constexpr std::array<TBitPosition, 32> kHashBits = {{
    {0, 1}, {0, 2}, {0, 3},                 //
    {1, 0}, {1, 1}, {1, 2}, {1, 3},         //
    {2, 0}, {2, 1}, {2, 2}, {2, 3},         //
    {3, 0}, {3, 1}, {3, 2}, {3, 3},         //
    {0, 4}, {1, 4}, {4, 0}, {4, 1},         //
    {0, 5}, {1, 5}, {5, 0}, {5, 1},         //
    {2, 4}, {4, 2}, {2, 5}, {5, 2},         //
    {4, 3}, {3, 4}, {5, 3}, {3, 5}, {4, 4}, //
}};

// The weight of a cell's first pixel: the part of it inside the cell.
float firstWeight(float edge)
{
    const float fraction = edge - std::trunc(edge);
    return fraction == 0.0f ? 1.0f : 1.0f - fraction;
}

// The weight of a cell's last pixel.
float lastWeight(float edge)
{
    const float fraction = edge - std::trunc(edge);
    return fraction == 0.0f ? 1.0f : fraction;
}

} // namespace

VideoHashDct::VideoHashDct()
    : DCT2D(kVideoGridSize)
    , SampleGrid(kVideoGridSize, kVideoGridSize)
    , BitGrid(kVideoGridSize, kVideoGridSize)
{
}

uint32_t VideoGridHash(VideoHashDct& dct, int32_t rotation)
{
    switch (rotation) {
    case 90:
        RotateMatrixRight(dct.SampleGrid);
        break;
    case 180:
        RotateMatrix180(dct.SampleGrid);
        break;
    case 270:
        RotateMatrixLeft(dct.SampleGrid);
        break;
    default:
        break;
    }
    dct.Forward(dct.SampleGrid);
    const sMatrixF& y = dct.Output();

    // The DC term only says how bright the frame is; it counts as 0 in its
    // block so that brightness does not move the marks.
    const auto coefficient = [&y](int32_t r, int32_t c) { return r == 0 && c == 0 ? TExtended(0) : TExtended(y[r][c]); };
    for (int32_t br = 0; br < kVideoGridSize; br += 4)
        for (int32_t bc = 0; bc < kVideoGridSize; bc += 4) {
            TExtended sum = 0;
            for (int32_t r = br; r < br + 4; ++r)
                for (int32_t c = bc; c < bc + 4; ++c)
                    sum += coefficient(r, c);
            const TExtended mean = sum * TExtended(kCellFraction);
            for (int32_t r = br; r < br + 4; ++r)
                for (int32_t c = bc; c < bc + 4; ++c)
                    dct.BitGrid[r][c] = coefficient(r, c) > mean ? 1 : 0;
        }

    uint32_t hash = 0;
    for (size_t k = 0; k < kHashBits.size(); ++k)
        if (dct.BitGrid[kHashBits[k].Row][kHashBits[k].Col] != 0)
            hash |= uint32_t(1) << k;
    return hash;
}

uint8_t FrameHashStatus(uint32_t hash)
{
    const int bits = std::popcount(hash);
    return hash != kFrameHashUnusable && bits >= kFrameHashMinBits && bits <= kFrameHashMaxBits ? 1 : 2;
}

void TVideoHasher::SetItem(TScanItem* item, uint32_t durationMs)
{
    item_ = item;
    durationMs_ = durationMs;
}

void TVideoHasher::ComputeFrameHash(const uint8_t* bmp, size_t size, int32_t rotation, TFrameCheck* check,
                                    bool bCheckDark, bool bHash)
{
    if (check == nullptr)
        return;
    // A frame that cannot be mapped, or of a depth the cells cannot read,
    // would otherwise be hashed from the previous frame's grid.
    if (frame_.MapBmpMemory(bmp, size, true) == 0 || (frame_.BytesPerPixel != 1 && frame_.BytesPerPixel != 3)) {
        check->Status = 2;
        return;
    }
    bytesPerPixel_ = frame_.BytesPerPixel;

    const TRectEx picture = frame_.DetectContentRect(kBorderLow, kBorderHigh, kBorderTolerance, false, kBorderStep,
                                                     kBorderMinPercent);
    if (picture.Left < 0) {
        check->Status = 2;
        return;
    }

    if (bCheckDark) {
        float percent = 0.0f;
        GetDominantGreyBand(frame_, kUniformBandWidth, kUniformSamples, picture.Left, picture.Top, picture.Right,
                            picture.Bottom, &percent);
        check->DarkState = percent > kUniformPercent ? 1 : 0;
    }
    if (!bHash)
        return;

    fillSampleGrid(picture);
    const uint32_t hash = VideoGridHash(dct_, rotation);
    check->Hash = hash;
    check->Status = FrameHashStatus(hash);
}

void TVideoHasher::fillSampleGrid(const TRectEx& picture)
{
    const int32_t w = picture.Right - picture.Left + 1;
    const int32_t h = picture.Bottom - picture.Top + 1;
    const int32_t stepX = std::max(1, w / kStepDivisor);
    const int32_t stepY = std::max(1, h / kStepDivisor);
    const float cellWidth = kCellFraction * float(w);
    const float cellHeight = kCellFraction * float(h);
    const float left = float(picture.Left);
    const float top = float(picture.Top);
    for (int32_t i = 0; i < kVideoGridSize; ++i) {
        const float y0 = top + cellHeight * float(i);
        const float y1 = i == kVideoGridSize - 1 ? float(picture.Bottom) : top + cellHeight * float(i + 1) - 1.0f;
        for (int32_t j = 0; j < kVideoGridSize; ++j) {
            const float x0 = left + cellWidth * float(j);
            const float x1 = j == kVideoGridSize - 1 ? float(picture.Right) : left + cellWidth * float(j + 1) - 1.0f;
            dct_.SampleGrid[i][j] = bytesPerPixel_ == 3 ? BoxSample24(x0, x1, y0, y1, stepX, stepY)
                                                        : BoxSample8(x0, x1, y0, y1, stepX, stepY);
        }
    }
}

template <typename PixelValue>
int32_t TVideoHasher::boxSample(float x0, float x1, float y0, float y1, int32_t stepX, int32_t stepY,
                                PixelValue value) const
{
    const int32_t xa = int32_t(std::trunc(x0));
    const int32_t xb = int32_t(std::ceil(x1));
    const int32_t ya = int32_t(std::trunc(y0));
    const int32_t yb = int32_t(std::ceil(y1));
    if (yb < ya)
        return 0;
    const float firstCol = firstWeight(x0);
    const float lastCol = lastWeight(x1);
    const float firstRow = firstWeight(y0);
    const float lastRow = lastWeight(y1);
    int64_t sum = 0;
    for (int32_t y = ya; y <= yb; y += stepY) {
        const uint8_t* row = frame_.ScanBase + int64_t(frame_.MaxY - y) * frame_.RowStride;
        int64_t rowSum = 0;
        for (int32_t x = xa; x <= xb; x += stepX) {
            int32_t v = value(row + int64_t(x) * bytesPerPixel_);
            if (x == xa)
                v = int32_t(float(v) * firstCol);
            if (x == xb)
                v = int32_t(float(v) * lastCol);
            rowSum += v;
        }
        if (y == ya)
            rowSum = int64_t(float(rowSum) * firstRow);
        if (y == yb)
            rowSum = int64_t(float(rowSum) * lastRow);
        sum += rowSum;
    }
    return int32_t(sum);
}

int32_t TVideoHasher::BoxSample24(float x0, float x1, float y0, float y1, int32_t stepX, int32_t stepY) const
{
    // Blue, green, red in memory; green weighs most as the eye sees it.
    return boxSample(x0, x1, y0, y1, stepX, stepY, [](const uint8_t* p) { return 3 * p[2] + 6 * p[1] + p[0]; });
}

int32_t TVideoHasher::BoxSample8(float x0, float x1, float y0, float y1, int32_t stepX, int32_t stepY) const
{
    return boxSample(x0, x1, y0, y1, stepX, stepY, [](const uint8_t* p) { return int32_t(*p); });
}
