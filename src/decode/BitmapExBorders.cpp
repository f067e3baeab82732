/*
 * Finds the picture inside uniform borders and the dominant grey band of a bitmap, reading pixels
 * only through its cache, which must therefore be current. detect walks in from each edge while a
 * column or row test calls the line a border, then checks the remaining size against minPercent.
 * For 3- and 4-byte pixels the tests are IsUniformRegion over one-pixel strips; for 1-byte pixels
 * they count samples directly. GetDominantGreyBand samples a region into a 256-level histogram and
 * slides a window over it to find the fullest band.
 */
#include "decode/BitmapExBorders.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr TRectEx kNothingFound {-1, -1, -1, -1};
constexpr TRectEx kTooSmall {-2, -2, -2, -2};

// ceil(extent / step) * ceil(...) as the measurements have always counted
// it: single-precision quotients, the product truncated.
int expectedSamples(int width, int stepX, int height, int stepY)
{
    // The count matches the sampling loops: width 10 at step 3 gives ceil(3.33) = 4 columns (0, 3,
    // 6, 9), times 5 rows at step 1, 20 samples.
    return int(std::ceil(float(width) / float(stepX)) * std::ceil(float(height) / float(stepY)));
}

bool withinTolerance(int expected, int inside, int tolerance)
{
    // The share of samples outside the range, in whole percent rounded down, must not exceed
    // tolerance: 20 expected and 18 inside give 200 / 20 = 10, which passes a tolerance of 10.
    // Zero expected samples never pass.
    return expected > 0 && (int64_t(expected) - inside) * 100 / expected <= tolerance;
}

// The six steps shared by both pixel kinds: `column(x)` and `row(y)` say
// whether a line is a border line.
template <typename ColumnTest, typename RowTest>
TRectEx detect(const TBitmapEx& bitmap, int minPercent, ColumnTest column, RowTest row)
{
    // Rows and columns come from the cache, so an empty cache finds nothing.
    if (bitmap.CacheWidth <= 0 || bitmap.CacheHeight <= 0)
        return kNothingFound;
    int left = 0;
    // Left skips border columns; if every column is border, there is no content.
    while (left <= bitmap.MaxX && column(left))
        ++left;
    if (left > bitmap.MaxX)
        return kNothingFound;
    int right = bitmap.MaxX;
    // Right stops at left, so the content keeps at least one column; rows are scanned the same way
    // below.
    while (right > left && column(right))
        --right;
    // Content narrower than minPercent of the width is too small: minPercent 50 on 101 columns
    // needs at least 50 columns.
    if (right - left + 1 < int64_t(minPercent) * bitmap.CacheWidth / 100)
        return kTooSmall;
    int top = 0;
    while (top <= bitmap.MaxY && row(top))
        ++top;
    if (top > bitmap.MaxY)
        return kNothingFound;
    int bottom = bitmap.MaxY;
    while (bottom > top && row(bottom))
        --bottom;
    if (bottom - top + 1 < int64_t(minPercent) * bitmap.CacheHeight / 100)
        return kTooSmall;
    return {left, top, right, bottom};
}

const uint8_t* pixelAt(const TBitmapEx& bitmap, int x, int y)
{
    // Rows counted from the top are turned into the bottom-up memory order.
    return bitmap.ScanBase + size_t(bitmap.MaxY - y) * size_t(bitmap.RowStride) + size_t(x) * size_t(bitmap.BytesPerPixel);
}

} // namespace

bool IsUniformRegion(const TBitmapEx& bitmap, int left, int top, int right, int bottom, int low, int high,
                     int tolerance, int stepX, int stepY, bool grey)
{
    if (bitmap.BytesPerPixel != 3 && bitmap.BytesPerPixel != 4)
        return false;
    stepX = std::max(stepX, 1);
    stepY = std::max(stepY, 1);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bitmap.MaxX);
    bottom = std::min(bottom, bitmap.MaxY);
    // A region that lies wholly outside the picture after clamping is not uniform.
    if (right < left || bottom < top)
        return false;
    const int expected = expectedSamples(right + 1 - left, stepX, bottom + 1 - top, stepY);
    int inside[3] = {0, 0, 0};
    for (int y = top; y <= bottom; y += stepY) {
        const uint8_t* p = pixelAt(bitmap, left, y);
        const size_t advance = size_t(stepX) * size_t(bitmap.BytesPerPixel);
        for (int x = left; x <= right; x += stepX, p += advance) {
            if (grey) {
                const int level = (p[0] + p[1] + p[2]) / 3;
                inside[0] += level >= low && level <= high;
            } else {
                // Each channel is counted on its own, and all three must pass below.
                for (int c = 0; c < 3; ++c)
                    inside[c] += p[c] >= low && p[c] <= high;
            }
        }
    }
    if (grey)
        return withinTolerance(expected, inside[0], tolerance);
    return withinTolerance(expected, inside[0], tolerance) && withinTolerance(expected, inside[1], tolerance) &&
           withinTolerance(expected, inside[2], tolerance);
}

TRectEx DetectContentRectColour(const TBitmapEx& bitmap, int low, int high, int tolerance, bool grey, int step,
                                int minPercent)
{
    if (bitmap.BytesPerPixel != 3 && bitmap.BytesPerPixel != 4)
        return kNothingFound;
    return detect(
        bitmap, minPercent,
        [&](int x) { return IsUniformRegion(bitmap, x, 0, x, bitmap.MaxY, low, high, tolerance, 1, step, grey); },
        [&](int y) { return IsUniformRegion(bitmap, 0, y, bitmap.MaxX, y, low, high, tolerance, step, 1, grey); });
}

TRectEx DetectContentRectGrey(const TBitmapEx& bitmap, int low, int high, int tolerance, int step, int minPercent)
{
    if (bitmap.BytesPerPixel != 1)
        return kNothingFound;
    step = std::max(step, 1);
    const auto inRange = [low, high](uint8_t v) { return v >= low && v <= high; };
    // Computed once, with the same rounding as IsUniformRegion, for every column and row test.
    const int columnSamples = expectedSamples(1, 1, bitmap.CacheHeight, step);
    const int rowSamples = expectedSamples(bitmap.CacheWidth, step, 1, 1);
    return detect(
        bitmap, minPercent,
        [&](int x) {
            int inside = 0;
            for (int y = 0; y <= bitmap.MaxY; y += step)
                inside += inRange(*pixelAt(bitmap, x, y));
            return withinTolerance(columnSamples, inside, tolerance);
        },
        [&](int y) {
            int inside = 0;
            const uint8_t* p = pixelAt(bitmap, 0, y);
            for (int x = 0; x <= bitmap.MaxX; x += step)
                inside += inRange(p[x]);
            return withinTolerance(rowSamples, inside, tolerance);
        });
}

TRectEx TBitmapEx::DetectContentRect(int low, int high, int tolerance, bool grey, int step, int minPercent) const
{
    switch (BytesPerPixel) {
    case 3:
    case 4:
        return DetectContentRectColour(*this, low, high, tolerance, grey, step, minPercent);
    case 1:
        return DetectContentRectGrey(*this, low, high, tolerance, step, minPercent);
    default:
        return kNothingFound;
    }
}

TGreyBand GetDominantGreyBand(const TBitmapEx& bitmap, int bandWidth, int samples, int left, int top, int right,
                              int bottom, float* percent)
{
    if (percent != nullptr)
        *percent = 0.0f;
    // Left of -1 selects the central half: width 100 gives columns 25 to 75.
    if (left == -1) {
        left = bitmap.CacheWidth >> 2;
        top = bitmap.CacheHeight >> 2;
        right = bitmap.HalfWidth + (bitmap.CacheWidth >> 2);
        bottom = bitmap.HalfHeight + (bitmap.CacheHeight >> 2);
    }
    // A band past 254 levels would run off the table, and a region outside
    // the picture would be read outside its pixels.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bitmap.MaxX);
    bottom = std::min(bottom, bitmap.MaxY);
    if (bandWidth < 0 || bandWidth > 254 || right < left || bottom < top)
        return {-1, -1};
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    // The step spaces samples so the region holds about `samples` of them: 200 by 100 with 200
    // samples gives v = 400 and step 200 / 20 = 10, so 20 by 10 points.
    const double v = double(w) * double(samples) / double(h);
    int step = 1;
    // Zero or negative sample counts leave step 1, every pixel.
    if (v > 0.0)
        step = std::max(int(std::round(double(w) / std::fabs(std::sqrt(v)))), 1);

    std::array<int64_t, 256> histogram {};
    if (bitmap.BytesPerPixel == 3 || bitmap.BytesPerPixel == 4) {
        for (int y = top; y <= bottom; y += step)
            for (int x = left; x <= right; x += step) {
                const uint8_t* p = pixelAt(bitmap, x, y);
                ++histogram[size_t((p[0] + p[1] + p[2]) / 3)];
            }
    } else if (bitmap.BytesPerPixel == 1) {
        for (int y = top; y < bottom; y += step)
            for (int x = left; x < right; x += step)
                ++histogram[*pixelAt(bitmap, x, y)];
    }

    int64_t sum = 0;
    // The first window holds levels 0 to bandWidth; each later start adds the level entering and
    // drops the one leaving, and the strict comparison keeps the lowest start on ties.
    for (int level = 0; level <= bandWidth; ++level)
        sum += histogram[size_t(level)];
    int64_t best = sum;
    int bestStart = 0;
    for (int start = 1; start + bandWidth <= 255; ++start) {
        sum += histogram[size_t(start + bandWidth)] - histogram[size_t(start - 1)];
        if (sum > best) {
            best = sum;
            bestStart = start;
        }
    }
    int64_t total = 0;
    for (const int64_t count : histogram)
        total += count;
    // With no samples, as for a cache of another depth, percent stays 0 and the band starts at 0.
    if (percent != nullptr && total > 0)
        *percent = float(best) * 100.0f / float(total);
    return {bestStart, bestStart + bandWidth};
}
