#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// Fingerprint sums are formed in the x87 extended format and rounded to
// float only where a value is stored: the cached fingerprints depend on it.
using TExtended = long double;
static_assert(std::numeric_limits<TExtended>::digits == 64, "fingerprints need a 64-bit mantissa");

// The heap matrix of the transforms and the image hasher: `rows` rows of
// `cols` elements, row r read as M[r][c]. One block of storage, so a copy or
// a clear touches every cell at once.
template <typename T>
class sMatrix {
public:
    sMatrix(int32_t rows, int32_t cols)
        : rows_(rows > 0 && cols > 0 ? rows : 0)
        , cols_(rows > 0 && cols > 0 ? cols : 0)
        , cells_(size_t(rows_) * size_t(cols_))
    {
    }

    int32_t Rows() const { return rows_; }
    int32_t Cols() const { return cols_; }

    T* operator[](int32_t row) { return cells_.data() + size_t(row) * size_t(cols_); }
    const T* operator[](int32_t row) const { return cells_.data() + size_t(row) * size_t(cols_); }

    // Every cell, row after row.
    std::span<T> Cells() { return cells_; }
    std::span<const T> Cells() const { return cells_; }

    bool operator==(const sMatrix&) const = default;

private:
    int32_t rows_;
    int32_t cols_;
    std::vector<T> cells_;
};

using sMatrixF = sMatrix<float>;
using sMatrixI = sMatrix<int32_t>;
using sMatrixB = sMatrix<uint8_t>;
