#include "similarity/ImagehashRotate.h"

#include <utility>

namespace {

// Cycles the four cells that a quarter turn maps onto each other, for one
// quarter of the matrix, so that every cell moves once.
template <bool Clockwise>
void rotateQuarter(sMatrixI& m)
{
    const int32_t n = m.Rows();
    if (n < 2 || m.Cols() < n)
        return;
    for (int32_t r = 0; r < n / 2; ++r)
        for (int32_t c = 0; c < (n + 1) / 2; ++c) {
            int32_t& a = m[r][c];
            int32_t& b = m[c][n - 1 - r];
            int32_t& d = m[n - 1 - r][n - 1 - c];
            int32_t& e = m[n - 1 - c][r];
            const int32_t keep = a;
            if (Clockwise) {
                a = e;
                e = d;
                d = b;
                b = keep;
            } else {
                a = b;
                b = d;
                d = e;
                e = keep;
            }
        }
}

} // namespace

void RotateMatrixRight(sMatrixI& m)
{
    rotateQuarter<true>(m);
}

void RotateMatrixLeft(sMatrixI& m)
{
    rotateQuarter<false>(m);
}

void RotateMatrix180(sMatrixI& m)
{
    const int32_t n = m.Rows();
    if (n < 2 || m.Cols() < n)
        return;
    for (int32_t r = 0; r < n; ++r)
        for (int32_t c = 0; c < n; ++c) {
            // Each pair once: the first of the two in row-major order swaps.
            if (r * n + c >= (n - 1 - r) * n + (n - 1 - c))
                return;
            std::swap(m[r][c], m[n - 1 - r][n - 1 - c]);
        }
}
