/*
 * Turns millisecond counts into duration texts through a narrow printf-like format, and rounds
 * counts to whole seconds or minutes. FormatDuration and FormatDurationMinSec split the count into
 * fields, rounding first with RoundMilliseconds when milliseconds are not shown. They then hand
 * the fields to formatOrWarn, which runs formatChecked and, when format and values do not fit,
 * logs a warning and answers an empty text.
 */
#include "foundation/LibGenDurations.h"

#include "foundation/Logs.h"

#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// printf's "%d" and "%.Nd" (at least N digits, sign in front) and "%%", and
// nothing else: translated formats come from outside the program, and a stray
// specifier must not read values that were never passed.
std::optional<QString> formatChecked(const QString& format, std::initializer_list<int64_t> values)
{
    // Caps the padding a specifier can ask for, so a damaged format cannot make the text grow
    // without bound.
    constexpr int kMaxPrecision = 20;
    QString out;
    auto value = values.begin();
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (format[i] != QLatin1Char('%')) {
            out += format[i];
            continue;
        }
        if (++i >= n)
            return std::nullopt;
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        int precision = 1;
        if (format[i] == QLatin1Char('.')) {
            precision = 0;
            bool digits = false;
            // Only ASCII digits count, since isDigit also accepts other scripts' digits, whose
            // code minus '0' is not their value.
            while (++i < n && format[i].isDigit() && format[i].unicode() < 128) {
                precision = precision * 10 + (format[i].unicode() - '0');
                digits = true;
                if (precision > kMaxPrecision)
                    return std::nullopt;
            }
            if (!digits)
                return std::nullopt;
        }
        if (i >= n || format[i] != QLatin1Char('d') || value == values.end())
            return std::nullopt;
        const int64_t v = *value++;
        // Unsigned negation keeps the magnitude of INT64_MIN exact. Example: "%.2d" with -5 gives
        // digits "05" and output "-05", with the sign before the padding.
        const uint64_t magnitude = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
        QString digits = QString::number(magnitude);
        if (digits.size() < precision)
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        if (v < 0)
            out += QLatin1Char('-');
        out += digits;
    }
    if (value != values.end())
        return std::nullopt;
    return out;
}

QString formatOrWarn(const QString& format, std::initializer_list<int64_t> values)
{
    if (std::optional<QString> text = formatChecked(format, values))
        return *text;
    ZT_LOG(QStringLiteral("Invalid duration format"), LOG_WARNING, format, -1);
    return QString();
}

// (ms + unit / 2) rounded toward zero to a multiple of unit, without
// overflowing near the ends of the 64-bit range.
int64_t roundTo(int64_t ms, int64_t unit)
{
    // The 128-bit sum cannot overflow, and % truncates toward zero, so subtracting it rounds
    // toward zero. With unit 1000, 1499 gives 1999 and then 1000; -1501 gives -1001 and then
    // -1000.
    const __int128 shifted = __int128(ms) + unit / 2;
    __int128 rounded = shifted - shifted % unit;
    // Only near the top of the range can the result pass the 64-bit maximum; one unit less is then
    // the largest multiple in range.
    if (rounded > std::numeric_limits<int64_t>::max())
        rounded -= unit;
    return int64_t(rounded);
}

} // namespace

int64_t RoundMilliseconds(int64_t ms, int32_t kind)
{
    switch (kind) {
    case 1:
        return roundTo(ms, 1000);
    case 2:
        return roundTo(ms, 60000);
    default:
        return 0;
    }
}

QString FormatDuration(int64_t ms, const QString& format, bool withMs)
{
    // Rounding first lets the carry reach higher fields: 3723600 ms becomes 3724000, shown as
    // "1:02:04" with "%.1d:%.2d:%.2d".
    if (!withMs)
        ms = RoundMilliseconds(ms, 1);
    const int64_t hours = ms / 3600000;
    int64_t rest = ms % 3600000;
    const int64_t minutes = rest / 60000;
    rest %= 60000;
    const int64_t seconds = rest / 1000;
    const int64_t milliseconds = rest % 1000;
    return withMs ? formatOrWarn(format, {hours, minutes, seconds, milliseconds})
                  : formatOrWarn(format, {hours, minutes, seconds});
}

QString FormatDurationMinSec(int64_t ms, const QString& format, bool withMs)
{
    if (!withMs)
        ms = RoundMilliseconds(ms, 1);
    // The remainder drops whole hours: 3725000 ms gives 2 minutes and 5 seconds.
    int64_t rest = ms % 3600000;
    const int64_t minutes = rest / 60000;
    rest %= 60000;
    const int64_t seconds = rest / 1000;
    const int64_t milliseconds = rest % 1000;
    return withMs ? formatOrWarn(format, {minutes, seconds, milliseconds}) : formatOrWarn(format, {minutes, seconds});
}
