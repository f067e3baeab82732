/*
 * Checks the number helpers: reading decimal text that uses either a dot or a comma whatever the
 * default locale, the throwing and the defaulting forms of that reader, and piecewise-linear
 * lookups in float and integer pair tables plus a two-point ramp. Each test runs the functions
 * over a table of inputs and expected outputs, so a new case is one more row.
 */
#include "foundation/LibGenNumbers.h"

#include "foundation/ExceptionEx.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace {

TEST(LibGenNumbers, StrToFloatDotReadsCommaAndDotInAnyLocale)
{
    // The default locale is saved and set back at the end so later tests see the locale they
    // started with; a failed EXPECT does not return, so the restore still runs.
    const QLocale saved;
    // German writes a decimal comma, so passing here shows the reader does not follow the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* text;
        float value;
    } const cases[] = {
        {"3,5", 3.5f}, {"3.5", 3.5f}, {" -0.25 ", -0.25f}, {"+12", 12.0f}, {"1e3", 1000.0f}, {".5", 0.5f}, {"7.", 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToFloatDot(QString::fromLatin1(c.text)), c.value) << c.text;
    QLocale::setDefault(saved);
}

TEST(LibGenNumbers, NotANumberRaisesOrGivesTheDefault)
{
    // Each text is tried both ways: the throwing form must raise ExceptionEx and the defaulting
    // form must hand back the given -7. Since '1e99' is outside float range, overflow counts as
    // not a number.
    for (const char* text : {"", "abc", "1.2.3", "1,234.5", "nan", "inf", "0x10", "1e", "-", "1e99", "5 m"}) {
        EXPECT_THROW(StrToFloatDot(QString::fromLatin1(text)), ExceptionEx) << text;
        EXPECT_EQ(StrToFloatDefDot(QString::fromLatin1(text), -7.0f), -7.0f) << text;
    }
    // Reads the fields of one exception: the message quotes the input and the source names the
    // module.
    try {
        StrToFloatDot(QStringLiteral("abc"));
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("'abc' is not a valid floating point value"));
        EXPECT_EQ(e.SourceFile, QStringLiteral("LibGen"));
    }
}

TEST(LibGenNumbers, TablesInterpolateBetweenPairsAndHoldBeyondThem)
{
    const TFloatPair floats[] = {{0.0f, 10.0f}, {10.0f, 20.0f}, {20.0f, 0.0f}};
    // At 5, halfway between (0,10) and (10,20), the value is 15. At 15 the second segment falls
    // from 20 towards 0, giving 10. Below the first x or past the last, the end values hold.
    EXPECT_FLOAT_EQ(InterpolateFloatTable(-5.0f, floats), 10.0f);
    EXPECT_FLOAT_EQ(InterpolateFloatTable(5.0f, floats), 15.0f);
    EXPECT_FLOAT_EQ(InterpolateFloatTable(10.0f, floats), 20.0f);
    EXPECT_FLOAT_EQ(InterpolateFloatTable(15.0f, floats), 10.0f);
    EXPECT_FLOAT_EQ(InterpolateFloatTable(25.0f, floats), 0.0f);
    const TFloatPair single[] = {{3.0f, 4.0f}};
    EXPECT_FLOAT_EQ(InterpolateFloatTable(100.0f, single), 4.0f);

    // Two pairs share x = 3, so the lookup must take the first of them at exactly 3 and the last
    // value beyond it.
    const TIntPair ints[] = {{1, 100}, {3, 300}, {3, 999}};
    EXPECT_DOUBLE_EQ(InterpolateIntTable(0.0f, ints), 100.0);
    EXPECT_DOUBLE_EQ(InterpolateIntTable(2.5f, ints), 250.0);
    EXPECT_DOUBLE_EQ(InterpolateIntTable(3.0f, ints), 300.0) << "the first pair reaching x wins";
    EXPECT_DOUBLE_EQ(InterpolateIntTable(4.0f, ints), 999.0);
}

TEST(LibGenNumbers, LinearRampClampsAtBothEnds)
{
    // With points (10,100) and (20,200), 15 lies halfway and gives 150; outside that span the ramp
    // clamps to 100 or 200.
    EXPECT_DOUBLE_EQ(InterpolateLinear(0.0f, 10, 100, 20, 200), 100.0);
    EXPECT_DOUBLE_EQ(InterpolateLinear(15.0f, 10, 100, 20, 200), 150.0);
    EXPECT_DOUBLE_EQ(InterpolateLinear(99.0f, 10, 100, 20, 200), 200.0);
    // Both x are 5, so the ramp has no slope: 5 itself gives the first value and 6 gives the
    // second.
    EXPECT_DOUBLE_EQ(InterpolateLinear(5.0f, 5, 1, 5, 9), 1.0) << "equal points never divide";
    EXPECT_DOUBLE_EQ(InterpolateLinear(6.0f, 5, 1, 5, 9), 9.0);
}

} // namespace
