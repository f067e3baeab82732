#pragma once

#include "similarity/Dct2dMatrix.h"

#include <cstdint>
#include <vector>

// The orthonormal two-dimensional DCT-II of a square matrix of integers:
// Y = C * X * C^T, Y[u][v] with u the row (vertical) frequency and v the
// column frequency, Y[0][0] = (sum of X) / N. Sums are formed in extended
// precision in ascending order and rounded to float once, where they are
// stored; the hashes keep only comparisons of the coefficients, so this
// order is part of every fingerprint. Built once per owner, used by one
// thread at a time; a transform allocates nothing.
class DCT2D {
public:
    explicit DCT2D(int32_t size);
    virtual ~DCT2D() = default;

    int32_t Size() const { return n_; }
    // Whether ForwardFast serves this size (8, 16, 24 and 32).
    bool HasFastPath() const { return !halfBasis_.Cells().empty(); }

    // The fast path, halving each one-dimensional pass by the butterfly
    // split; raises ExceptionEx for a size without it.
    void ForwardFast(const sMatrixI& x);
    // The same result by full matrix products, for any size.
    void ForwardDirect(const sMatrixI& x);
    // ForwardFast where the size has it, else ForwardDirect.
    void Forward(const sMatrixI& x);

    // The coefficients of the last transform.
    const sMatrixF& Output() const { return y_; }

protected:
    const int32_t n_;
    const int32_t half_;

private:
    void CheckInput(const sMatrixI& x) const;

    // C[k][j] = sqrt(2 / N) * cos(k (2j + 1) pi / 2N), row 0 1 / sqrt(N).
    sMatrixF basis_;
    sMatrixF work_;
    // Rows 2r and 2r + 1 of C on their first N / 2 columns, the even rows
    // first; empty for sizes without the fast path.
    sMatrixF halfBasis_;
    std::vector<int32_t> intPairs_;
    std::vector<float> floatPairs_;
    sMatrixF y_;
};
