/*
 * Decides whether two fingerprints match from Hamming distances: D1 over both DCT words (0 to 128)
 * and D2 over the wavelet word. A pair must first fall under the limit line. Then the table, built
 * at compile time and indexed by D2 and D1, rejects the pair, accepts it, or sets the share of
 * histogram bits that may differ.
 */
#include "similarity/ImagehashCompare.h"

#include "model/ScanItem.h"
#include "similarity/Dct2dMatrix.h"
#include "similarity/Imagehash.h"

#include <algorithm>
#include <bit>

namespace {

// Each row: its plateau value up to column Plateau - 1, then the tail from
// TailStart to its end, then -1.
struct TThresholdRow {
    int32_t Value;
    int32_t Plateau;
    int32_t TailStart;
};

constexpr std::array<int32_t, 26> kTail = {90, 90, 80, 80, 75, 75, 75, 75, 75, 75, 70, 70, 65,
                                           65, 65, 60, 55, 50, 50, 45, 40, 35, 30, 15, 5,  2};

// Row 15, {90, 29, 2}, gives 90 in columns 0 to 28, kTail[2..25] in columns 29 to 52, and -1 in
// columns 53 to 62. Rows 23 and 24 are -1 throughout.
constexpr std::array<TThresholdRow, kThresholdRows> kRows = {{
    {100, 36, 0}, {100, 36, 0}, {100, 36, 0}, {100, 36, 0}, {100, 36, 0}, {100, 36, 0}, {100, 36, 0},
    {100, 35, 0}, {100, 34, 0}, {100, 33, 0}, {100, 32, 0}, {100, 31, 0}, {100, 30, 0}, {100, 29, 0},
    {100, 28, 0}, {90, 29, 2},  {80, 30, 4},  {80, 29, 4},  {75, 35, 11}, {70, 35, 12}, {65, 37, 15},
    {60, 37, 16}, {60, 36, 16}, {-1, 63, 26}, {-1, 63, 26},
}};

constexpr TImageHashThresholdTable buildTable()
{
    TImageHashThresholdTable table{};
    for (size_t r = 0; r < kThresholdRows; ++r) {
        size_t col = 0;
        for (; col < size_t(kRows[r].Plateau) && col < kThresholdCols; ++col)
            table[r][col] = kRows[r].Value;
        for (size_t t = size_t(kRows[r].TailStart); t < kTail.size() && col < kThresholdCols; ++t, ++col)
            table[r][col] = kTail[t];
        for (; col < kThresholdCols; ++col)
            table[r][col] = -1;
    }
    return table;
}

constexpr TImageHashThresholdTable kTable = buildTable();

int32_t distance(uint64_t a, uint64_t b)
{
    return std::popcount(a ^ b);
}

} // namespace

const TImageHashThresholdTable& ImageHashThresholdTable()
{
    return kTable;
}

bool CompareImageHash(std::span<const uint64_t> first, std::span<const uint64_t> second, int32_t knee, int32_t flat,
                      int32_t max, int32_t atMax)
{
    if (first.size() <= kDctHashHigh || second.size() <= kDctHashHigh)
        return false;
    const int32_t d1 = distance(first[kDctHash], second[kDctHash]) + distance(first[kDctHashHigh], second[kDctHashHigh]);
    const int32_t d2 = distance(first[kWaveletHash], second[kWaveletHash]);

    if (d1 < knee) {
        if (d2 > flat)
            return false;
    } else if (d1 > max) {
        return false;
    } else if (max == knee) {
        if (d2 > flat)
            return false;
    } else {
        // The line from (knee, flat) down to (max, atMax), in extended
        // precision and truncated toward zero.
        const TExtended slope = TExtended(flat - atMax) / TExtended(max - knee);
        // With knee 10, flat 8, max 20 and atMax 2 the slope is 0.6. D1 = 13 gives 6.2, truncated
        // to 6, so D2 = 6 passes and 7 fails.
        const TExtended limit = TExtended(flat) - slope * TExtended(d1 - knee);
        if (TExtended(d2) > TExtended(int64_t(limit)))
            return false;
    }

    // D1 can reach 128, past the table's 63 columns, so such pairs are rejected here.
    if (d1 >= kThresholdCols || d2 >= kThresholdRows)
        return false;
    const int32_t percent = kTable[size_t(d2)][size_t(d1)];
    if (percent < 0)
        return false;
    if (percent == 100)
        return true;
    const int32_t d0 = distance(first[kHistogramHash], second[kHistogramHash]);
    const int32_t bits = std::max(std::popcount(first[kHistogramHash]), std::popcount(second[kHistogramHash]));
    // The allowed histogram distance scales with the fuller of the two histogram hashes, in
    // integer arithmetic: 24 set bits at 75 percent allow a distance of up to 18.
    return d0 <= bits * percent / 100;
}

bool CompareImageHash(const TScanItem& item1, const TScanItem& item2, int32_t knee, int32_t flat, int32_t max,
                      int32_t atMax)
{
    const TSubHashBuffer* first = item1.SubHashBuffer();
    const TSubHashBuffer* second = item2.SubHashBuffer();
    if (first == nullptr || second == nullptr)
        return false;
    return CompareImageHash(first->Hashes(), second->Hashes(), knee, flat, max, atMax);
}
