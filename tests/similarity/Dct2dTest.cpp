/*
 * Tests DCT2D, which takes a square integer matrix (sMatrixI) and writes an orthonormal 2-D DCT-II
 * into a float matrix read back through Output(). It checks a constant input, scipy reference
 * grids at sizes 8, 16, 24, 32 and 12, and the agreement of the fast and direct paths. At size 12
 * there is no fast path: ForwardFast throws, and Forward falls back to the direct path. Each
 * Forward call overwrites the same Output(), so a result that must outlive the next call has to be
 * copied first.
 */
#include "similarity/Dct2d.h"

#include "foundation/ExceptionEx.h"
#include "similarity/ReferenceData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Fills Cells() in order from the first n*n values, which are truncated toward zero by the
// conversion to int32; the callers first assert that there are exactly n*n values.
sMatrixI gridFrom(const std::vector<double>& values, int32_t n)
{
    sMatrixI x(n, n);
    for (int32_t i = 0; i < n * n; ++i)
        x.Cells()[size_t(i)] = int32_t(values[size_t(i)]);
    return x;
}

// Sums the grid's cells so that the tolerance can grow with the input's size, since float rounding
// error scales with the values summed.
double sumOf(const sMatrixI& x)
{
    double s = 0;
    for (const int32_t v : x.Cells())
        s += v;
    return s;
}

TEST(DCT2D, ConstantMatrixKeepsOnlyTheMean)
{
    for (const int32_t n : {24, 16, 12}) {
        DCT2D dct(n);
        sMatrixI x(n, n);
        for (int32_t& v : x.Cells())
            v = 1234;
        dct.Forward(x);
        // For a constant c, the orthonormal DC term is the sum divided by n, that is n*n*c/n =
        // n*c; for n = 16 this is 19744, and every other coefficient should be near 0.
        EXPECT_NEAR(dct.Output()[0][0], n * 1234.0, n * 1234.0 * 1e-6) << n;
        for (int32_t u = 0; u < n; ++u)
            for (int32_t v = 0; v < n; ++v) {
                if (u == 0 && v == 0)
                    continue;
                ASSERT_NEAR(dct.Output()[u][v], 0.0, 0.02) << n << " " << u << "," << v;
            }
    }
}

// scipy's orthonormal 2-D DCT-II on random integer grids: the fast path at
// its four sizes, the direct path at those and at 12.
TEST(DCT2D, BothPathsEqualScipyOrthonormalDct)
{
    for (const int32_t n : {8, 16, 24, 32, 12}) {
        const std::vector<double>& in = similaritytest::ReferenceArray("dct2d_in_" + std::to_string(n));
        const std::vector<double>& ref = similaritytest::ReferenceArray("dct2d_out_" + std::to_string(n));
        ASSERT_EQ(in.size(), size_t(n * n));
        ASSERT_EQ(ref.size(), size_t(n * n));
        const sMatrixI x = gridFrom(in, n);
        // Float rounding of the column pass carries into every coefficient.
        const double tolerance = 8 * 0x1p-24 * sumOf(x) / n;
        DCT2D dct(n);
        // Of these sizes, only 12 lacks the fast path.
        EXPECT_EQ(dct.HasFastPath(), n != 12) << n;
        for (const bool fast : {true, false}) {
            if (fast && !dct.HasFastPath())
                continue;
            if (fast)
                dct.ForwardFast(x);
            else
                dct.ForwardDirect(x);
            for (int32_t i = 0; i < n * n; ++i)
                ASSERT_NEAR(dct.Output().Cells()[size_t(i)], ref[size_t(i)], tolerance)
                    << "n=" << n << (fast ? " fast" : " direct") << " cell " << i;
        }
    }
}

TEST(DCT2D, FastAndDirectAgreeWithinFewUlpsAt24)
{
    ASSERT_EQ(similaritytest::ReferenceArray("dct2d_in_24").size(), 576u);
    const sMatrixI x = gridFrom(similaritytest::ReferenceArray("dct2d_in_24"), 24);
    DCT2D dct(24);
    dct.ForwardFast(x);
    // Copied by value, because the ForwardDirect call below overwrites the matrix that Output()
    // refers to.
    const sMatrixF fast = dct.Output();
    dct.ForwardDirect(x);
    const sMatrixF& direct = dct.Output();
    // The paths round different intermediate sums, the largest of which are
    // the first-pass sums near Y[0][0] / sqrt(24): a few ulps of those bound
    // every coefficient's difference.
    const float scale = std::fabs(fast[0][0]) / std::sqrt(24.0f);
    for (int32_t u = 0; u < 24; ++u)
        for (int32_t v = 0; v < 24; ++v) {
            // The ulp is taken at whichever is larger, the coefficient or the scale, so that small
            // coefficients get the same absolute allowance as the large intermediate sums that
            // produced them.
            const float ulp = std::nextafter(std::max(std::fabs(fast[u][v]), scale), INFINITY)
                - std::max(std::fabs(fast[u][v]), scale);
            EXPECT_LE(std::fabs(fast[u][v] - direct[u][v]), 4 * ulp) << u << "," << v;
        }
}

TEST(DCT2D, SizesWithoutFastPathUseTheDirectOne)
{
    DCT2D dct(12);
    sMatrixI x(12, 12);
    x[3][4] = 100;
    // A size without the fast path is refused by ForwardFast, while Forward must give exactly the
    // direct result, since both run the same code on the same input.
    EXPECT_THROW(dct.ForwardFast(x), ExceptionEx);
    dct.Forward(x);
    DCT2D reference(12);
    reference.ForwardDirect(x);
    EXPECT_EQ(dct.Output(), reference.Output());
    // A matrix that is not n by n is rejected.
    EXPECT_THROW(dct.Forward(sMatrixI(11, 12)), ExceptionEx);
}

} // namespace
