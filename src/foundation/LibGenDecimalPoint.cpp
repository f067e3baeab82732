/*
 * Moves a number's decimal separator n places left or right within its text, as a division or
 * multiplication by a power of ten, and writes the separator as sep.
 */
#include "foundation/LibGenDecimalPoint.h"

#include <algorithm>

namespace {

// 0-based index of the text's decimal separator, or -1.
qsizetype separatorIndex(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // A dot is preferred; a comma counts only when the text has no dot.
    return dot >= 0 ? dot : text.indexOf(QLatin1Char(','));
}

QString replaceSeparator(const QString& text, qsizetype index, QChar sep)
{
    QString result = text;
    result.replace(index >= 0 ? text[index] : QLatin1Char(','), sep);
    return result;
}

} // namespace

QString ShiftDecimalPointLeft(const QString& text, int32_t n, QChar sep)
{
    qsizetype p = separatorIndex(text);
    if (n <= 0)
        return replaceSeparator(text, p, sep);

    QString result = text;
    if (p < 0) {
        result += sep;
        p = result.size() - 1;
    }
    // Enough zeros in front for n digits and one before the point; they go
    // after a sign, so "-5" gives "-0.005" and not "0.0-5".
    const qsizetype signLength =
        !result.isEmpty() && (result.front() == QLatin1Char('-') || result.front() == QLatin1Char('+')) ? 1 : 0;
    const qsizetype digitsBefore = p - signLength;
    // 123.45 with n 2 needs no zeros and gives 1.2345; -5 with n 3 first becomes -0005. and then
    // -0.005.
    if (n >= digitsBefore) {
        const qsizetype zeros = n - digitsBefore + 1;
        result.insert(signLength, QString(zeros, QLatin1Char('0')));
        p += zeros;
    }
    for (qsizetype i = p; i > p - n; --i)
        result[i] = result[i - 1];
    result[p - n] = sep;
    return result;
}

QString ShiftDecimalPointRight(const QString& text, int32_t n, QChar sep)
{
    const qsizetype p = separatorIndex(text);
    if (p < 0)
        return text + QString(std::max(n, 0), QLatin1Char('0'));
    if (n <= 0)
        return text[p] == sep ? text : replaceSeparator(text, p, sep);

    QString result = text;
    // Zeros are added until n digits follow the separator: 1.5 with n 2 becomes 1.50, then 150.,
    // and finally 150 once the trailing separator is chopped.
    const qsizetype missing = p + n + 1 - result.size();
    if (missing > 0)
        result += QString(missing, QLatin1Char('0'));
    for (qsizetype i = p; i < p + n; ++i)
        result[i] = result[i + 1];
    result[p + n] = sep;
    if (result.endsWith(sep))
        result.chop(1);
    return result;
}
