/*
 * Converts between packed 16-bit dates, Unix seconds and the platform's SYSTEMTIME and FILETIME
 * values, and formats them as day, month and year texts in one of three orders. Packed dates are
 * split with shifts and masks, and are turned into file time when two of them are compared. Unix
 * seconds become file time by scaling and adding the 1970 offset, then become calendar fields in
 * UTC. The reverse path subtracts that offset and divides.
 */
#include "foundation/LibclassDates.h"

namespace {

constexpr int kFirstPackedYear = 1970;
// The year offset has seven bits, 0..127, so the last year that packs is 2097.
constexpr int kLastPackedYear = 1970 + 127;

QString orderedDate(int day, int month, int year, int order)
{
    switch (order) {
    case 0:
        return QString::asprintf("%.2d/%.2d/%.4d", day, month, year);
    case 1:
        return QString::asprintf("%.4d/%.2d/%.2d", year, month, day);
    case 2:
        return QString::asprintf("%.2d/%.2d/%.4d", month, day, year);
    default:
        return QString();
    }
}

SYSTEMTIME utcOfUnix(uint32_t seconds)
{
    SYSTEMTIME st;
    // The conversion's result is not checked, so a failure leaves st as the call left it.
    FileTimeToSystemTime(FILETIME(seconds) * kFileTimeUnitsPerSecond + kFileTimeOf1970, st);
    return st;
}

} // namespace

PackedDate PackDate(int year, int month, int day)
{
    if (year < kFirstPackedYear || year > kLastPackedYear || day < 1 || day > DaysInMonth(year, month))
        return 0;
    // For example, 2024-03-15 packs as 54 * 512 + 3 * 32 + 15 = 27759.
    return PackedDate((year - kFirstPackedYear) * 512 + month * 32 + day);
}

void PackDateTo(PackedDate* word, int year, int month, int day)
{
    *word = PackDate(year, month, day);
}

int32_t DaysBetweenPackedDates(const PackedDate* first, const PackedDate* second)
{
    FILETIME times[2] = {0, 0};
    const PackedDate dates[2] = {*first, *second};
    for (int i = 0; i < 2; ++i) {
        SYSTEMTIME st;
        st.wDay = dates[i] & 31;
        // The mask keeps the four month bits (5-8), and the shift by 9 leaves the seven year bits.
        st.wMonth = (dates[i] >> 5) & 15;
        st.wYear = uint16_t(kFirstPackedYear + (dates[i] >> 9));
        // Either date failing to convert, a packed 0 included, makes the whole result 0 rather
        // than a partial difference.
        if (!SystemTimeToFileTime(st, times[i]))
            return 0;
    }
    // The difference is in file-time units, and the division truncates toward zero to whole days.
    return int32_t((int64_t(times[0]) - int64_t(times[1])) / int64_t(kFileTimeUnitsPerDay));
}

QString FormatPackedDate(PackedDate date, int order)
{
    // The fields are read back without validation, so a packed 0 gives day 0 and month 0 of 1970.
    return orderedDate(date & 31, (date >> 5) & 15, kFirstPackedYear + (date >> 9), order);
}

QString PackedDateText(const PackedDate* date, int order)
{
    return FormatPackedDate(*date, order);
}

QString UnixTimeText(const uint32_t* seconds, int order, bool withTime)
{
    const SYSTEMTIME st = utcOfUnix(*seconds);
    QString text = orderedDate(st.wDay, st.wMonth, st.wYear, order);
    if (withTime)
        text += QString::asprintf(" %.2d:%.2d:%.2d", st.wHour, st.wMinute, st.wSecond);
    return text;
}

QString UnixTimeOfDayText(const uint32_t* seconds, const QString& separator)
{
    const SYSTEMTIME st = utcOfUnix(*seconds);
    const auto twoDigits = [](int value) { return QString::number(value).rightJustified(2, u'0'); };
    return twoDigits(st.wHour) + separator + twoDigits(st.wMinute) + separator + twoDigits(st.wSecond);
}

uint32_t SystemTimeToUnix(const SYSTEMTIME& st)
{
    FILETIME time = 0;
    if (!SystemTimeToFileTime(st, time))
        return 0;
    return FileTimeToUnix(&time);
}

uint32_t FileTimeToUnix(const FILETIME* time)
{
    // Anything earlier than 1970 would underflow the unsigned subtraction below, so it maps to 0.
    if (*time < kFileTimeOf1970)
        return 0;
    return uint32_t((*time - kFileTimeOf1970) / kFileTimeUnitsPerSecond);
}

void FileTimePartsToUnix(uint32_t* result, uint32_t low, uint32_t high)
{
    // The two 32-bit halves are rejoined, high word shifted up, before the shared conversion.
    const FILETIME time = (FILETIME(high) << 32) | low;
    *result = FileTimeToUnix(&time);
}
