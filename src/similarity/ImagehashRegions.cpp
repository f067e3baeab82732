/*
 * Marks the coefficients of six low-frequency blocks against their block means and reads those
 * marks back in a fixed diagonal order.
 */
#include "similarity/ImagehashRegions.h"

#include <array>
#include <utility>

namespace {

constexpr int32_t kGridSize = 24;
constexpr int32_t kDiagonalCells = 128;

struct TCoefficientRegion {
    int32_t FirstRow;
    int32_t LastRow;
    int32_t FirstCol;
    int32_t LastCol;
};

constexpr std::array<TCoefficientRegion, 6> kRegions = {{
    {0, 4, 0, 4},
    {0, 4, 5, 9},
    {0, 4, 10, 15},
    {5, 9, 0, 4},
    {5, 9, 5, 10},
    {10, 14, 0, 4},
}};

using TCell = std::pair<int32_t, int32_t>;

// The walk runs (0, 1), (1, 0), (0, 2), (1, 1), (2, 0), (0, 3) and on. Its 128 cells end at (8,
// 7), so the row-23 branch is never reached, and every cell read lies in one of the six regions
// that ThresholdRegions writes on each call.
constexpr std::array<TCell, kDiagonalCells> diagonalCells()
{
    std::array<TCell, kDiagonalCells> cells{};
    int32_t r = 0;
    int32_t c = 1;
    for (int32_t k = 0; k < kDiagonalCells; ++k) {
        cells[size_t(k)] = {r, c};
        if (r == kGridSize - 1) {
            r = c + 1;
            c = kGridSize - 1;
        } else if (c > 0) {
            ++r;
            --c;
        } else {
            c = r + 1;
            r = 0;
        }
    }
    return cells;
}

constexpr std::array<TCell, kDiagonalCells> kDiagonalOrder = diagonalCells();

} // namespace

void ThresholdRegions(sMatrixF& coefficients, sMatrixB& marks)
{
    const float dc = coefficients[0][0];
    // The DC term is zeroed while the first region is summed and marked, so it counts as 0 in that
    // mean and its own mark compares 0 with the mean. It is restored afterwards.
    coefficients[0][0] = 0.0f;
    for (const TCoefficientRegion& region : kRegions) {
        TExtended sum = 0;
        for (int32_t r = region.FirstRow; r <= region.LastRow; ++r)
            for (int32_t c = region.FirstCol; c <= region.LastCol; ++c)
                sum += TExtended(coefficients[r][c]);
        const int32_t count = (region.LastRow - region.FirstRow + 1) * (region.LastCol - region.FirstCol + 1);
        const TExtended mean = sum / TExtended(count);
        for (int32_t r = region.FirstRow; r <= region.LastRow; ++r)
            for (int32_t c = region.FirstCol; c <= region.LastCol; ++c)
                marks[r][c] = TExtended(coefficients[r][c]) > mean ? 1 : 0;
    }
    coefficients[0][0] = dc;
}

uint64_t ReadDiagonalMarks(const sMatrixB& marks, int32_t first)
{
    uint64_t bits = 0;
    // A range that leaves the 128 ordered cells gives 0.
    if (first < 0 || first + 64 > kDiagonalCells)
        return bits;
    for (int32_t k = 0; k < 64; ++k) {
        const auto [r, c] = kDiagonalOrder[size_t(first + k)];
        if (marks[r][c] == 1)
            bits |= uint64_t(1) << k;
    }
    return bits;
}
