#pragma once

#include "platform/FileFacts.h"

#include <cstdint>

// The calendar record and the time conversions the program's dates are built
// on: FILETIME (100-ns units since 1601-01-01 UTC) to and from a calendar
// date, and between UTC and local time. Local time uses the offset in force
// on the date itself, daylight saving included.

using FILETIME = platform::FileTime;

namespace platform {
class LocalOffsetCache;
}

struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0; // 0 Sunday .. 6 Saturday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

constexpr FILETIME kFileTimeUnitsPerSecond = 10000000ULL;
constexpr FILETIME kFileTimeUnitsPerDay = 864000000000ULL;
// 1970-01-01 00:00:00 UTC.
constexpr FILETIME kFileTimeOf1970 = 116444736000000000ULL;

bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// False, leaving `time` unchanged, unless the year lies in 1601..30827, the
// month in 1..12, the day within its month, the hour below 24, minute and
// second below 60 and the milliseconds below 1000; the day of week is not
// looked at.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& time);
// False, leaving `st` unchanged, for a time of 2^63 units or more.
bool FileTimeToSystemTime(FILETIME time, SYSTEMTIME& st);

// The platform's date-time value: days since 1899-12-30, the fraction the
// time of day (for a day before that date the fraction is still counted
// forward from the day's midnight: -1.25 is 1899-12-29 06:00).
using TDateTime = double;

// False, leaving `st` unchanged, for a value outside the years 1..9999 (or
// not a number); milliseconds are rounded.
bool DateTimeToSystemTime(TDateTime value, SYSTEMTIME& st);
// The value of the calendar fields (the day of week is not looked at).
TDateTime SystemTimeToDateTime(const SYSTEMTIME& st);

// False when the result would fall outside the FILETIME range.
bool FileTimeToLocalFileTime(FILETIME utc, FILETIME& local);
// The same, the offset answered by `offsets` (platform/LocalTime.h): for the
// many conversions of one walk.
bool FileTimeToLocalFileTime(FILETIME utc, FILETIME& local, platform::LocalOffsetCache& offsets);
bool LocalFileTimeToFileTime(FILETIME local, FILETIME& utc);
