/*
 * Tests CompareImageHash on fingerprints of ten 64-bit words. The DCT distance D1 is counted over
 * kDctHash and kDctHashHigh, the wavelet distance D2 over kWaveletHash, and a histogram check uses
 * kHistogramHash. Four limits, taken from an ImageSensibility level row or given directly, define
 * a line bounding D2 by D1. The comparison is also bounded by ImageHashThresholdTable, indexed
 * [D2][D1], where -1 refuses. pairAt builds pairs at exact distances, and the tests check the
 * table's contents, the line's truncation, the histogram cases, every level's acceptance region,
 * symmetry in argument order and the refusal of short fingerprints.
 */
#include "similarity/ImagehashCompare.h"

#include "foundation/ExceptionEx.h"
#include "similarity/Imagehash.h"
#include "similarity/ScanFileImageLevels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>

namespace {

using Fingerprint = std::array<uint64_t, 10>;

// The guard is needed because shifting a 64-bit value by 64 is undefined; a count of 3 gives 0b111
// and a count of 0 gives 0.
uint64_t lowBits(int32_t count)
{
    return count >= 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
}

// Two fingerprints at DCT distance d1 and wavelet distance d2; the first
// histogram hash has `bits` bits set and the second differs from it in d0
// bits without having more of them.
// (bits + d0 / 2 stays within 64.)
std::pair<Fingerprint, Fingerprint> pairAt(int32_t d1, int32_t d2, int32_t bits = 0, int32_t d0 = 0)
{
    Fingerprint a{}, b{};
    a[kDctHash] = 0x5555555555555555ull;
    a[kDctHashHigh] = 0x3333333333333333ull;
    a[kWaveletHash] = 0x0f0f0f0f0f0f0f0full;
    b = a;
    // D1 beyond 64 spills into the high word: D1 = 70 flips all 64 low bits and 6 high ones.
    b[kDctHash] ^= lowBits(std::min(d1, 64));
    b[kDctHashHigh] ^= lowBits(std::max(d1 - 64, 0));
    b[kWaveletHash] ^= lowBits(d2);
    a[kHistogramHash] = lowBits(bits);
    // Clear (d0 + 1) / 2 of the set bits and set d0 / 2 bits above them.
    b[kHistogramHash] = (a[kHistogramHash] & ~lowBits((d0 + 1) / 2)) | (lowBits(d0 / 2) << bits);
    return {a, b};
}

// With both histogram hashes 0, so that only the line and the table decide.
bool similarAtLevel(int32_t level, int32_t d1, int32_t d2)
{
    // The row's four limits are passed in the order knee, flat bound, largest DCT distance, bound
    // at that maximum.
    const TImageSensibility& row = ImageSensibility(level);
    const auto [first, second] = pairAt(d1, d2);
    return CompareImageHash(first, second, row.DctDistKnee, row.WaveletDistFlat, row.DctDistMax, row.WaveletDistAtMax);
}

TEST(ImagehashCompare, ThresholdTableFromItsTail)
{
    const TImageHashThresholdTable& table = ImageHashThresholdTable();
    // Row 0 holds 100 up to column 35, then this tail from column 36, and -1 at column 62.
    const std::array<int32_t, 26> tail = {90, 90, 80, 80, 75, 75, 75, 75, 75, 75, 70, 70, 65,
                                          65, 65, 60, 55, 50, 50, 45, 40, 35, 30, 15, 5,  2};
    for (int32_t col = 0; col < 63; ++col) {
        EXPECT_EQ(table[0][size_t(col)], col < 36 ? 100 : col < 62 ? tail[size_t(col - 36)] : -1) << col;
        // Rows 23 and 24 refuse at every DCT distance.
        EXPECT_EQ(table[23][size_t(col)], -1) << col;
        EXPECT_EQ(table[24][size_t(col)], -1) << col;
    }
    // Row 18: 75 up to column 34, a single 70, then 65, 65, 65, 60 ...
    const std::array<int32_t, 19> row18 = {75, 70, 65, 65, 65, 60, 55, 50, 50, 45, 40, 35, 30, 15, 5, 2, -1, -1, -1};
    for (int32_t col = 0; col < 63; ++col)
        EXPECT_EQ(table[18][size_t(col)], col < 35 ? 75 : col < 50 ? row18[size_t(col - 34)] : -1) << col;
    // The first column holding -1, row by row.
    const std::array<int32_t, 25> firstRefusal = {62, 62, 62, 62, 62, 62, 62, 61, 60, 59, 58, 57, 56,
                                                  55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 0,  0};
    for (size_t row = 0; row < 25; ++row) {
        const auto first = std::find(table[row].begin(), table[row].end(), -1) - table[row].begin();
        EXPECT_EQ(first, firstRefusal[row]) << row;
        // Once a row refuses, it refuses through to its last column.
        EXPECT_TRUE(std::all_of(table[row].begin() + first, table[row].end(), [](int32_t v) { return v == -1; })) << row;
    }
    EXPECT_EQ(table[15][0], 90);
    EXPECT_EQ(table[15][29], 80);
    EXPECT_EQ(table[22][35], 60);
    EXPECT_EQ(table[22][36], 55) << "tail from position 16";
    EXPECT_EQ(table[22][37], 50);
}

TEST(ImagehashCompare, LimitLineTableAndHistogramCheck)
{
    // a, b, c and d are the knee, the flat bound, the largest DCT distance and the bound at it;
    // with 10, 20, 30, 5 at D1 = 17 the line gives 20 - 7 × 15/20 = 14.75, which is truncated to
    // 14.
    const struct {
        const char* what;
        int32_t a, b, c, d;
        int32_t d1, d2, bits, d0;
        bool similar;
    } cases[] = {
        {"all zero: identical hashes", 0, 0, 0, 0, 0, 0, 0, 0, true},
        {"all zero: one DCT bit", 0, 0, 0, 0, 1, 0, 0, 0, false},
        {"all zero: one wavelet bit", 0, 0, 0, 0, 0, 1, 0, 0, false},
        {"limit 14.75 truncated: 14 passes", 10, 20, 30, 5, 17, 14, 0, 0, true},
        {"limit 14.75 truncated: 15 fails", 10, 20, 30, 5, 17, 15, 0, 0, false},
        {"below the knee only the flat bound", 10, 20, 3, 50, 5, 20, 0, 0, true},
        {"below the knee, above the flat bound", 10, 20, 3, 50, 5, 21, 0, 0, false},
        {"beyond the largest DCT distance", 10, 20, 30, 5, 31, 0, 0, 0, false},
        {"knee equal to the maximum", 30, 20, 30, 5, 30, 20, 0, 0, true},
        {"D1 = 62 is never similar", 100, 64, 100, 64, 62, 0, 0, 0, false},
        {"D1 = 61: 2 percent of 60 bits allows 1", 100, 64, 100, 64, 61, 0, 60, 1, true},
        {"D1 = 61: 2 percent of 60 bits, 2 differ", 100, 64, 100, 64, 61, 0, 60, 2, false},
        {"D1 = 61: under 50 bits allows none", 100, 64, 100, 64, 61, 0, 40, 1, false},
        {"D1 = 61: under 50 bits, none differ", 100, 64, 100, 64, 61, 0, 40, 0, true},
        {"D2 = 23 never", 100, 64, 100, 64, 0, 23, 0, 0, false},
        {"D2 = 24 never", 100, 64, 100, 64, 0, 24, 0, 0, false},
        {"D2 = 25 beyond the table", 100, 64, 100, 64, 0, 25, 0, 0, false},
        {"D2 = 6, D1 = 35: similar whatever H0", 100, 64, 100, 64, 35, 6, 40, 40, true},
        {"D2 = 10, D1 = 35: 80 percent of 30 is 24", 100, 64, 100, 64, 35, 10, 30, 24, true},
        {"D2 = 10, D1 = 35: 25 differ", 100, 64, 100, 64, 35, 10, 30, 25, false},
        {"both histogram hashes 0", 100, 64, 100, 64, 40, 20, 0, 0, true},
    };
    for (const auto& c : cases) {
        const auto [first, second] = pairAt(c.d1, c.d2, c.bits, c.d0);
        // Checks that pairAt built the requested histogram difference before relying on it.
        ASSERT_EQ(std::popcount(first[kHistogramHash] ^ second[kHistogramHash]), c.d0) << c.what;
        ASSERT_LE(std::popcount(second[kHistogramHash]), c.bits) << c.what;
        EXPECT_EQ(CompareImageHash(first, second, c.a, c.b, c.c, c.d), c.similar) << c.what;
        // The verdict must not depend on which fingerprint comes first.
        EXPECT_EQ(CompareImageHash(second, first, c.a, c.b, c.c, c.d), c.similar) << c.what << " (swapped)";
    }
}

// The largest wavelet distance each level accepts at each DCT distance, as
// the levels' table of acceptance regions gives it; where the threshold
// table refuses first, the line cannot be seen.
TEST(ImagehashCompare, LevelsAcceptUpToTheirLine)
{
    // The expected largest accepted D2 at each level and D1, with -1 meaning none; level 1's
    // values are 23 - (D1 - 46) × 17/3 truncated, for example 17.33 becomes 17 at D1 = 47.
    const auto bound = [](int32_t level, int32_t d1) -> int32_t {
        switch (level) {
        case 0: return d1 < 45 ? 22 : d1 <= 61 ? 22 - (d1 - 45) : -1;
        case 1: {
            const int32_t line[] = {23, 17, 11, 6};
            return d1 < 46 ? 23 : d1 <= 49 ? line[d1 - 46] : -1;
        }
        case 2: return d1 < 28 ? 17 : d1 <= 39 ? 17 - (d1 - 28) : -1;
        case 3: return d1 < 27 ? 14 : d1 <= 35 ? 14 - (d1 - 27) : -1;
        case 4: return d1 < 18 ? 9 : d1 <= 21 ? 9 - (d1 - 18) : -1;
        case 5: return d1 == 0 ? 2 : d1 == 1 ? 2 : d1 == 2 ? 1 : -1;
        default: return d1 == 0 ? 0 : -1;
        }
    };
    const TImageHashThresholdTable& table = ImageHashThresholdTable();
    for (int32_t level = 0; level < kImageSensibilityLevels; ++level) {
        for (int32_t d1 = 0; d1 <= 64; ++d1) {
            const int32_t limit = bound(level, d1);
            for (int32_t d2 = 0; d2 <= 25; ++d2) {
                // Distances outside the table's 63 columns or 25 rows are refused as well.
                const bool tableAllows = d1 < 63 && d2 < 25 && table[size_t(d2)][size_t(d1)] >= 0;
                EXPECT_EQ(similarAtLevel(level, d1, d2), tableAllows && d2 <= limit)
                    << "level " << level << " D1=" << d1 << " D2=" << d2;
            }
        }
    }
    // The named cases: level 1 at D1 = 47 accepts 17 (23 - 5.67 truncated),
    // level 5 never accepts a 3-bit DCT distance.
    EXPECT_TRUE(similarAtLevel(1, 47, 17));
    EXPECT_FALSE(similarAtLevel(1, 47, 18));
    EXPECT_FALSE(similarAtLevel(5, 3, 0));
    EXPECT_TRUE(similarAtLevel(5, 2, 1));
    // Levels outside the table's range throw.
    EXPECT_THROW(ImageSensibility(7), ExceptionEx);
    EXPECT_THROW(ImageSensibility(-1), ExceptionEx);
}

TEST(ImagehashCompare, ShortFingerprintsAreNeverSimilar)
{
    // Zeroed full fingerprints are identical and pass even at all-zero limits, but a four-word
    // fingerprint fails even at the most permissive limits used above.
    const Fingerprint full{};
    const std::array<uint64_t, 4> partial{};
    EXPECT_TRUE(CompareImageHash(full, full, 0, 0, 0, 0));
    EXPECT_FALSE(CompareImageHash(full, partial, 100, 64, 100, 64));
}

} // namespace
