/*
 * Finds the separators of a locale's short date and time formats, and writes a calendar time
 * through a pattern whose "/" and ":" are swapped for them.
 */
#include "foundation/LibGenDateSeparators.h"

#include <QLocale>

namespace {

// The first character of a Qt format that stands between fields.
QChar firstSeparator(const QString& format, QChar fallback)
{
    // Text between single quotes is literal, not a separator: for HH 'h' mm the quoted h, the
    // letters and the blanks are all passed over, giving the fallback.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || c.isLetter() || c.isSpace())
            continue;
        return c;
    }
    return fallback;
}

QString padded(int value, int width)
{
    // The width is a minimum: zeros fill up to it, and longer numbers are kept whole.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

TDateSeparators DateSeparatorsOf(const QLocale& locale)
{
    TDateSeparators separators;
    separators.Date = firstSeparator(locale.dateFormat(QLocale::ShortFormat), separators.Date);
    separators.Time = firstSeparator(locale.timeFormat(QLocale::ShortFormat), separators.Time);
    return separators;
}

TDateSeparators UserDateSeparators()
{
    return DateSeparatorsOf(QLocale());
}

QString FormatDatePattern(const QString& pattern, const SYSTEMTIME& st, TDateSeparators separators)
{
    const struct {
        const char* token;
        int value;
        int width;
    } fields[] = {{"yyyy", st.wYear, 4},   {"yy", st.wYear % 100, 2}, {"mm", st.wMonth, 2},
                  {"dd", st.wDay, 2},      {"hh", st.wHour, 2},       {"nn", st.wMinute, 2},
                  {"ss", st.wSecond, 2},   {"zzz", st.wMilliseconds, 3}};
    QString text;
    qsizetype i = 0;
    while (i < pattern.size()) {
        bool matched = false;
        // The first matching token in array order wins, so yyyy is tried before yy; matching
        // ignores case, so MM also means month.
        for (const auto& field : fields) {
            const QLatin1String token(field.token);
            if (pattern.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
                text += padded(field.value, field.width);
                i += token.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = pattern[i++];
        // With a dot as date separator, dd/mm/yyyy for 31 May 2024 gives 31.05.2024.
        text += c == u'/' ? separators.Date : c == u':' ? separators.Time : c;
    }
    return text;
}
