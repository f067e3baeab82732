/*
 * Computes an orthonormal 2-D DCT-II of an N x N integer matrix into y_, columns first and then
 * rows, through work_. Forward takes the folded fast path for sizes 8, 16, 24 and 32 and the
 * direct matrix product for any other size. The full basis and the half basis are built once in
 * the constructor, so each call only fills the work buffers.
 */
#include "similarity/Dct2d.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t checkedSize(int32_t size)
{
    if (size < 1)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Wrong DCT size!"), LOG_ERROR,
                                QStringLiteral("Size=") + QString::number(size), -1);
    return size;
}

sMatrixF makeBasis(int32_t n)
{
    sMatrixF c(n, n);
    // Row k, column j holds sqrt(2/N) * cos(k(2j+1) pi / 2N), and row 0 is constant. For N 8, row
    // 0 is about 0.3536 and c[1][0] is 0.5 * cos(pi/16), about 0.4904.
    const TExtended scale = std::sqrt(TExtended(2.0f) / TExtended(n));
    for (int32_t j = 0; j < n; ++j)
        c[0][j] = float(TExtended(1) / std::sqrt(TExtended(n)));
    for (int32_t k = 1; k < n; ++k)
        for (int32_t j = 0; j < n; ++j)
            c[k][j] = float(scale * std::cos(TExtended(k * (2 * j + 1)) * TExtended(kPi) / TExtended(2 * n)));
    return c;
}

bool hasFastPath(int32_t n)
{
    return n == 8 || n == 16 || n == 24 || n == 32;
}

// Each entry of the half basis is +-A[m], A[m] = sqrt(2 / N) * cos(m pi / 2N)
// with m = k (2j + 1) folded into 0 .. N by the symmetries of the cosine;
// A[N] (reached only for N = 24) is exactly 0. Row 0 takes A[N / 2], which
// is 1 / sqrt(N).
sMatrixF makeHalfBasis(int32_t n)
{
    // Sizes without a fast path get an empty half basis and use ForwardDirect.
    if (!hasFastPath(n))
        return sMatrixF(0, 0);
    const TExtended scale = std::sqrt(TExtended(2.0f) / TExtended(n));
    std::vector<float> a(size_t(n) + 1);
    for (int32_t m = 0; m < n; ++m)
        a[size_t(m)] = float(scale * std::cos(TExtended(m) * TExtended(kPi) / TExtended(2 * n)));
    a[size_t(n)] = 0.0f;
    const auto entry = [&](int32_t k, int32_t j) {
        if (k == 0)
            return a[size_t(n / 2)];
        // Example for N 8: k 3, j 2 gives m 15, so the entry is -A[1]. k 5, j 2 gives 25, folded
        // to 7, so the entry is A[7].
        int32_t m = k * (2 * j + 1) % (4 * n);
        if (m > 2 * n)
            m = 4 * n - m;
        if (m > n)
            return -a[size_t(2 * n - m)];
        return a[size_t(m)];
    };
    // Only columns 0 to N/2-1 are kept, because even basis rows are symmetric and odd rows
    // antisymmetric about the middle. Rows 0 to half-1 hold even basis rows 2r, and rows half to
    // N-1 hold odd rows 2r+1.
    const int32_t half = n / 2;
    sMatrixF h(n, half);
    for (int32_t r = 0; r < half; ++r)
        for (int32_t j = 0; j < half; ++j) {
            h[r][j] = entry(2 * r, j);
            h[half + r][j] = entry(2 * r + 1, j);
        }
    return h;
}

} // namespace

DCT2D::DCT2D(int32_t size)
    : n_(checkedSize(size))
    , half_(n_ >> 1)
    , basis_(makeBasis(n_))
    , work_(n_, n_)
    , halfBasis_(makeHalfBasis(n_))
    , intPairs_(size_t(n_))
    , floatPairs_(size_t(n_))
    , y_(n_, n_)
{
}

// Both paths call this first, so a mismatched matrix throws before work_ or y_ change.
void DCT2D::CheckInput(const sMatrixI& x) const
{
    if (x.Rows() != n_ || x.Cols() != n_)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Wrong DCT input size!"), LOG_ERROR,
                                QStringLiteral("Size=") + QString::number(n_) + QStringLiteral(" Input=")
                                    + QString::number(x.Rows()) + u'x' + QString::number(x.Cols()),
                                -1);
}

void DCT2D::ForwardFast(const sMatrixI& x)
{
    CheckInput(x);
    // Forward checks HasFastPath first, so its callers never reach this throw.
    if (!HasFastPath())
        throw MAKE_EXCEPTION_EX(QStringLiteral("No fast DCT for this size!"), LOG_ERROR,
                                QStringLiteral("Size=") + QString::number(n_), -1);
    const int32_t n = n_;
    const int32_t half = half_;
    std::fill(y_.Cells().begin(), y_.Cells().end(), 0.0f);
    std::fill(work_.Cells().begin(), work_.Cells().end(), 0.0f);

    int32_t* p = intPairs_.data();
    for (int32_t c = 0; c < n; ++c) {
        // Wrapping 32-bit sums: the sampler's cell sums never come near the limit.
        for (int32_t i = 0; i < half; ++i) {
            const uint32_t top = uint32_t(x[i][c]);
            const uint32_t bottom = uint32_t(x[n - 1 - i][c]);
            // The sum feeds the even rows and the difference the odd rows. Example: top 5 and
            // bottom 7 give 12 and -2.
            p[i] = int32_t(bottom + top);
            p[half + i] = int32_t(top - bottom);
        }
        for (int32_t k = 0; k < half; ++k) {
            const float* even = halfBasis_[k];
            const float* odd = halfBasis_[half + k];
            TExtended evenSum = 0;
            TExtended oddSum = 0;
            for (int32_t i = 0; i < half; ++i) {
                evenSum += TExtended(even[i]) * TExtended(p[i]);
                oddSum += TExtended(odd[i]) * TExtended(p[half + i]);
            }
            // Even sums land in work_ rows 0, 2, ... and odd sums in rows 1, 3, ..., so work_
            // holds C * x in natural row order.
            work_[2 * k][c] = float(evenSum);
            work_[2 * k + 1][c] = float(oddSum);
        }
    }

    float* q = floatPairs_.data();
    for (int32_t r = 0; r < n; ++r) {
        const float* t = work_[r];
        for (int32_t i = 0; i < half; ++i) {
            // The row pass folds each work_ row the same way, so y_ ends as C * x * C transposed.
            q[i] = t[i] + t[n - 1 - i];
            q[half + i] = t[i] - t[n - 1 - i];
        }
        float* out = y_[r];
        for (int32_t k = 0; k < half; ++k) {
            const float* even = halfBasis_[k];
            const float* odd = halfBasis_[half + k];
            TExtended evenSum = 0;
            TExtended oddSum = 0;
            for (int32_t i = 0; i < half; ++i) {
                evenSum += TExtended(even[i]) * TExtended(q[i]);
                oddSum += TExtended(odd[i]) * TExtended(q[half + i]);
            }
            out[2 * k] = float(evenSum);
            out[2 * k + 1] = float(oddSum);
        }
    }
}

void DCT2D::ForwardDirect(const sMatrixI& x)
{
    CheckInput(x);
    const int32_t n = n_;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            TExtended sum = 0;
            // This is the same two products as the fast path, C * x and then work times C
            // transposed, computed by plain sums of N terms per cell.
            for (int32_t k = 0; k < n; ++k)
                sum += TExtended(basis_[i][k]) * TExtended(x[k][j]);
            work_[i][j] = float(sum);
        }
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            TExtended sum = 0;
            for (int32_t k = 0; k < n; ++k)
                sum += TExtended(work_[i][k]) * TExtended(basis_[j][k]);
            y_[i][j] = float(sum);
        }
}

void DCT2D::Forward(const sMatrixI& x)
{
    if (HasFastPath())
        ForwardFast(x);
    else
        ForwardDirect(x);
}
