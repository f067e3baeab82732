/*
 * Turns byte strings read from the system into text: the whole buffer is decoded as UTF-8 and, if
 * any sequence in it is invalid, decoded again in full as Windows-1252; SystemValueText then trims
 * blanks and control codes at both ends.
 */
#include "sysinfo/SysinfoText.h"

#include "foundation/Cp1252.h"

#include <QStringDecoder>

QString SystemText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? cp1252::toUnicode(bytes) : text;
}

QString TrimBlanksAndControls(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() < 33)
        ++from;
    while (to > from && text[to - 1].unicode() < 33)
        --to;
    return text.mid(from, to - from);
}

QString SystemValueText(const QByteArray& bytes)
{
    return TrimBlanksAndControls(SystemText(bytes));
}
