#include "similarity/DCT1D.h"

#include "foundation/ExceptionEx.h"
#include "similarity/ReferenceData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

TEST(DCT1D, IntLog2OfPowersAndOthers)
{
    const struct {
        int32_t size;
        int32_t log;
    } cases[] = {{1, 0}, {2, 1}, {32, 5}, {2048, 11}, {1 << 30, 30}, {24, -1}, {3, -1}, {0, -1}, {-2, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(IntLog2(c.size), c.log) << c.size;
}

// A length that is not a power of two must fail before any stage is sized:
// never a negative or huge allocation, always the program's exception.
TEST(DCT1D, LengthsThatAreNotPowersOfTwoFailAtConstruction)
{
    for (const int32_t length : {24, 3, 0, -8, 1}) {
        try {
            DCT1D dct(length);
            FAIL() << length << " was accepted";
        } catch (const ExceptionEx& e) {
            EXPECT_EQ(e.SourceFile, QStringLiteral("DCT1D")) << length;
            EXPECT_EQ(e.Level, 4) << length;
            EXPECT_EQ(e.ErrorCode, -1) << length;
            EXPECT_EQ(e.Dump, QStringLiteral("Dimension is %1!!!").arg(length)) << length;
            EXPECT_EQ(e.Message, length == 1 ? QStringLiteral("Dimension is below two!")
                                             : QStringLiteral("Dimension is not power of two!"))
                << length;
        }
    }
}

TEST(DCT1D, ConstantAndImpulseInputs)
{
    DCT1D dct(32);
    const std::vector<float> constant(32, 3.5f);
    dct.FastDCT(constant.data());
    EXPECT_FLOAT_EQ(dct.Output()[0], 32 * 3.5f);
    for (int k = 1; k < 32; ++k)
        EXPECT_NEAR(dct.Output()[size_t(k)], 0.0f, 1e-4f) << k;

    std::vector<float> impulse(32, 0.0f);
    impulse[0] = 1.0f;
    dct.FastDCT(impulse.data());
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(dct.Output()[size_t(k)], std::cos(M_PI * k / 64), 2e-7) << k;
    EXPECT_EQ(impulse[0], 1.0f) << "input changed";
}

// Half of scipy's unnormalised DCT-II, for every power of two from 2 to 2048.
// Each stage rounds to float once per value, so the error grows with the
// stage count and the size of the input.
TEST(DCT1D, HalfOfScipyUnnormalisedDct)
{
    for (int32_t n = 2; n <= 2048; n *= 2) {
        const std::vector<double>& in = similaritytest::ReferenceArray("dct1d_in_" + std::to_string(n));
        const std::vector<double>& ref = similaritytest::ReferenceArray("dct1d_out_" + std::to_string(n));
        ASSERT_EQ(in.size(), size_t(n));
        ASSERT_EQ(ref.size(), size_t(n));
        const std::vector<float> x(in.begin(), in.end());
        const double magnitude = std::accumulate(x.begin(), x.end(), 0.0, [](double s, float v) { return s + std::fabs(v); });
        const double tolerance = (IntLog2(n) + 2) * 0x1p-24 * magnitude;
        DCT1D dct(n);
        dct.FastDCT(x.data());
        for (int32_t k = 0; k < n; ++k)
            ASSERT_NEAR(dct.Output()[size_t(k)], ref[size_t(k)], tolerance) << "n=" << n << " k=" << k;
    }
}

} // namespace
