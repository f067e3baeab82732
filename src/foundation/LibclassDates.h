#pragma once

#include "foundation/SystemTime.h"

#include <QString>

#include <cstdint>

// Packed dates, seconds since 1970 and their texts. Every text here is UTC.
//
// Date order, used by every date text: 0 day/month/year, 1 year/month/day,
// 2 month/day/year; any other order gives an empty text.

// Day in bits 0-4, month in bits 5-8, year - 1970 in bits 9-15.
using PackedDate = uint16_t;

// (year - 1970) * 512 + month * 32 + day. A date that does not exist or lies
// outside 1970..2097 packs as 0, "no date", so that it can never pass for
// another date.
PackedDate PackDate(int year, int month, int day);
void PackDateTo(PackedDate* word, int year, int month, int day);

// Days from the second date to the first (first minus second); 0 when either
// is not a date.
int32_t DaysBetweenPackedDates(const PackedDate* first, const PackedDate* second);

// The date text of the fields as they are stored (0 gives 00/00/1970 in
// order 0).
QString FormatPackedDate(PackedDate date, int order);
QString PackedDateText(const PackedDate* date, int order);

// The date text, followed with `withTime` by " hh:mm:ss".
QString UnixTimeText(const uint32_t* seconds, int order, bool withTime);
// Hour, minute and second, at least two digits each, joined by `separator`.
QString UnixTimeOfDayText(const uint32_t* seconds, const QString& separator);

// Seconds since 1970: 0 for a time before 1970 or a calendar time that does
// not exist; a time past 2106 keeps only the low 32 bits.
uint32_t SystemTimeToUnix(const SYSTEMTIME& st);
uint32_t FileTimeToUnix(const FILETIME* time);
void FileTimePartsToUnix(uint32_t* result, uint32_t low, uint32_t high);
