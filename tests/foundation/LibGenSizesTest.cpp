/*
 * Checks the number formatting helpers: byte counts scaled in steps of 1024, metric values scaled
 * in steps of 1000, the split of a byte count into a value and a unit index, and the grouping of
 * digits in threes. Output must use a dot as decimal mark whatever the locale, and the unit letter
 * follows the given separator text, with no letter below the first unit.
 */
#include "foundation/LibGenSizes.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <limits>

namespace {

// One row: the input, the number of decimal places and the exact text expected.
struct SizeCase {
    int64_t count;
    int32_t decimals;
    const char* expected;
};

TEST(LibGenSizes, ByteSizesUse1024UnitsAndADot)
{
    // The user's locale must not bring its decimal comma in (Qt installs the
    // C library's locale from the environment at start).
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Both Qt's default locale and the C library's numeric locale are set to French, so a comma
    // from either one would show; both are reset at the end. If the French locale is not
    // installed, setlocale fails and only the Qt side is tested.
    std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // 1536 / 1024 = 1.5, shown as '1.50 K' with 2 places, and 2560 / 1024 = 2.5 rounds up to 3.
    // 1048575 stays below 1 M and rounds to 1024.00 K. Counts below 1024 get the separator but no
    // letter, and the largest int64 rounds to 8192 P.
    const SizeCase cases[] = {
        {0, 2, "0 K"},
        {512, 2, "512 "},
        {1023, 0, "1023 "},
        {1024, 0, "1 K"},
        {1536, 2, "1.50 K"},
        {2560, 0, "3 K"}, // half up
        {1048575, 2, "1024.00 K"},
        {1048576, 0, "1 M"},
        {1073741823, 1, "1024.0 M"},
        {int64_t(1) << 30, 2, "1.00 G"},
        {int64_t(5) << 40, 1, "5.0 T"},
        {int64_t(3) << 50, 0, "3 P"},
        {std::numeric_limits<int64_t>::max(), 0, "8192 P"},
        {-1536, 1, "-1.5 K"},
        {-512, 0, "-512 "},
        {std::numeric_limits<int64_t>::min(), 2, "-8192.00 P"},
        {1024064, 4, "1000.0630 K"}, // 1000.0625: seven significant digits, then zeros
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(FormatByteSize(c.count, c.decimals, QStringLiteral(" ")), QString::fromLatin1(c.expected))
            << c.count;
    // With an empty separator the letter follows the number directly.
    EXPECT_EQ(FormatByteSize(1536, 1, QString()), QStringLiteral("1.5K"));
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}

TEST(LibGenSizes, MetricValuesUse1000Units)
{
    // Metric units use a lower-case 'k' for 1000. 999999 / 1000 = 999.999 rounds to '1000 k' and
    // does not move on to M.
    const SizeCase cases[] = {
        {0, 2, "0 k"},
        {999, 2, "999 "},
        {1000, 1, "1.0 k"},
        {999999, 0, "1000 k"},
        {1500000, 1, "1.5 M"},
        {2400000000, 2, "2.40 G"},
        {3'200'000'000'000, 1, "3.2 T"},
        {7'000'000'000'000'000, 0, "7 P"},
        {-2500, 1, "-2.5 k"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(FormatMetricValue(c.count, c.decimals, QStringLiteral(" ")), QString::fromLatin1(c.expected))
            << c.count;
}

TEST(LibGenSizes, SplitKeepsExactPowersInTheLowerUnit)
{
    struct Case {
        int64_t count;
        int32_t value, index;
    } const cases[] = {
        {0, 0, 0},
        {1, 1, 0},
        {1024, 1024, 0},
        {1025, 1, 1},
        {1048576, 1024, 1},
        {1048577, 1, 2},
        {int64_t(5) << 30, 5, 3},
        {int64_t(1) << 40, 1024, 3},
        {int64_t(700) << 40, 700, 4},
    };
    // A count moves up a unit only when it exceeds 1024 of the current one, so exact powers stay
    // in the lower unit: 1048576 is 1024 at index 1, while 1048577 is 1 at index 2.
    for (const Case& c : cases) {
        // Both outputs start at -1, so a call that leaves one of them unset fails the check.
        int32_t value = -1, index = -1;
        SplitByteSizeUnit(c.count, value, index);
        EXPECT_EQ(value, c.value) << c.count;
        EXPECT_EQ(index, c.index) << c.count;
    }
}

TEST(LibGenSizes, GroupThousandsGroupsDigitsAfterTheSign)
{
    struct Case {
        const char* digits;
        const char* expected;
    } const cases[] = {
        {"", ""},
        {"123", "123"},
        {"1234", "1,234"},
        {"1234567", "1,234,567"},
        {"-123", "-123"},
        {"-1234", "-1,234"},
        {"+123456", "+123,456"},
        {"123456789012345678", "123,456,789,012,345,678"},
        {"1234567890123456789", "1234,567,890,123,456,789"}, // five separators at most
    };
    // Digits are grouped from the right and the sign stays in front. At most five separators are
    // put in, so a 19-digit number keeps four digits in its first group.
    for (const Case& c : cases)
        EXPECT_EQ(GroupThousands(QString::fromLatin1(c.digits), QStringLiteral(",")), QString::fromLatin1(c.expected))
            << c.digits;
    // The separator may be any text, here a narrow no-break space.
    EXPECT_EQ(GroupThousands(QStringLiteral("1234567"), QStringLiteral("\u202F")), QStringLiteral("1\u202F234\u202F567"));
}

} // namespace
