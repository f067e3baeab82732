/*
 * Tests TDft1d, which computes the power spectrum of a frame of int16 samples into
 * Spectrum().Entries, with or without a window that Window() exposes. The constructor takes the
 * length and whether to build the full DFT matrix; HasMatrix() reports whether the matrix path is
 * used. Without a request, a length of 2048 uses the radix-2 path and a length of 12 uses the
 * matrix. Expected values come from numpy reference arrays, and the powers' symmetry, silence, a
 * constant and a pure bin cosine are checked directly.
 */
#include "similarity/Dft1d.h"

#include "foundation/ExceptionEx.h"
#include "similarity/ReferenceData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using similaritytest::ReferenceArray;

// Each reference double is converted to int16 by plain conversion.
std::vector<int16_t> Frame(const std::string& name)
{
    const std::vector<double>& values = ReferenceArray(name);
    return std::vector<int16_t>(values.begin(), values.end());
}

// Both paths against numpy's FFT: the radix-2 one at 2048 (as the audio
// fingerprint runs it) and the matrix one at a size that is no power of two,
// each raw and windowed. Float storage costs a little precision, which is
// measured against the frame's largest power.
TEST(Dft1d, PowersAgreeWithNumpyOnBothPaths)
{
    for (const int32_t n : {2048, 12}) {
        const std::vector<int16_t> frame = Frame("dft_in_" + std::to_string(n));
        ASSERT_EQ(frame.size(), size_t(n));
        TDft1d dft(n, false);
        // Here the matrix exists only at the length that is not a power of two, because none was
        // requested.
        EXPECT_EQ(dft.HasMatrix(), n != 2048);
        for (const bool windowed : {false, true}) {
            const std::vector<double>& expected =
                ReferenceArray((windowed ? "dft_power_windowed_" : "dft_power_") + std::to_string(n));
            ASSERT_EQ(expected.size(), size_t(n));
            dft.PowerSpectrum(frame.data(), windowed);
            // The tolerance is relative to the frame's largest power, so weak bins are allowed the
            // same absolute error as strong ones.
            const double largest = *std::max_element(expected.begin(), expected.end());
            for (int32_t k = 0; k < n; ++k)
                EXPECT_NEAR(dft.Spectrum().Entries[size_t(k)].Power, expected[size_t(k)], largest * 2e-6)
                    << "n=" << n << " windowed=" << windowed << " bin " << k;
        }
    }
}

// The full matrix on request gives the radix-2 result.
TEST(Dft1d, RequestedMatrixAgreesWithTheFastPath)
{
    const std::vector<int16_t> frame = Frame("dft_in_2048");
    ASSERT_EQ(frame.size(), 2048u);
    // The second object is asked for the matrix even at 2048, so both paths run on the same frame.
    TDft1d fast(2048, false), matrix(2048, true);
    ASSERT_TRUE(matrix.HasMatrix());
    fast.PowerSpectrum(frame.data(), true);
    matrix.PowerSpectrum(frame.data(), true);
    float largest = 0;
    for (const sComplex& bin : fast.Spectrum().Entries)
        largest = std::max(largest, bin.Power);
    for (size_t k = 0; k < 2048; ++k)
        EXPECT_NEAR(matrix.Spectrum().Entries[k].Power, fast.Spectrum().Entries[k].Power, largest * 2e-6) << k;
}

TEST(Dft1d, WindowHasItsZeroEndsAndFlatTop)
{
    for (const int32_t n : {2048, 12}) {
        const TDft1d dft(n, false);
        const std::vector<double>& expected = ReferenceArray("dft_window_" + std::to_string(n));
        ASSERT_EQ(expected.size(), size_t(n));
        const std::vector<sComplex>& w = dft.Window().Entries;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(w[size_t(i)].Real, expected[size_t(i)], 1e-6) << n << " " << i;
            // The window must be exactly symmetric and purely real.
            EXPECT_EQ(w[size_t(i)].Real, w[size_t(n - 1 - i)].Real) << n << " " << i;
            EXPECT_EQ(w[size_t(i)].Imaginary, 0.0f);
        }
        // Zero at the first entry; at even n both middle entries are exactly 1, which for n = 12
        // means entries 5 and 6.
        EXPECT_EQ(w[0].Real, 0.0f);
        EXPECT_EQ(w[size_t(n / 2 - 1)].Real, 1.0f);
        EXPECT_EQ(w[size_t(n / 2)].Real, 1.0f);
    }
    // The cosine comes from a table of floats, so w[1] is that of the
    // rounded cosine.
    const TDft1d dft(2048, false);
    const float cosine = float(std::cos(2.0 * M_PI / 2048.0));
    // Built from the cosine after it has been rounded to float and then evaluated in long double,
    // so the check is exact rather than approximate.
    EXPECT_EQ(dft.Window().Entries[1].Real, float(0.5L * (1.0L - cosine)));
    EXPECT_EQ(dft.Window().Entries[2046].Real, dft.Window().Entries[1].Real);
}

TEST(Dft1d, SilenceConstantAndBinCosine)
{
    constexpr int32_t n = 2048;
    TDft1d dft(n, false);
    const std::vector<int16_t> zeros(n, 0);
    // A silent frame must give exactly zero in every bin.
    dft.PowerSpectrum(zeros.data(), true);
    for (const sComplex& bin : dft.Spectrum().Entries)
        EXPECT_EQ(bin.Power, 0.0f);

    const std::vector<int16_t> constant(n, 100);
    dft.PowerSpectrum(constant.data(), false);
    // Unwindowed, bin 0 holds the sum 2048 × 100 = 204800, so its power is that value squared,
    // taken as a float product.
    EXPECT_FLOAT_EQ(dft.Spectrum().Entries[0].Power, float(n * 100.0) * float(n * 100.0));
    for (size_t k = 1; k < n; ++k)
        EXPECT_LT(dft.Spectrum().Entries[k].Power, 1.0f) << k;

    constexpr int32_t k0 = 100;
    std::vector<int16_t> cosine(n);
    for (int32_t i = 0; i < n; ++i)
        cosine[size_t(i)] = int16_t(std::lround(32767.0 * std::cos(2.0 * M_PI * k0 * i / n)));
    dft.PowerSpectrum(cosine.data(), true);
    const std::vector<sComplex>& x = dft.Spectrum().Entries;
    // Only the first half is searched, since a real input gives powers mirrored about n/2, which
    // the loop at the end checks bin by bin.
    const auto peak = std::max_element(x.begin(), x.begin() + n / 2,
                                       [](const sComplex& a, const sComplex& b) { return a.Power < b.Power; });
    EXPECT_EQ(peak - x.begin(), k0);
    EXPECT_EQ(x[k0].Power, x[n - k0].Power);
    // With the window on, the expected peak magnitude is 32767 × 2048 / 4 = 16,776,704, with a 1 %
    // allowance of about 167,767.
    EXPECT_NEAR(std::sqrt(double(x[k0].Power)), 32767.0 * n / 4, 32767.0 * n / 400);
    for (int32_t k = 1; k < n; ++k)
        EXPECT_EQ(x[size_t(k)].Power, x[size_t(n - k)].Power) << k;
}

TEST(Dft1d, PowersOfTwoBelowFourAreRefused)
{
    // These lengths are refused even though they are powers of two.
    for (const int32_t n : {1, 2})
        EXPECT_THROW(TDft1d(n, false), ExceptionEx) << n;
}

} // namespace
