/*
 * Writes and reads the program's date and time texts, and converts between FILETIME, SYSTEMTIME
 * and TDateTime. The text functions go through FormatDateTime6 or the zero-padding helper. The
 * converters chain the SystemTime conversions and return 0 or an empty text as soon as one step
 * fails. fieldAt backs ParseMetaDateTime and throws on a field it cannot read.
 */
#include "foundation/LibGenDateTexts.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <chrono>

namespace {

QString twoDigits(int value)
{
    // Pads only 0 to 9: 7 gives 07, while 12 and -3 are written as they are.
    return value <= 9 && value >= 0 ? u'0' + QString::number(value) : QString::number(value);
}

// The field at the 1-based position, read as the platform's integer
// conversion reads it: blanks, an optional sign, then decimal digits only.
int fieldAt(const QString& text, int position, int length)
{
    // Position 6, length 2 of 2021-06-30 is 06, which is read as 6.
    const QString field = text.mid(position - 1, length);
    qsizetype i = 0;
    while (i < field.size() && field[i] == u' ')
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        negative = field[i++] == u'-';
    const qsizetype firstDigit = i;
    int value = 0;
    while (i < field.size() && field[i] >= u'0' && field[i] <= u'9')
        value = value * 10 + (field[i++].unicode() - u'0');
    // No digits, or anything left after them, throws; the message quotes the field and the
    // exception carries the whole text.
    if (i == firstDigit || i != field.size())
        throw ExceptionEx(QStringLiteral("LibGen"), __LINE__, QStringLiteral("ParseMetaDateTime"),
                          QStringLiteral("'%1' is not a valid integer value").arg(field), LOG_WARNING, text, -1);
    return negative ? -value : value;
}

} // namespace

QString FormatDateTime6(int day, int month, int year, int hour, int minute, int second, int order)
{
    // %.2d gives at least two digits: year 2021 stays 2021, and year 5 becomes 05.
    const char* format = "%.2d/%.2d/%.2d %.2d:%.2d:%.2d";
    switch (order) {
    case 0:
        return QString::asprintf(format, day, month, year, hour, minute, second);
    case 1:
        return QString::asprintf(format, year, month, day, hour, minute, second);
    case 2:
        return QString::asprintf(format, month, day, year, hour, minute, second);
    default:
        return QString();
    }
}

QString SystemTimeText(const SYSTEMTIME& st, int order)
{
    return FormatDateTime6(st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute, st.wSecond, order);
}

QString FileTimeText(FILETIME time, QString* text, PackedDate* date, int order)
{
    FILETIME local = 0;
    SYSTEMTIME st;
    const bool known = FileTimeToLocalFileTime(time, local) && FileTimeToSystemTime(local, st);
    // The time fields are zeroed and only the first 10 characters are kept, which is the whole
    // date when the year has four digits.
    const QString dateText = known ? FormatDateTime6(st.wDay, st.wMonth, st.wYear, 0, 0, 0, order).left(10) : QString();
    if (text != nullptr)
        *text = dateText;
    if (date != nullptr)
        *date = known ? PackDate(st.wYear, st.wMonth, st.wDay) : PackedDate(0);
    return dateText;
}

QString FileTimeToText(FILETIME time, bool withMs, bool toLocal)
{
    FILETIME shown = time;
    SYSTEMTIME st;
    if ((toLocal && !FileTimeToLocalFileTime(time, shown)) || !FileTimeToSystemTime(shown, st))
        return QString();
    QString text = twoDigits(st.wHour) + u':' + twoDigits(st.wMinute) + u':' + twoDigits(st.wSecond);
    if (withMs)
        text += u':' + QString::number(st.wMilliseconds);
    return text;
}

QString FileTimeValueToText(uint32_t low, uint32_t high, bool withMs, bool toLocal)
{
    FILETIME time = 0;
    MakeFileTime(time, low, high);
    return FileTimeToText(time, withMs, toLocal);
}

QString DateFormatPattern(int order, int timeKind)
{
    static const char* const kDates[3] = {"dd/mm/yyyy", "yyyy/mm/dd", "mm/dd/yyyy"};
    static const char* const kTimes[5] = {"", " hh", " hh:nn", " hh:nn:ss", " hh:nn:ss:zzz"};
    // An order outside 0 to 2 leaves the date part empty, while a time kind in range is still
    // appended.
    QString pattern = order >= 0 && order <= 2 ? QString::fromLatin1(kDates[order]) : QString();
    if (timeKind >= 1 && timeKind <= 4)
        pattern += QLatin1String(kTimes[timeKind]);
    return pattern;
}

QString DateFormatPatternMM(int order, int timeKind)
{
    static const char* const kDates[3] = {"dd/MM/yyyy", "yyyy/MM/dd", "MM/dd/yyyy"};
    static const char* const kTimes[3] = {"", " HH", " HH:mm"};
    QString pattern = order >= 0 && order <= 2 ? QString::fromLatin1(kDates[order]) : QString();
    if (timeKind >= 1 && timeKind <= 2)
        pattern += QLatin1String(kTimes[timeKind]);
    return pattern;
}

SYSTEMTIME ParseMetaDateTime(const QString& text)
{
    SYSTEMTIME st;
    const qsizetype length = text.size();
    // Only the lengths of the known forms are read; the separators between fields are not checked,
    // and the trailing Z of the 20-character form is ignored.
    if (length != 10 && length != 19 && length != 20 && length != 27)
        return st;
    st.wYear = uint16_t(fieldAt(text, 1, 4));
    st.wMonth = uint16_t(fieldAt(text, 6, 2));
    st.wDay = uint16_t(fieldAt(text, 9, 2));
    if (length != 10) {
        st.wHour = uint16_t(fieldAt(text, 12, 2));
        st.wMinute = uint16_t(fieldAt(text, 15, 2));
        st.wSecond = uint16_t(fieldAt(text, 18, 2));
    }
    if (length == 27)
        st.wMilliseconds = uint16_t(fieldAt(text, 21, 6) / 1000);
    return st;
}

bool IsValidSystemTime(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDayOfWeek <= 6
        && st.wDay >= 1 && st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour <= 23 && st.wMinute <= 59
        && st.wSecond <= 59 && st.wMilliseconds < 1000;
}

uint64_t DateTimeToFileTime(TDateTime value, bool localToUtc)
{
    SYSTEMTIME st;
    FILETIME time = 0;
    if (!DateTimeToSystemTime(value, st) || !SystemTimeToFileTime(st, time))
        return 0;
    // The converted time overwrites the local one in place; a failed conversion gives 0 rather
    // than the unconverted time.
    if (localToUtc && !LocalFileTimeToFileTime(time, time))
        return 0;
    return time;
}

TDateTime FileTimeToDateTime(uint32_t low, uint32_t high, bool utcToLocal)
{
    FILETIME time = 0;
    MakeFileTime(time, low, high);
    SYSTEMTIME st;
    if ((utcToLocal && !FileTimeToLocalFileTime(time, time)) || !FileTimeToSystemTime(time, st))
        return 0;
    return SystemTimeToDateTime(st);
}

uint64_t NowAsFileTime(bool utc)
{
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // FILETIME counts 100-nanosecond units, 10000 to a millisecond; the milliseconds since 1970
    // are added to the FILETIME of 1970.
    const FILETIME now = kFileTimeOf1970 + FILETIME(ms) * 10000;
    FILETIME local = now;
    // If the local conversion fails, the UTC time is returned instead of 0.
    if (!utc && !FileTimeToLocalFileTime(now, local))
        return now;
    return local;
}

int64_t SecondsToFileTimeUnits(int64_t seconds)
{
    return seconds * int64_t(kFileTimeUnitsPerSecond);
}

uint64_t FileTimeToInt64(FILETIME time)
{
    return time;
}

void MakeFileTime(FILETIME& time, uint32_t low, uint32_t high)
{
    // high 1 and low 2 give 0x100000002: high fills the upper 32 bits and low the lower 32.
    time = (FILETIME(high) << 32) | low;
}
