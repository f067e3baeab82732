/*
 * Tests the date and time text helpers: fixed-order date texts and patterns, file-time texts in
 * local time, parsing of metadata dates, validity checks, and conversions among SYSTEMTIME,
 * TDateTime and FILETIME values. The systemTime and fileTime helpers build the expected values
 * from calendar fields, and fileTime values are read as UTC. A ScopedTimeZone is built inside each
 * loop body, so whatever zone it sets lasts for that iteration only.
 */
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenDateTexts.h"
#include "support/CalendarTimes.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

using zt::test::fileTime;
using zt::test::ScopedTimeZone;
using zt::test::systemTime;

// The comparison includes wDayOfWeek, so a result must match that field as well as the calendar
// fields.
bool sameFields(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay
        && a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond
        && a.wMilliseconds == b.wMilliseconds;
}

TEST(LibGenDateTexts, FormatDateTime6InEveryOrder)
{
    // The last argument picks the order: 0 gives day/month/year, 1 year/month/day and 2
    // month/day/year. 3 is out of range and gives an empty text. A two-digit year is printed as
    // given, not widened.
    EXPECT_EQ(FormatDateTime6(5, 7, 2024, 9, 3, 1, 0), "05/07/2024 09:03:01");
    EXPECT_EQ(FormatDateTime6(5, 7, 2024, 9, 3, 1, 1), "2024/07/05 09:03:01");
    EXPECT_EQ(FormatDateTime6(5, 7, 2024, 9, 3, 1, 2), "07/05/2024 09:03:01");
    EXPECT_EQ(FormatDateTime6(5, 7, 2024, 9, 3, 1, 3), "");
    EXPECT_EQ(FormatDateTime6(5, 7, 24, 9, 3, 1, 0), "05/07/24 09:03:01");
    EXPECT_EQ(SystemTimeText(systemTime(2024, 12, 31, 23, 59, 58), 1), "2024/12/31 23:59:58");
}

TEST(LibGenDateTexts, FormatPatterns)
{
    // The first argument is the date order as above; 3 gives no date part and leaves the leading
    // space. The second picks the time detail: 1 hours, 2 adds minutes, 3 adds seconds, 4 adds
    // milliseconds, 5 no time. In the MM variant, 3 already gives no time part.
    EXPECT_EQ(DateFormatPattern(1, 3), "yyyy/mm/dd hh:nn:ss");
    EXPECT_EQ(DateFormatPattern(0, 4), "dd/mm/yyyy hh:nn:ss:zzz");
    EXPECT_EQ(DateFormatPattern(2, 1), "mm/dd/yyyy hh");
    EXPECT_EQ(DateFormatPattern(0, 5), "dd/mm/yyyy");
    EXPECT_EQ(DateFormatPattern(3, 2), " hh:nn");
    EXPECT_EQ(DateFormatPatternMM(2, 2), "MM/dd/yyyy HH:mm");
    EXPECT_EQ(DateFormatPatternMM(1, 1), "yyyy/MM/dd HH");
    EXPECT_EQ(DateFormatPatternMM(0, 3), "dd/MM/yyyy");
}

// The local date is that of the time's own date: the same zone is one hour
// ahead of UTC in January and two in July.
TEST(LibGenDateTexts, FileTimeTextIsTheLocalDate)
{
    // 22:30 UTC on 5 July is 00:30 on 6 July in Central Europe (UTC+2 in summer), while 21:59
    // stays on the 5th at 23:59. In January, UTC+1 gives 23:30, still on the 15th.
    const FILETIME julyEvening = fileTime(2024, 7, 5, 22, 30);
    const FILETIME januaryEvening = fileTime(2024, 1, 15, 22, 30);
    const FILETIME julyLate = fileTime(2024, 7, 5, 21, 59);
    struct Case {
        const char* zone;
        FILETIME time;
        const char* text;
        PackedDate date;
    };
    // "XST-2" is a POSIX zone string two hours east of UTC, so it too moves the July evening onto
    // the 6th.
    const Case cases[] = {
        {zt::test::kZoneUtc, julyEvening, "05/07/2024", PackDate(2024, 7, 5)},
        {zt::test::kZoneCentralEurope, julyEvening, "06/07/2024", PackDate(2024, 7, 6)},
        {zt::test::kZoneCentralEurope, julyLate, "05/07/2024", PackDate(2024, 7, 5)},
        {zt::test::kZoneCentralEurope, januaryEvening, "15/01/2024", PackDate(2024, 1, 15)},
        {"XST-2", julyEvening, "06/07/2024", PackDate(2024, 7, 6)},
        // A time before 1970 has a date text but no packed date.
        {zt::test::kZoneUtc, fileTime(1965, 3, 2), "02/03/1965", 0},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        QString text;
        // The date starts at 1, so a call that leaves it untouched fails. The pre-1970 case must
        // write 0 over it.
        PackedDate date = 1;
        // The text is both returned and written through the pointer.
        EXPECT_EQ(FileTimeText(c.time, &text, &date, 0), c.text) << c.zone;
        EXPECT_EQ(text, c.text) << c.zone;
        EXPECT_EQ(date, c.date) << c.zone;
    }
    ScopedTimeZone zone(zt::test::kZoneCentralEurope);
    EXPECT_EQ(FileTimeText(julyEvening, nullptr, nullptr, 1), "2024/07/06");
    EXPECT_EQ(FileTimeText(julyEvening, nullptr, nullptr, 2), "07/06/2024");
    PackedDate date = 1;
    // An out-of-range order gives no text but still fills the packed date.
    EXPECT_EQ(FileTimeText(julyEvening, nullptr, &date, 7), "");
    EXPECT_EQ(date, PackDate(2024, 7, 6));
    // A FILETIME with only the top bit set cannot be converted: the text is empty and the date is
    // reset to 0.
    EXPECT_EQ(FileTimeText(0x8000000000000000ULL, nullptr, &date, 0), "");
    EXPECT_EQ(date, 0);
}

TEST(LibGenDateTexts, FileTimeToTextGivesTheTimeOfDay)
{
    // The last fileTime argument is milliseconds. They are printed unpadded, so 7 appears as ":7"
    // and 120 as ":120".
    const FILETIME january = fileTime(2024, 1, 15, 14, 5, 9, 7);
    const FILETIME july = fileTime(2024, 7, 15, 14, 5, 9, 120);
    for (const char* zoneName : {zt::test::kZoneUtc, zt::test::kZoneCentralEurope}) {
        ScopedTimeZone zone(zoneName);
        // With the last flag false the time stays in UTC, so both zones give 14:05:09.
        EXPECT_EQ(FileTimeToText(january, true, false), "14:05:09:7") << zoneName;
        EXPECT_EQ(FileTimeToText(january, false, false), "14:05:09") << zoneName;
        // The same July value is passed as its low and high 32-bit halves.
        EXPECT_EQ(FileTimeValueToText(uint32_t(july), uint32_t(july >> 32), true, false), "14:05:09:120");
    }
    ScopedTimeZone zone(zt::test::kZoneCentralEurope);
    // With the last flag true the zone's offset for the time's own date applies: one hour in
    // January, two in July.
    EXPECT_EQ(FileTimeToText(january, false, true), "15:05:09");
    EXPECT_EQ(FileTimeToText(july, true, true), "16:05:09:120");
    // This zone is five hours behind UTC in standard time and four in daylight time, from the
    // second Sunday of March to the first Sunday of November. So 14:05 UTC becomes 09:05 in
    // January and 10:05 in July.
    ScopedTimeZone newYork("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(FileTimeToText(january, false, true), "09:05:09");
    EXPECT_EQ(FileTimeToText(july, false, true), "10:05:09");
}

TEST(LibGenDateTexts, ParseMetaDateTimeReadsFieldsByPosition)
{
    struct Case {
        const char* text;
        SYSTEMTIME expected;
    };
    // Fields are read at fixed character positions, and only lengths 10, 19, 20 and 27 parse;
    // other lengths such as 18, 22 and 26 give an all-zero SYSTEMTIME. Either '-' or ':' may sit
    // between date fields. Milliseconds are the first three fraction digits, so 123456 gives 123.
    const Case cases[] = {
        {"2021-06-30", systemTime(2021, 6, 30)},
        {"2021-06-30T14:05:09", systemTime(2021, 6, 30, 14, 5, 9)},
        {"2021:06:30 14:05:09", systemTime(2021, 6, 30, 14, 5, 9)},
        {"2021-06-30T14:05:09Z", systemTime(2021, 6, 30, 14, 5, 9)},
        {"2021-06-30T14:05:09.123456Z", systemTime(2021, 6, 30, 14, 5, 9, 123)},
        {"2021-06-30T14:05:09.123456", SYSTEMTIME{}}, // 26 characters
        {"2021-06-30T14:05:0", SYSTEMTIME{}},  // 18 characters
        {"2021-06-30T14:05:09.12", SYSTEMTIME{}}, // 22 characters
        {"", SYSTEMTIME{}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameFields(ParseMetaDateTime(c.text), c.expected)) << c.text;
}

// A field that is no number is the caller's to catch: the date is absent.
TEST(LibGenDateTexts, ParseMetaDateTimeThrowsOnAFieldThatIsNoNumber)
{
    // Each text has a length that parses, so the throw comes from a non-digit inside a numeric
    // field. The 'z' sits in the sixth fraction digit and is still rejected, although only three
    // digits reach the milliseconds.
    for (const char* text : {"    :  :     :  :  ", "2021-06-3x", "2021-0x-30T14:05:09", "2021-06-30T14:05:09.12345zZ"}) {
        try {
            ParseMetaDateTime(text);
            ADD_FAILURE() << text;
        } catch (const ExceptionEx& e) {
            // The exception carries both its source and its function name, and both are checked.
            EXPECT_EQ(e.SourceFile, "LibGen");
            EXPECT_EQ(e.FunctionName, "ParseMetaDateTime");
        }
    }
}

TEST(LibGenDateTexts, IsValidSystemTime)
{
    // Valid years run from 1601 through 30827, with Gregorian leap years: 2024 is leap, 2023 is
    // not, and 1900 is not because a century year must divide by 400.
    const struct {
        SYSTEMTIME st;
        bool valid;
    } cases[] = {
        {systemTime(2024, 2, 29, 23, 59, 59, 999), true},
        {systemTime(1601, 1, 1), true},
        {systemTime(30827, 12, 31), true},
        {systemTime(2024, 2, 31), false}, // 31 February
        {systemTime(2023, 2, 29), false},
        {systemTime(2024, 4, 31), false},
        {systemTime(1900, 2, 29), false},
        {systemTime(2024, 7, 5, 24), false},
        {systemTime(2024, 7, 5, 0, 60), false},
        {systemTime(2024, 7, 5, 0, 0, 60), false},
        {systemTime(2024, 7, 5, 0, 0, 0, 1000), false},
        {systemTime(1600, 12, 31), false},
        {systemTime(30828, 1, 1), false},
        {systemTime(2024, 0, 5), false},
        {systemTime(2024, 13, 5), false},
        {systemTime(2024, 7, 0), false},
        {SYSTEMTIME{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidSystemTime(c.st), c.valid) << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay << " "
                                                    << c.st.wHour << ":" << c.st.wMinute << ":" << c.st.wSecond;
    // An otherwise valid date fails when wDayOfWeek lies outside 0 to 6.
    SYSTEMTIME dayOfWeek = systemTime(2024, 7, 5);
    dayOfWeek.wDayOfWeek = 7;
    EXPECT_FALSE(IsValidSystemTime(dayOfWeek));
}

TEST(LibGenDateTexts, DateTimeValues)
{
    // A TDateTime counts days from 30 December 1899, with the fraction as the time of day.
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(systemTime(1899, 12, 30)), 0.0);
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(systemTime(2024, 7, 15, 12)), 45488.5);
    // Before day 0 the fraction still counts forward, so -1.25 is day -1 plus six hours: 29
    // December at 06:00.
    EXPECT_DOUBLE_EQ(SystemTimeToDateTime(systemTime(1899, 12, 29, 6)), -1.25);
    SYSTEMTIME st;
    ASSERT_TRUE(DateTimeToSystemTime(-1.25, st));
    // The conversion fills wDayOfWeek; 29 December 1899 was a Friday, which is 5.
    EXPECT_TRUE(sameFields(st, [] {
        SYSTEMTIME s = systemTime(1899, 12, 29, 6);
        s.wDayOfWeek = 5;
        return s;
    }()));
    // A time a hair before midnight rounds to the next day.
    ASSERT_TRUE(DateTimeToSystemTime(45488.9999999999, st));
    EXPECT_EQ(st.wDay, 16);
    EXPECT_EQ(st.wHour, 0);
    // 1e300 days lies beyond any SYSTEMTIME, and the call reports failure.
    EXPECT_FALSE(DateTimeToSystemTime(1e300, st));
}

// Local times take the offset of their own date; a value that is no valid
// time gives 0 rather than whatever the conversion left behind.
TEST(LibGenDateTexts, DateTimeAndFileTimeUnderTwoZones)
{
    const TDateTime julyNoon = SystemTimeToDateTime(systemTime(2024, 7, 15, 12));
    const TDateTime januaryNoon = SystemTimeToDateTime(systemTime(2024, 1, 15, 12));
    struct Case {
        const char* zone;
        TDateTime local;
        FILETIME utc;
    };
    // With the flag true the value is read as local time and turned into UTC: noon in Central
    // Europe is 10:00 UTC in July and 11:00 in January. With false the value is taken as UTC
    // unchanged, so every zone gives noon.
    const Case cases[] = {
        {zt::test::kZoneUtc, julyNoon, fileTime(2024, 7, 15, 12)},
        {zt::test::kZoneUtc, januaryNoon, fileTime(2024, 1, 15, 12)},
        {zt::test::kZoneCentralEurope, julyNoon, fileTime(2024, 7, 15, 10)},
        {zt::test::kZoneCentralEurope, januaryNoon, fileTime(2024, 1, 15, 11)},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(DateTimeToFileTime(c.local, true), c.utc) << c.zone;
        EXPECT_DOUBLE_EQ(FileTimeToDateTime(uint32_t(c.utc), uint32_t(c.utc >> 32), true), c.local) << c.zone;
        EXPECT_EQ(DateTimeToFileTime(c.local, false), fileTime(2024, c.local == julyNoon ? 7 : 1, 15, 12)) << c.zone;
    }
    // A date before 1601 and a huge value both give a FILETIME of 0. An all-ones FILETIME gives
    // 0.0.
    EXPECT_EQ(DateTimeToFileTime(SystemTimeToDateTime(systemTime(1600, 6, 1)), false), 0u);
    EXPECT_EQ(DateTimeToFileTime(1e300, false), 0u);
    EXPECT_DOUBLE_EQ(FileTimeToDateTime(0xFFFFFFFFu, 0xFFFFFFFFu, false), 0.0);
}

TEST(LibGenDateTexts, NowAndFileTimeNumbers)
{
    ScopedTimeZone zone(zt::test::kZoneCentralEurope);
    // Turns the Unix millisecond clock into FILETIME's 100-nanosecond units counted from 1601.
    // Sampling the clock before and after brackets the UTC call.
    const uint64_t before = uint64_t(QDateTime::currentMSecsSinceEpoch() + 11644473600000LL) * 10000;
    const uint64_t utc = NowAsFileTime(true);
    const uint64_t local = NowAsFileTime(false);
    const uint64_t after = uint64_t(QDateTime::currentMSecsSinceEpoch() + 11644473600000LL) * 10000;
    EXPECT_GE(utc, before);
    EXPECT_LE(utc, after);
    // One millisecond is 10000 units, so a multiple of 10000 carries no finer part.
    EXPECT_EQ(utc % 10000, 0u); // to the millisecond
    // Adding half an hour (18000000000 units) before dividing by one hour (36000000000) rounds the
    // local-minus-UTC gap to whole hours. This absorbs the time between the two calls. Central
    // Europe gives 1 or 2, depending on the date.
    const int64_t offsetHours = (int64_t(local) - int64_t(utc) + 18000000000LL) / 36000000000LL;
    EXPECT_TRUE(offsetHours == 1 || offsetHours == 2) << offsetHours;

    // One second is 10000000 units, and negative counts scale the same way.
    EXPECT_EQ(SecondsToFileTimeUnits(3), 30000000);
    EXPECT_EQ(SecondsToFileTimeUnits(-1), -10000000);
    FILETIME time = 0;
    // The low 32-bit half is passed first, then the high half.
    MakeFileTime(time, 0x89ABCDEFu, 0x01234567u);
    EXPECT_EQ(time, 0x0123456789ABCDEFULL);
    EXPECT_EQ(FileTimeToInt64(time), 0x0123456789ABCDEFULL);
}

} // namespace
