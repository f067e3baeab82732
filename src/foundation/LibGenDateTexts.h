#pragma once

#include "foundation/LibclassDates.h"
#include "foundation/SystemTime.h"

#include <QString>

#include <cstdint>

// Dates and times as the program writes them, in the user's order of day,
// month and year (0 day/month/year, 1 year/month/day, 2 month/day/year; any
// other order gives empty texts), and conversions between the time forms the
// program meets. Local time is that of the date itself.

// "dd/mm/yy hh:mm:ss" with the date fields in the order's places; every
// number has at least two digits, a four-digit year is written whole.
QString FormatDateTime6(int day, int month, int year, int hour, int minute, int second, int order);
QString SystemTimeText(const SYSTEMTIME& st, int order);

// The local date of the time: as text (the date part of FormatDateTime6) into
// `text` and as packed date into `date`, each when given; the text is also
// the result. A time that is no date gives an empty text and 0.
QString FileTimeText(FILETIME time, QString* text, PackedDate* date, int order);

// "hh:mm:ss", with `withMs` followed by ":" and the milliseconds unpadded;
// with `toLocal` the local time of day. No date.
QString FileTimeToText(FILETIME time, bool withMs, bool toLocal);
QString FileTimeValueToText(uint32_t low, uint32_t high, bool withMs, bool toLocal);

// The pattern of the date formatting ("mm" month, "nn" minutes): time kind 1
// adds " hh", 2 " hh:nn", 3 " hh:nn:ss", 4 " hh:nn:ss:zzz".
QString DateFormatPattern(int order, int timeKind);
// The pattern of a date picker ("MM" month, "mm" minutes): time kind 1 adds
// " HH", 2 " HH:mm".
QString DateFormatPatternMM(int order, int timeKind);

// Reads the dates of media metadata by position: 2021-06-30 (10
// characters), 2021-06-30T14:05:09 (19), ...Z (20), ....123456 (27, the
// microseconds becoming milliseconds); any other length gives all zeros. A
// field that is not a decimal number throws ExceptionEx; callers test the
// result with IsValidSystemTime.
SYSTEMTIME ParseMetaDateTime(const QString& text);

// Every field in range, the day within its month (so no 31 February).
bool IsValidSystemTime(const SYSTEMTIME& st);

// The FILETIME of the value, with `localToUtc` taken as local time; 0 when it
// is no valid time.
uint64_t DateTimeToFileTime(TDateTime value, bool localToUtc);
// The value of the time, with `utcToLocal` as local time; 0 when it is no
// valid time.
TDateTime FileTimeToDateTime(uint32_t low, uint32_t high, bool utcToLocal);

// Now, to the millisecond: UTC with `utc`, else local time.
uint64_t NowAsFileTime(bool utc);

// A duration in FILETIME units.
int64_t SecondsToFileTimeUnits(int64_t seconds);
uint64_t FileTimeToInt64(FILETIME time);
void MakeFileTime(FILETIME& time, uint32_t low, uint32_t high);
