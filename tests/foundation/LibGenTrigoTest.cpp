/*
 * Checks TFastTrigo, which fills cosine and sine tables for a full turn split into Count equal
 * steps, entry i holding the angle 2πi/Count. The tests need exact values at quarter turns, exact
 * mirror and shift symmetries between entries, agreement within 1e-7 with the double results at
 * the transform sizes, and an ExceptionEx for counts that are not positive multiples of four.
 */
#include "foundation/LibGenTrigo.h"

#include "foundation/ExceptionEx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LibGenTrigo, SmallTablesHoldExactQuarterTurns)
{
    const TFastTrigo eight(8);
    // The float nearest √2/2, the value at one eighth of a turn.
    const float r = 0.70710677f;
    const float cos8[] = {1, r, 0, -r, -1, -r, 0, r};
    const float sin8[] = {0, r, 1, r, 0, -r, -1, -r};
    ASSERT_EQ(eight.Count, 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(eight.CosTable[i], cos8[i]) << i;
        EXPECT_EQ(eight.SinTable[i], sin8[i]) << i;
    }
    const TFastTrigo four(4);
    const float cos4[] = {1, 0, -1, 0};
    const float sin4[] = {0, 1, 0, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(four.CosTable[i], cos4[i]) << i;
        EXPECT_EQ(four.SinTable[i], sin4[i]) << i;
    }
}

// The sizes the fingerprint transforms build: the audio DCT of length 32
// (4 x 32) and the audio DFT of 2048.
TEST(LibGenTrigo, TransformSizesAreAccurateAndExactlySymmetric)
{
    for (int32_t count : {128, 2048}) {
        const TFastTrigo t(count);
        const int32_t q = count / 4, h = count / 2;
        // Three rules hold for each entry: it lies within 1e-7 of the double result; cosine is
        // even and sine is odd, bit for bit; and sine equals the cosine three quarters of a turn
        // further on, also bit for bit.
        for (int32_t i = 0; i < count; ++i) {
            const double angle = 6.283185307179586 * i / count;
            EXPECT_NEAR(t.CosTable[i], std::cos(angle), 1e-7) << count << " cos " << i;
            EXPECT_NEAR(t.SinTable[i], std::sin(angle), 1e-7) << count << " sin " << i;
            EXPECT_EQ(t.CosTable[i], t.CosTable[(count - i) % count]) << count << " " << i;
            EXPECT_EQ(t.SinTable[i], -t.SinTable[(count - i) % count]) << count << " " << i;
            EXPECT_EQ(t.SinTable[i], t.CosTable[(i + 3 * q) % count]) << count << " " << i;
        }
        EXPECT_EQ(t.CosTable[0], 1.0f);
        EXPECT_EQ(t.CosTable[q], 0.0f);
        EXPECT_EQ(t.CosTable[h], -1.0f);
        EXPECT_EQ(t.SinTable[q], 1.0f);
        EXPECT_EQ(t.SinTable[h], 0.0f);
        // Entry 5 lies in the first quarter and must equal the double cosine rounded to float.
        EXPECT_EQ(t.CosTable[5], float(std::cos(5 * 6.283185307179586 / count))) << "first quarter from double";
    }
}

TEST(LibGenTrigo, CountsNotDividedByFourRaise)
{
    try {
        // 6 is not a multiple of 4, so construction must throw before FAIL is reached.
        TFastTrigo bad(6);
        FAIL() << "6 was accepted";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.SourceFile, QStringLiteral("LibGen"));
        EXPECT_EQ(e.FunctionName, QStringLiteral("TFastTrigo"));
        EXPECT_EQ(e.Message, QStringLiteral("FastTrigo conceptual error!!!"));
        EXPECT_EQ(e.Dump, QStringLiteral("6 is not devided by 4"));
        EXPECT_EQ(e.Level, 4);
        EXPECT_EQ(e.ErrorCode, -1);
    }
    // 0 and -4 are multiples of four yet still raise, so the count must also be positive.
    for (int32_t count : {1, 2, 0, -4})
        EXPECT_THROW(TFastTrigo bad(count), ExceptionEx) << count;
}

} // namespace
