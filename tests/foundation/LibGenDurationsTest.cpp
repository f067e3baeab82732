/*
 * Checks the rounding of millisecond counts to whole seconds or minutes. It then checks that
 * caller-given printf-style formats are filled with hours, minutes, seconds and optionally
 * milliseconds. A format whose conversions do not match the values passed gives an empty text.
 */
#include "foundation/LibGenDurations.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(LibGenDurations, RoundMillisecondsToSecondsOrMinutes)
{
    // Kind 1 rounds to seconds and kind 2 to minutes; kinds 0 and 3 give 0. Halves round upward,
    // so 1500 gives 2000 but -1500 gives -1000. At both int64 limits the result is the nearest
    // whole unit that still fits, so nothing overflows.
    struct Case {
        int64_t ms;
        int32_t kind;
        int64_t expected;
    } const cases[] = {
        {1499, 1, 1000},   {1500, 1, 2000},     {89999, 2, 60000}, {90000, 2, 120000}, {12345, 3, 0},
        {12345, 0, 0},     {-1499, 1, 0},       {-1500, 1, -1000}, {-2500, 1, -2000},  {0, 1, 0},
        {std::numeric_limits<int64_t>::max(), 1, 9223372036854775000},
        {std::numeric_limits<int64_t>::min(), 2, -9223372036854720000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundMilliseconds(c.ms, c.kind), c.expected) << c.ms << " kind " << c.kind;
}

TEST(LibGenDurations, DurationsFillTheCallersFormats)
{
    const QString hms = QStringLiteral("%.1d:%.2d:%.2d");
    // Without the last flag the milliseconds round to the nearest second, so 3723500 gives
    // 1:02:04. Hours are not capped at 24: 90000000 ms gives 25:00:00.
    EXPECT_EQ(FormatDuration(3723499, hms, false), QStringLiteral("1:02:03"));
    EXPECT_EQ(FormatDuration(3723500, hms, false), QStringLiteral("1:02:04"));
    EXPECT_EQ(FormatDuration(90000000, hms, false), QStringLiteral("25:00:00"));
    EXPECT_EQ(FormatDuration(3723499, QStringLiteral("%.1dh %.2dm %.2ds"), false), QStringLiteral("1h 02m 03s"));
    // With the last flag true a fourth conversion takes the milliseconds unrounded, so 3723499
    // ends in .499.
    EXPECT_EQ(FormatDuration(3723499, QStringLiteral("%d:%.2d:%.2d.%.3d"), true), QStringLiteral("1:02:03.499"));
    // "%%" is a literal percent and takes no value; 59999 ms rounds to 0 hours, 1 minute and 0
    // seconds.
    EXPECT_EQ(FormatDuration(59999, QStringLiteral("%d%%:%d:%d"), false), QStringLiteral("0%:1:0"));

    // The minutes-and-seconds variant leaves out the hours: 3723000 ms (1 h 2 min 3 s) gives
    // 02:03.
    EXPECT_EQ(FormatDurationMinSec(3723000, QStringLiteral("%.2d:%.2d"), false), QStringLiteral("02:03"));
    EXPECT_EQ(FormatDurationMinSec(125400, QStringLiteral("%.1d:%.2d"), false), QStringLiteral("2:05"));
    EXPECT_EQ(FormatDurationMinSec(125400, QStringLiteral("%.1d min  %.2d s"), false), QStringLiteral("2 min  05 s"));
    EXPECT_EQ(FormatDurationMinSec(125400, QStringLiteral("%.2d:%.2d,%.3d"), true), QStringLiteral("02:05,400"));
}

TEST(LibGenDurations, FormatsThatDoNotFitTheValuesGiveNothing)
{
    // A damaged translation must not read values that were never passed.
    for (const char* format : {"%.2d:%.2d", "%.2d:%.2d:%.2d:%.2d", "%s:%.2d:%.2d", "%x:%d:%d", "%.d:%d:%d", "%d:%d:%d%",
                               "%5d:%d:%d", "%.99d:%d:%d"})
        EXPECT_EQ(FormatDuration(3723000, QString::fromLatin1(format), false), QString()) << format;
    // With milliseconds asked for, this variant needs three conversions, so a format with two
    // gives nothing.
    EXPECT_EQ(FormatDurationMinSec(3723000, QStringLiteral("%.2d:%.2d"), true), QString());
}

} // namespace
