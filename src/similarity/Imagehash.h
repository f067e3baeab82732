#pragma once

#include "similarity/Dct2d.h"
#include "similarity/Dct2dMatrix.h"
#include "similarity/Waveletlib.h"

#include <cstddef>
#include <cstdint>
#include <span>

class TScanItem;

// The ten 64-bit hashes of an image's fingerprint, by their place in the
// scan item's sub-hash buffer (hash k in words 2k, low half, and 2k + 1).
enum : size_t {
    kHistogramHash = 0, // brightness histogram, written by the decoding step
    kBlockHash = 1,
    kWaveletHash = 2,
    kDctHash = 3, // the first 64 DCT bits
    kDctHashHigh = 4, // the next 64
    kDctHashLeft = 5, // the first 64 of the grid turned a quarter left
    kDctHash180 = 6,
    kDctHashRight = 7,
    kDctHashFlipV = 8, // of the grid upside down
    kDctHashFlipH = 9, // of the grid mirrored left to right
};

constexpr int32_t kImageGridSize = 24;

// The image hasher of one similar-images worker: a 24 x 24 DCT with the
// brightness grid that the sampler fills (row 0 the bottom of the picture)
// and the wavelet transform of that grid. Computes hashes 1 to 9 of the
// fingerprint from the grid. One thread at a time.
class TImageHash : public DCT2D {
public:
    TImageHash();

    // The grid of brightness sums, filled by the sampler before each image.
    sMatrixI& Grid() { return grid_; }
    const sMatrixI& Grid() const { return grid_; }

    // Writes hashes 1 to 9 of the current grid into `hashes` (at least ten;
    // hash 0 is left as it is). Raises ExceptionEx for a shorter buffer.
    void ComputeFingerprint(std::span<uint64_t> hashes);
    // The same into the item's sub-hash buffer, which must hold ten hashes.
    void ComputeFingerprint(TScanItem& item);

    // Hash 1: block differences of the grid.
    uint64_t ComputeBlockHash() const;
    // Hash 2: the wavelet coefficients of the grid against their region means.
    uint64_t ComputeWaveletHash();

private:
    WaveletGridTransform wavelet_;
    sMatrixI grid_;
    sMatrixB marks_;
    sMatrixF variant_;
};

// Bit 8j + k is set when the grid's block (j, k) sums to more than 30 above
// its diagonal neighbour (j + 1, k + 1), both wrapping at 8. Blocks are
// (rows / 8) x (columns / 8) cells.
uint64_t BlockDifferenceHash(const sMatrixI& grid);
