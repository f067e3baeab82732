/*
 * Checks the date helpers over the packed 16-bit date word, date and time texts, day differences,
 * and conversions between calendar fields, FILETIME ticks and Unix seconds. The fixture takes a
 * zone name as its parameter, so every test body runs once under each listed zone and must give
 * the same UTC result both times. The last test walks FILETIME to calendar fields and back for
 * dates across several centuries and compares each field with Qt's calendar.
 */
#include "foundation/LibclassDates.h"
#include "support/CalendarTimes.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

using zt::test::systemTime;

// Every result here is UTC: the same under any time zone.
class LibclassDates : public ::testing::TestWithParam<const char*> {
protected:
    // Built from the instantiation's parameter, so the fixture holds the zone named for this run.
    zt::test::ScopedTimeZone zone_{GetParam()};
};

// Two zones, UTC and one with a nonzero offset, so every test runs twice.
INSTANTIATE_TEST_SUITE_P(Zones, LibclassDates,
                         ::testing::Values(zt::test::kZoneUtc, zt::test::kZoneCentralEurope));

TEST_P(LibclassDates, PackDateOfRealDates)
{
    EXPECT_EQ(PackDate(2024, 7, 15), 27887);
    EXPECT_EQ(PackDate(1970, 1, 1), 33);
    EXPECT_EQ(PackDate(2097, 12, 31), 65439);
    EXPECT_EQ(PackDate(2024, 2, 29), 54 * 512 + 2 * 32 + 29);
    // Starts nonzero so the check shows that PackDateTo overwrote the word.
    PackedDate word = 1;
    PackDateTo(&word, 2024, 7, 15);
    EXPECT_EQ(word, 27887);
}

// A date that cannot be packed must not pass for another one: it is "no
// date". Before, 1969 wrapped into 2097, and a 13th month or a 32nd day
// spilled into the year.
TEST_P(LibclassDates, PackDateOfWhatIsNoPackableDate)
{
    // Years outside 1970..2097, months 0 and 13, days 0 and 32, and impossible days such as April
    // 31 and February 29 of 2023. Every one of them must give 0.
    const int cases[][3] = {
        {1969, 12, 31}, {2098, 1, 1}, {1601, 1, 1}, {2024, 13, 1}, {2024, 0, 1},
        {2024, 2, 30},  {2023, 2, 29}, {2024, 4, 31}, {2024, 1, 32}, {2024, 1, 0},
    };
    // The streamed date names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(PackDate(c[0], c[1], c[2]), 0) << c[0] << "-" << c[1] << "-" << c[2];
}

TEST_P(LibclassDates, PackedDateTexts)
{
    const PackedDate date = 27887;
    // Form 0 is day/month/year, form 1 is year/month/day and form 2 is month/day/year. An unknown
    // form such as 5 or -1 gives an empty text.
    EXPECT_EQ(FormatPackedDate(date, 0), "15/07/2024");
    EXPECT_EQ(FormatPackedDate(date, 1), "2024/07/15");
    EXPECT_EQ(FormatPackedDate(date, 2), "07/15/2024");
    EXPECT_EQ(FormatPackedDate(date, 5), "");
    EXPECT_EQ(FormatPackedDate(date, -1), "");
    // Word 0 splits into year offset 0, month 0 and day 0, so it prints as 00/00/1970.
    EXPECT_EQ(FormatPackedDate(0, 0), "00/00/1970");
    EXPECT_EQ(PackedDateText(&date, 1), "2024/07/15");
}

TEST_P(LibclassDates, DaysBetweenPackedDates)
{
    const PackedDate march1 = PackDate(2024, 3, 1);
    const PackedDate feb28 = PackDate(2024, 2, 28);
    const PackedDate nextYear = PackDate(2025, 3, 1);
    const PackedDate none = 0;
    // 2024 is a leap year, so February 29 lies between the two dates. The result is the first date
    // minus the second.
    EXPECT_EQ(DaysBetweenPackedDates(&march1, &feb28), 2);
    EXPECT_EQ(DaysBetweenPackedDates(&feb28, &march1), -2);
    // The leap day falls before March 1 2024, so the following year is 365 days long.
    EXPECT_EQ(DaysBetweenPackedDates(&nextYear, &march1), 365);
    EXPECT_EQ(DaysBetweenPackedDates(&march1, &march1), 0);
    // When either side is 0 ("no date"), the result is 0.
    EXPECT_EQ(DaysBetweenPackedDates(&march1, &none), 0);
}

TEST_P(LibclassDates, UnixTimeTexts)
{
    const uint32_t epoch = 0;
    const uint32_t july = 1720218600; // 2024-07-05 22:30:00 UTC
    // The largest unsigned 32-bit value must reach 2106, so the seconds are not read as a signed
    // value.
    const uint32_t last = 4294967295u;
    EXPECT_EQ(UnixTimeText(&epoch, 0, true), "01/01/1970 00:00:00");
    EXPECT_EQ(UnixTimeText(&july, 1, true), "2024/07/05 22:30:00");
    EXPECT_EQ(UnixTimeText(&july, 2, false), "07/05/2024");
    // Form 3 gives only the time, with a leading space, and false drops the time.
    EXPECT_EQ(UnixTimeText(&july, 3, true), " 22:30:00");
    EXPECT_EQ(UnixTimeText(&last, 1, true), "2106/02/07 06:28:15");

    // 3661 = 3600 + 60 + 1 gives 01:01:01, and 25509 = 7 * 3600 + 5 * 60 + 9 gives 07:05:09.
    const uint32_t hourMinuteSecond = 3661;
    const uint32_t morning = 25509;
    EXPECT_EQ(UnixTimeOfDayText(&hourMinuteSecond, ":"), "01:01:01");
    EXPECT_EQ(UnixTimeOfDayText(&morning, ":"), "07:05:09");
    // Only the time of day of a full stamp is used, and the given text separates the fields.
    EXPECT_EQ(UnixTimeOfDayText(&july, "h"), "22h30h00");
}

TEST_P(LibclassDates, SecondsSince1970)
{
    // A time before 1970 gives 0. A time with 999 ms is cut to the whole second, not rounded.
    EXPECT_EQ(SystemTimeToUnix(systemTime(1969, 12, 31, 23, 59, 59)), 0u);
    EXPECT_EQ(SystemTimeToUnix(systemTime(1970, 1, 1, 0, 0, 1)), 1u);
    EXPECT_EQ(SystemTimeToUnix(systemTime(2024, 7, 5, 22, 30, 0, 999)), 1720218600u);
    // February 31 is no date, so the result is 0.
    EXPECT_EQ(SystemTimeToUnix(systemTime(2024, 2, 31)), 0u);

    // Ticks are 100 ns since 1601: (1720218600 + 11644473600) * 10^7 = 133646922000000000.
    const FILETIME july = 133646922000000000ULL;
    const FILETIME before = kFileTimeOf1970 - 1;
    EXPECT_EQ(FileTimeToUnix(&july), 1720218600u);
    EXPECT_EQ(FileTimeToUnix(&before), 0u);
    uint32_t result = 7;
    // The ticks are passed as their low and high 32-bit halves, and result starts at 7 to show it
    // is overwritten.
    FileTimePartsToUnix(&result, uint32_t(july), uint32_t(july >> 32));
    EXPECT_EQ(result, 1720218600u);
}

// The calendar arithmetic against Qt's, over four centuries of days.
TEST_P(LibclassDates, FileTimeCalendarAgreesWithQt)
{
    // 1601-01-01 UTC is tick 0 of FILETIME.
    const QDateTime start(QDate(1601, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The 97-day step shifts the weekday and the month on each pass, and the range covers close to
    // 950 years.
    for (int64_t day = 0; day < 400 * 366 + 200000; day += 97) {
        // Adds a varying number of milliseconds so hours and milliseconds differ from pass to
        // pass.
        const QDateTime when = start.addDays(day).addMSecs((day * 7919) % 86400000);
        // 11644473600000 ms separate 1601 from 1970, and multiplying by 10000 turns milliseconds
        // into 100-ns ticks.
        const FILETIME time = FILETIME(when.toMSecsSinceEpoch() + 11644473600000LL) * 10000;
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(time, st));
        const QDate date = when.date();
        const QTime clock = when.time();
        ASSERT_EQ(st.wYear, date.year()) << day;
        ASSERT_EQ(st.wMonth, date.month()) << day;
        ASSERT_EQ(st.wDay, date.day()) << day;
        // Qt counts Monday as 1 and Sunday as 7, so % 7 gives Sunday = 0, as wDayOfWeek counts.
        ASSERT_EQ(st.wDayOfWeek, date.dayOfWeek() % 7) << day;
        ASSERT_EQ(st.wHour, clock.hour()) << day;
        ASSERT_EQ(st.wMilliseconds, clock.msec()) << day;
        FILETIME back = 0;
        ASSERT_TRUE(SystemTimeToFileTime(st, back));
        ASSERT_EQ(back, time) << day;
    }
    // A conversion that fails must leave the output as it was.
    FILETIME unchanged = 5;
    EXPECT_FALSE(SystemTimeToFileTime(systemTime(1600, 12, 31), unchanged));
    EXPECT_FALSE(SystemTimeToFileTime(systemTime(2023, 2, 29), unchanged));
    EXPECT_EQ(unchanged, 5u);
    SYSTEMTIME st;
    // A tick count with the top bit set is out of range.
    EXPECT_FALSE(FileTimeToSystemTime(0x8000000000000000ULL, st));
}

} // namespace
