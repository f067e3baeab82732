/*
 * Converts between FILETIME counts, calendar fields and the day-based TDateTime. All of them go
 * through two integer routines that map a proleptic Gregorian date to days since 1970-01-01 and
 * back. Each public conversion first moves its own epoch (1601-01-01 or 1899-12-30) onto those day
 * counts, using constants computed once at start-up, and then splits or joins the time of day in
 * milliseconds. UTC/local shifts go through Unix seconds: the offset comes from a
 * platform::LocalOffsetCache or from platform::utcFromLocal, and shiftBySeconds refuses any result
 * outside the signed 64-bit FILETIME range.
 */
#include "foundation/SystemTime.h"

#include "platform/LocalTime.h"

#include <cmath>

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int month, int day)
{
    // January and February count as months 11 and 12 of the previous year, so a leap day falls at
    // the end of the shifted year.
    year -= month <= 2 ? 1 : 0;
    // Floors the division for negative years, so each 400-year era starts on a multiple of 400.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m of a year that starts in March (m = 0
    // for March).
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 Gregorian years. Trace for 1970-01-01: year 1969, era 4,
    // yearOfEra 369, dayOfYear 306, dayOfEra 135080. Then 4 * 146097 + 135080 = 719468, and
    // subtracting 719468 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Removes the leap days at 4-, 100- and 400-year boundaries before dividing by 365, which
    // gives the March-based year within the era.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Computed once at static initialisation and used as the epoch offsets of FILETIME and TDateTime.
const int64_t kDaysOf1601 = daysFromCivil(1601, 1, 1);
const int64_t kDaysOf1899 = daysFromCivil(1899, 12, 30);
constexpr int64_t kMsPerDay = 86400000;

// The FILETIME range is that of a signed 64-bit count.
constexpr FILETIME kFileTimeLimit = 0x8000000000000000ULL;

bool shiftBySeconds(FILETIME time, int64_t seconds, FILETIME& result)
{
    const int64_t units = seconds * int64_t(kFileTimeUnitsPerSecond);
    if (time >= kFileTimeLimit)
        return false;
    const int64_t shifted = int64_t(time) + units; // both far below 2^63: no overflow
    if (shifted < 0 || FILETIME(shifted) >= kFileTimeLimit)
        return false;
    result = FILETIME(shifted);
    return true;
}

int64_t unixSecondsOf(FILETIME time)
{
    // time is unsigned, so the division drops sub-second units; times before 1970 give negative
    // seconds.
    return int64_t(time / kFileTimeUnitsPerSecond) - int64_t(kFileTimeOf1970 / kFileTimeUnitsPerSecond);
}

} // namespace

bool IsLeapYear(int year)
{
    // 1900 is not a leap year (divisible by 100 but not by 400); 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& time)
{
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1
        || st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59
        || st.wMilliseconds > 999)
        return false;
    const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) - kDaysOf1601;
    // The 16-bit fields are promoted to int before multiplying, so they do not overflow.
    const int64_t seconds = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    // Example: 1601-01-01 00:00:01.500 gives 1 * 10,000,000 + 500 * 10,000 = 15,000,000 units.
    time = FILETIME(seconds) * kFileTimeUnitsPerSecond + FILETIME(st.wMilliseconds) * 10000;
    return true;
}

bool FileTimeToSystemTime(FILETIME time, SYSTEMTIME& st)
{
    if (time >= kFileTimeLimit)
        return false;
    const int64_t days = int64_t(time / kFileTimeUnitsPerDay);
    const int64_t withinDay = int64_t(time % kFileTimeUnitsPerDay);
    int64_t year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days + kDaysOf1601, year, month, day);
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    // Day 0 maps to 1, Monday, in the 0-Sunday numbering.
    st.wDayOfWeek = uint16_t((days + 1) % 7); // 1601-01-01 was a Monday
    const int64_t ms = withinDay / 10000;
    st.wHour = uint16_t(ms / 3600000);
    st.wMinute = uint16_t(ms / 60000 % 60);
    st.wSecond = uint16_t(ms / 1000 % 60);
    st.wMilliseconds = uint16_t(ms % 1000);
    return true;
}

bool DateTimeToSystemTime(TDateTime value, SYSTEMTIME& st)
{
    // 0001-01-01 and 9999-12-31, inclusive.
    if (!(value > -693594.0 && value < 2958466.0))
        return false;
    int64_t days = int64_t(value);
    // fabs makes the fraction count forward from midnight for negative values too. For -1.25, days
    // is -1 and ms is 21,600,000, which is 06:00 on 1899-12-29.
    int64_t ms = std::llround(std::fabs(value - double(days)) * double(kMsPerDay));
    // A fraction that rounds to a whole day (for example 0.9999999999) becomes 00:00 of the next
    // day.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++days;
    }
    int64_t year = 0;
    int month = 0;
    int day = 0;
    const int64_t civilDays = days + kDaysOf1899;
    civilFromDays(civilDays, year, month, day);
    // Rounding can carry the last moment of 9999-12-31 into year 10000, which is refused here.
    if (year < 1 || year > 9999)
        return false;
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    // Adding 7 before the second modulo keeps negative day counts in 0..6; the +4 makes day 0 a
    // Thursday.
    st.wDayOfWeek = uint16_t(((civilDays + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday
    st.wHour = uint16_t(ms / 3600000);
    st.wMinute = uint16_t(ms / 60000 % 60);
    st.wSecond = uint16_t(ms / 1000 % 60);
    st.wMilliseconds = uint16_t(ms % 1000);
    return true;
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& st)
{
    const double days = double(daysFromCivil(st.wYear, st.wMonth, st.wDay) - kDaysOf1899);
    const double time =
        double(st.wHour * 3600000 + st.wMinute * 60000 + st.wSecond * 1000 + st.wMilliseconds) / double(kMsPerDay);
    // The mirror of the split above: a day before the epoch has its time of day subtracted, so
    // 1899-12-29 06:00 gives -1.25.
    return days >= 0 ? days + time : days - time;
}

bool FileTimeToLocalFileTime(FILETIME utc, FILETIME& local)
{
    // A cache of its own asks the C library.
    platform::LocalOffsetCache offsets;
    return FileTimeToLocalFileTime(utc, local, offsets);
}

bool FileTimeToLocalFileTime(FILETIME utc, FILETIME& local, platform::LocalOffsetCache& offsets)
{
    if (utc >= kFileTimeLimit)
        return false;
    // The offset in seconds is looked up for the UTC instant and added to it.
    return shiftBySeconds(utc, offsets.offsetAt(unixSecondsOf(utc)), local);
}

bool LocalFileTimeToFileTime(FILETIME local, FILETIME& utc)
{
    if (local >= kFileTimeLimit)
        return false;
    const int64_t localSeconds = unixSecondsOf(local);
    // The shift is the UTC result minus the local seconds: for an offset of +3600 s, utcFromLocal
    // gives localSeconds - 3600, so the time moves back one hour.
    return shiftBySeconds(local, platform::utcFromLocal(localSeconds) - localSeconds, utc);
}
