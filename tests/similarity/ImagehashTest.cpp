/*
 * Checks the image fingerprint that TImageHash computes from a 24 x 24 grid of brightness sums.
 * Table-driven edge cases pin single bits of the block difference hash, the diagonal reading of
 * marks, and the mean thresholds of the DCT and wavelet hashes. The in-place turns are checked on
 * odd and even sizes, and each variant hash is compared with the plain DCT hash of the turned
 * grid. Golden values pin all nine computed hashes plus a checksum of the coefficients left in
 * Output. Every helper hands its grid to the hasher through Grid() before anything is computed.
 */
#include "similarity/Imagehash.h"
#include "similarity/ImagehashRegions.h"
#include "similarity/ImagehashRotate.h"

#include "foundation/ExceptionEx.h"
#include "similarity/ImagehashTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>

namespace {

using Fingerprint = std::array<uint64_t, 10>;

// Overwrites the hasher's grid, so one hasher serves many grids. Slots that ComputeFingerprint
// leaves alone keep the 0 from the value initialisation; GoldenFingerprints shows the histogram
// slot is one of them.
Fingerprint fingerprintOf(TImageHash& hasher, const sMatrixI& grid)
{
    hasher.Grid() = grid;
    Fingerprint hashes{};
    hasher.ComputeFingerprint(hashes);
    return hashes;
}

// Hashes the raw bytes of the floats with 64-bit FNV-1a, so a change in the last bit of any
// coefficient changes the checksum.
uint64_t fnv1a(std::span<const float> values)
{
    uint64_t h = 1469598103934665603ull;
    for (const std::byte b : std::as_bytes(values)) {
        h ^= uint64_t(b);
        h *= 1099511628211ull;
    }
    return h;
}

sMatrixI uniformGrid(int32_t value)
{
    // The block cases read this grid as 8 x 8 blocks of 3 x 3 cells, which gives bit numbers 8j +
    // k.
    sMatrixI grid(24, 24);
    for (int32_t& v : grid.Cells())
        v = value;
    return grid;
}

// Adds `delta` to one cell of block (j, k) of a uniform grid.
sMatrixI gridWithBlock(int32_t j, int32_t k, int32_t delta)
{
    sMatrixI grid = uniformGrid(1000);
    // Cell (3j + 1, 3k + 2) always lies inside block (j, k); for block (2, 5) it is cell (7, 17).
    grid[3 * j + 1][3 * k + 2] += delta;
    return grid;
}

void reverseColumns(sMatrixI& grid)
{
    for (int32_t r = 0; r < grid.Rows(); ++r)
        std::reverse(grid[r], grid[r] + grid.Cols());
}

// Reversing the flat cell order flips both rows and columns. Reversing each row again undoes the
// column flip and leaves only the rows upside down.
void reverseRows(sMatrixI& grid)
{
    std::reverse(grid.Cells().begin(), grid.Cells().end());
    reverseColumns(grid);
}

sMatrixB marksWithOne(int32_t row, int32_t col)
{
    sMatrixB marks(24, 24);
    marks[row][col] = 1;
    return marks;
}

// The edge cases of the fingerprint, each as a hash of a small fixture and
// the value it must have.
TEST(Imagehash, FingerprintEdgeCases)
{
    sMatrixF equalRegion(24, 24);
    // Region rows 0-4, columns 10-15: 14 cells of 0, 14 of 2 and 2 of 1, whose
    // mean is exactly 1; the rest of that row band holds 5.
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t c = 10; c < 16; ++c) {
            // The index i numbers the 30 region cells in row order: 0-13 get 0, 14-27 get 2 and
            // 28-29 get 1, so the sum is 30 and the mean is 1. Cells (4, 14) and (4, 15) are i =
            // 28 and 29, (2, 12) is i = 14 and (0, 10) is i = 0.
            const int32_t i = r * 6 + c - 10;
            equalRegion[r][c] = i < 14 ? 0.0f : i < 28 ? 2.0f : 1.0f;
        }
    sMatrixB equalMarks(24, 24);
    ThresholdRegions(equalRegion, equalMarks);

    // Each hash runs lazily inside the loop, so every failure carries its label. The block cases
    // require that bit 8j + k is set only when block (j, k) exceeds block (j + 1, k + 1) by a
    // one-cell delta of 31. The neighbour indices wrap at 8, and a delta of 30 does not set the
    // bit.
    const struct {
        const char* what;
        std::function<uint64_t()> hash;
        uint64_t expected;
    } cases[] = {
        {"uniform grid: block hash", [] { return BlockDifferenceHash(uniformGrid(777)); }, 0},
        {"block 31 above its neighbour", [] { return BlockDifferenceHash(gridWithBlock(2, 5, 31)); },
         uint64_t(1) << (8 * 2 + 5)},
        {"block 30 above its neighbour", [] { return BlockDifferenceHash(gridWithBlock(2, 5, 30)); }, 0},
        {"neighbour 31 above the block", [] { return BlockDifferenceHash(gridWithBlock(3, 6, 31)) & (uint64_t(1) << 21); },
         0},
        {"block (7, 7) against (0, 0)", [] { return BlockDifferenceHash(gridWithBlock(7, 7, 31)); }, uint64_t(1) << 63},
        {"block (0, 0) against (1, 1), not (7, 7) against it", [] { return BlockDifferenceHash(gridWithBlock(0, 0, 31)); },
         uint64_t(1) << 0},
        {"block (7, 3) against (0, 4)", [] { return BlockDifferenceHash(gridWithBlock(7, 3, 40)); }, uint64_t(1) << 59},
        {"first hash bit 63 is cell (9, 1)", [] { return ReadDiagonalMarks(marksWithOne(9, 1), 0); }, uint64_t(1) << 63},
        {"second hash bit 0 is cell (10, 0)", [] { return ReadDiagonalMarks(marksWithOne(10, 0), 64); }, 1},
        {"first hash bit 0 is cell (0, 1)", [] { return ReadDiagonalMarks(marksWithOne(0, 1), 0); }, 1},
        {"second hash bit 63 is cell (8, 7)", [] { return ReadDiagonalMarks(marksWithOne(8, 7), 64); },
         uint64_t(1) << 63},
        {"the DC cell is never read", [] { return ReadDiagonalMarks(marksWithOne(0, 0), 0) | ReadDiagonalMarks(marksWithOne(0, 0), 64); }, 0},
        {"DCT marks: equal to the mean gives 0", [&] { return uint64_t(equalMarks[4][14] + equalMarks[4][15]); }, 0},
        {"DCT marks: above the mean gives 1", [&] { return uint64_t(equalMarks[2][12]); }, 1},
        {"DCT marks: below the mean gives 0", [&] { return uint64_t(equalMarks[0][10]); }, 0},
        // A uniform grid's approximation coefficients all equal their mean.
        {"wavelet bits: equal to the mean gives 1",
         [] {
             TImageHash hasher;
             hasher.Grid() = uniformGrid(1500);
             // Only the low nine bits are checked. Each must be 1, because the wavelet hash counts
             // a coefficient equal to the mean as set, whereas the DCT marks give 0 for equality.
             return hasher.ComputeWaveletHash() & 0x1FF;
         },
         0x1FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.hash(), c.expected) << c.what;
}

TEST(Imagehash, ThresholdRegionsLeavesTheCoefficientsAsTheyWere)
{
    TImageHash hasher;
    hasher.Grid() = similaritytest::RandomGrid(5);
    hasher.ForwardFast(hasher.Grid());
    sMatrixF y = hasher.Output();
    sMatrixB marks(24, 24);
    // The marks are written into y, a copy of Output. Comparing y with the untouched Output
    // afterwards shows that no coefficient changed.
    ThresholdRegions(y, marks);
    EXPECT_EQ(y, hasher.Output());
}

TEST(Imagehash, Turns)
{
    sMatrixI m(3, 3);
    for (int32_t i = 0; i < 9; ++i)
        m.Cells()[size_t(i)] = i;
    // 0 1 2 / 3 4 5 / 6 7 8 turned right is 6 3 0 / 7 4 1 / 8 5 2.
    RotateMatrixRight(m);
    EXPECT_EQ(std::vector<int32_t>(m.Cells().begin(), m.Cells().end()), (std::vector<int32_t>{6, 3, 0, 7, 4, 1, 8, 5, 2}));
    RotateMatrixLeft(m);
    RotateMatrixLeft(m);
    // One right turn followed by two left turns leaves one left turn from the start: 2 5 8 / 1 4 7
    // / 0 3 6.
    EXPECT_EQ(std::vector<int32_t>(m.Cells().begin(), m.Cells().end()), (std::vector<int32_t>{2, 5, 8, 1, 4, 7, 0, 3, 6}));

    // Size 5 has a centre cell and size 4 has none, so both parities of the in-place turns are
    // covered. The values i * 31 + 7 keep every cell distinct.
    for (const int32_t n : {24, 5, 4}) {
        sMatrixI grid(n, n);
        for (int32_t i = 0; i < n * n; ++i)
            grid.Cells()[size_t(i)] = i * 31 + 7;
        sMatrixI turned = grid;
        RotateMatrixRight(turned);
        RotateMatrixLeft(turned);
        EXPECT_EQ(turned, grid) << n;
        RotateMatrix180(turned);
        for (int32_t r = 0; r < n; ++r)
            for (int32_t c = 0; c < n; ++c)
                ASSERT_EQ(turned[r][c], grid[n - 1 - r][n - 1 - c]) << n << " " << r << "," << c;
    }

    sMatrixI big(24, 24);
    big[5][5] = 55;
    big[0][0] = 11;
    RotateMatrix180(big);
    // Turning by 180 moves (5, 5) to (23 - 5, 23 - 5) = (18, 18). The old place must now hold the
    // 0 that (18, 18) held before.
    EXPECT_EQ(big[18][18], 55);
    EXPECT_EQ(big[23][23], 11);
    EXPECT_EQ(big[5][5], 0);

    sMatrixI one(1, 1);
    one[0][0] = 9;
    RotateMatrixRight(one);
    RotateMatrix180(one);
    EXPECT_EQ(one[0][0], 9);
}

// Each variant hash is the plain DCT hash of the grid turned or flipped;
// the variants are formed from the upright coefficients, so only near-tie
// coefficients may fall the other way.
TEST(Imagehash, VariantsAreTheDctHashesOfTheTurnedGrids)
{
    TImageHash hasher;
    const std::pair<size_t, std::function<void(sMatrixI&)>> variants[] = {
        {kDctHashLeft, RotateMatrixLeft},
        {kDctHash180, RotateMatrix180},
        {kDctHashRight, RotateMatrixRight},
        {kDctHashFlipV, reverseRows},
        {kDctHashFlipH, reverseColumns},
    };
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const sMatrixI grid = seed == 20 ? similaritytest::SmoothGrid() : similaritytest::RandomGrid(seed);
        const Fingerprint upright = fingerprintOf(hasher, grid);
        for (const auto& [hash, turn] : variants) {
            sMatrixI turned = grid;
            turn(turned);
            const Fingerprint other = fingerprintOf(hasher, turned);
            // At most two bits may differ. Seed 20 swaps in the smooth grid, so a picture with
            // structure is covered as well as noise.
            EXPECT_LE(std::popcount(upright[hash] ^ other[kDctHash]), 2) << "seed " << seed << " hash " << hash;
        }
    }
}

// Fixed grids and their hashes, with a checksum of the exact coefficient
// bits: a build that contracts or reorders the sums changes them. The same
// hashes come out of numpy's float64 transforms for these grids.
TEST(Imagehash, GoldenFingerprints)
{
    const struct {
        sMatrixI grid;
        std::array<uint64_t, 10> expected; // hashes 1 to 9, then the checksum
    } cases[] = {
        {similaritytest::RandomGrid(1),
         {0x7a02d6176cd1d68full, 0x5f253a1aa78666e2ull, 0x3ffb041e4626b864ull, 0xdf42238b5222a99aull,
          0x54295925c89f12daull, 0xbfc07699be297987ull, 0x5496a9ea3090db39ull, 0x9555abcb148c2d2eull,
          0x156a524cec83e4cdull, 0xd9c768325b07dcf9ull}},
        {similaritytest::RandomGrid(2),
         {0x32660e30ff02f656ull, 0x24f829e839a756bbull, 0xd677f5d2c82a08b7ull, 0x28b877fa3037e04dull,
          0xbf5c118580a9cc1dull, 0xd44a459538244d54ull, 0xbb6261826aa0095eull, 0x6ed910c592a008bdull,
          0x7ee0e0c06a8e581eull, 0xf7136e862508e7c9ull}},
        {similaritytest::SmoothGrid(),
         {0xff8080b8e0e08080ull, 0x5ba9b67b8ed1c760ull, 0xaac1faafc14ebea0ull, 0x54bc1e5ad0631785ull,
          0x0054affdebefea0aull, 0xaafe0a2838017f43ull, 0x006b5ffad2a02be9ull, 0x006b5ffad2a02beaull,
          0x0054affdebefea09ull, 0x0281a374ef4a2543ull}},
    };
    TImageHash hasher;
    for (size_t i = 0; i < std::size(cases); ++i) {
        hasher.Grid() = cases[i].grid;
        Fingerprint hashes{};
        // The marker must survive the call, which shows that only hashes 1 to 9 are written here.
        hashes[kHistogramHash] = 0x0123456789abcdefull;
        hasher.ComputeFingerprint(hashes);
        EXPECT_EQ(hashes[kHistogramHash], 0x0123456789abcdefull) << "the histogram hash is the decoder's";
        for (size_t k = 1; k < 10; ++k)
            EXPECT_EQ(hashes[k], cases[i].expected[k - 1]) << "grid " << i << " hash " << k;
        // Output still holds the coefficients of the last ComputeFingerprint, so they are compared
        // bit for bit through the checksum.
        EXPECT_EQ(fnv1a(hasher.Output().Cells()), cases[i].expected[9]) << "grid " << i << " coefficients";
    }
}

TEST(Imagehash, ShortBufferIsRefused)
{
    TImageHash hasher;
    hasher.Grid() = uniformGrid(1);
    // This buffer is one slot shorter than Fingerprint, and ComputeFingerprint must throw instead
    // of writing into it.
    std::array<uint64_t, 9> tooShort{};
    EXPECT_THROW(hasher.ComputeFingerprint(tooShort), ExceptionEx);
}

} // namespace
