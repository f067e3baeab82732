/*
 * Checks the text-based decimal point shifts, which divide or multiply a number written as text by
 * a power of ten. It also checks that shifting right and then left by three places gives back the
 * same numeric value.
 */
#include "foundation/LibGenDecimalPoint.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    int32_t n;
    char sep;
    const char* expected;
};

TEST(LibGenDecimalPoint, ShiftLeftDividesByPowersOfTen)
{
    // Either '.' or ',' in the input counts as a point, and the output uses the separator passed
    // in. With n = 0 only the separators change, and every one of them does, as "1,000,5" shows.
    // Missing digits are filled with zeros on the left (5 by 3 gives 0.005), and a minus sign
    // stays in front.
    const Case cases[] = {
        {"123.45", 2, '.', "1.2345"},
        {"12", 2, '.', "0.12"},
        {"5", 3, '.', "0.005"},
        {"1234", 3, '.', "1.234"},
        {"1,5", 1, '.', "0.15"},
        {"2.5", 0, ',', "2,5"},
        {"1,000,5", 0, '.', "1.000.5"},
        {"25", 0, '.', "25"},
        {"-5", 3, '.', "-0.005"},
        {"-1234", 3, '.', "-1.234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftDecimalPointLeft(QString::fromLatin1(c.text), c.n, QLatin1Char(c.sep)),
                  QString::fromLatin1(c.expected))
            << c.text << " by " << c.n;
}

TEST(LibGenDecimalPoint, ShiftRightMultipliesByPowersOfTen)
{
    // A leading zero of the input is kept, so 0.5 by 3 gives 0500. A point with no digits left
    // after it is dropped, so 1.5 by 2 gives 150, and missing digits are filled with zeros on the
    // right.
    const Case cases[] = {
        {"1.2345", 2, '.', "123.45"},
        {"1.5", 2, '.', "150"},
        {"0.5", 3, '.', "0500"},
        {"12", 3, '.', "12000"},
        {"2,25", 1, '.', "22.5"},
        {"2,25", 0, ',', "2,25"},
        {"2.25", 0, ',', "2,25"},
        {"7", 0, '.', "7"},
        {"1.234", 3, '.', "1234"},
        {"-0.5", 3, '.', "-0500"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftDecimalPointRight(QString::fromLatin1(c.text), c.n, QLatin1Char(c.sep)),
                  QString::fromLatin1(c.expected))
            << c.text << " by " << c.n;
}

TEST(LibGenDecimalPoint, ShiftsRoundTripAtTheCallersThreePlaces)
{
    // The results are compared as doubles because the right shift can keep a leading zero, such as
    // 0001 for 0.001, which the text round trip then carries.
    for (const char* text : {"0.001", "1.5", "29.97", "123.456"}) {
        const QString right = ShiftDecimalPointRight(QString::fromLatin1(text), 3, QLatin1Char('.'));
        EXPECT_EQ(ShiftDecimalPointLeft(right, 3, QLatin1Char('.')).toDouble(), QString::fromLatin1(text).toDouble())
            << text << " -> " << right.toStdString();
    }
}

} // namespace
