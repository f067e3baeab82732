/*
 * Computes hashes 1 to 9 of a fingerprint from the grid the sampler filled. The block-difference
 * and wavelet hashes come straight from the grid. A single forward DCT then gives the coefficients
 * for the two upright DCT hashes, and rearranged copies of them give the five turned and mirrored
 * hashes. marks_ and variant_ are scratch reused on every call.
 */
#include "similarity/Imagehash.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "similarity/ImagehashRegions.h"

#include <array>

namespace {

constexpr int32_t kWaveletLevels = 3;
constexpr int64_t kBlockDifferenceMin = 30;

// The regions of the coefficient array (24 per row) whose cells give the 64
// wavelet bits: the level-3 approximation and details, and the first cells
// of the level-2 details.
constexpr std::array<TWaveletRegion, 9> kWaveletRegions = {{
    {0, 0, 8, 0},
    {9, 0, 11, 0},
    {12, 0, 14, 0},
    {15, 0, 17, 0},
    {18, 0, 23, 0},
    {0, 1, 11, 1},
    {12, 1, 17, 1},
    {0, 2, 3, 4},
    {4, 2, 8, 3},
}};

// How a variant's coefficients come from the upright ones: exchange rows
// and columns, then negate the odd rows and/or the odd columns.
struct TVariant {
    size_t Hash;
    bool Transpose;
    bool OddRows;
    bool OddCols;
};

// For the DCT-II, reversing the row order multiplies each coefficient of row frequency u by
// (-1)^u, and reversing the columns does the same for column frequency v. A quarter turn is a
// transpose plus one reversal; a half turn is both reversals.
constexpr std::array<TVariant, 5> kVariants = {{
    {kDctHashLeft, true, true, false},
    {kDctHash180, false, true, true},
    {kDctHashRight, true, false, true},
    {kDctHashFlipV, false, true, false},
    {kDctHashFlipH, false, false, true},
}};

} // namespace

TImageHash::TImageHash()
    : DCT2D(kImageGridSize)
    , wavelet_(kImageGridSize, kImageGridSize, kWaveletLevels)
    , grid_(kImageGridSize, kImageGridSize)
    , marks_(kImageGridSize, kImageGridSize)
    , variant_(kImageGridSize, kImageGridSize)
{
}

// Block sums are 64-bit. Rows or columns beyond a multiple of 8 fall outside every block, and the
// 24 x 24 grid gives blocks of 3 x 3 cells. Block (7, 7) is compared with (0, 0). A difference of
// 40 sets the bit; a difference of exactly 30 does not.
uint64_t BlockDifferenceHash(const sMatrixI& grid)
{
    const int32_t blockRows = grid.Rows() / 8;
    const int32_t blockCols = grid.Cols() / 8;
    std::array<std::array<int64_t, 8>, 8> sums{};
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t k = 0; k < 8; ++k)
            for (int32_t r = j * blockRows; r < (j + 1) * blockRows; ++r)
                for (int32_t c = k * blockCols; c < (k + 1) * blockCols; ++c)
                    sums[size_t(j)][size_t(k)] += grid[r][c];
    uint64_t bits = 0;
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t k = 0; k < 8; ++k)
            if (sums[size_t(j)][size_t(k)] - sums[size_t((j + 1) % 8)][size_t((k + 1) % 8)] > kBlockDifferenceMin)
                bits |= uint64_t(1) << (8 * j + k);
    return bits;
}

uint64_t TImageHash::ComputeBlockHash() const
{
    return BlockDifferenceHash(grid_);
}

uint64_t TImageHash::ComputeWaveletHash()
{
    wavelet_.SetInput(grid_);
    wavelet_.Transform();
    const std::span<const double> coefficients = wavelet_.Coefficients();
    uint64_t bits = 0;
    int32_t bit = 0;
    // A coefficient equal to its region's mean sets its bit. Bits are numbered in region order and
    // row by row within each region, so reordering kWaveletRegions changes every wavelet hash.
    for (const TWaveletRegion& region : kWaveletRegions) {
        const int32_t count = (region.LastRow - region.FirstRow + 1) * (region.LastCol - region.FirstCol + 1);
        const TExtended mean = wavelet_.RegionSum(region) / TExtended(count);
        for (int32_t r = region.FirstRow; r <= region.LastRow; ++r)
            for (int32_t c = region.FirstCol; c <= region.LastCol; ++c, ++bit)
                if (TExtended(coefficients[size_t(r * kImageGridSize + c)]) >= mean)
                    bits |= uint64_t(1) << bit;
    }
    return bits;
}

void TImageHash::ComputeFingerprint(std::span<uint64_t> hashes)
{
    if (hashes.size() <= kDctHashFlipH)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Fingerprint buffer too small!"), LOG_ERROR,
                                QStringLiteral("Hashes=") + QString::number(hashes.size()), -1);
    hashes[kBlockHash] = ComputeBlockHash();
    hashes[kWaveletHash] = ComputeWaveletHash();
    // The block and wavelet hashes are taken first; the DCT reads grid_ only as const input.
    ForwardFast(grid_);

    const sMatrixF& y = Output();
    // Output() is const, while ThresholdRegions needs a writable matrix, hence the copy.
    variant_ = y;
    ThresholdRegions(variant_, marks_);
    hashes[kDctHash] = ReadDiagonalMarks(marks_, 0);
    hashes[kDctHashHigh] = ReadDiagonalMarks(marks_, 64);

    // A turn or a mirror of the grid only moves coefficients and flips their
    // signs, so the variants need no transform of their own.
    for (const TVariant& variant : kVariants) {
        for (int32_t r = 0; r < kImageGridSize; ++r)
            for (int32_t c = 0; c < kImageGridSize; ++c) {
                const float value = variant.Transpose ? y[c][r] : y[r][c];
                // The sign flips when exactly one rule applies. For the half turn a cell in an odd
                // row and an odd column is negated twice and keeps its sign, so (1, 1) stays and
                // (1, 2) flips.
                const bool negate = (variant.OddRows && r % 2 == 1) != (variant.OddCols && c % 2 == 1);
                variant_[r][c] = negate ? -value : value;
            }
        ThresholdRegions(variant_, marks_);
        hashes[variant.Hash] = ReadDiagonalMarks(marks_, 0);
    }
}

void TImageHash::ComputeFingerprint(TScanItem& item)
{
    TSubHashBuffer* buffer = item.SubHashBuffer();
    if (buffer == nullptr)
        throw MAKE_EXCEPTION_EX(QStringLiteral("No fingerprint buffer!"), LOG_ERROR, QString(), -1);
    ComputeFingerprint(buffer->Hashes());
}
