#pragma once

// Reads back what the logger and the scrambler write, as a support tool
// would: the program itself never does.

#include "foundation/CharCrypt.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace logtest {

// Undoes the XOR pass of an encoded text and drops its header: what is left
// is the text after the swap pass.
inline QString unXor(const QString& encoded)
{
    if (encoded.size() < 2)
        return {};
    const uint16_t hiddenKey = encoded[1].unicode();
    const qsizetype n = uint16_t(encoded[0].unicode() ^ hiddenKey);
    if (n != encoded.size() - 2)
        return {};
    const uint16_t key = hiddenKey ^ CharCrypt::kKeyMask16;
    QString text = encoded.mid(2);
    qsizetype index = ((key & 255) + n) % 255;
    for (qsizetype i = 0; i < n; ++i) {
        if (index > 254)
            index = 0;
        text[i] = QChar(char16_t(text[i].unicode() ^ ((CharCrypt::kScrambleTable[size_t(index)] + n) & 0xFFFF)));
        ++index;
    }
    return text;
}

// The text CharCrypt::Encode was given.
inline QString unscramble(const QString& encoded)
{
    QString text = unXor(encoded);
    for (qsizetype j = 0; j < text.size() / 2; j += 2)
        std::swap(text[j], text[text.size() - 1 - j]);
    return text;
}

inline QString unitsOf(const QByteArray& bytes)
{
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// Everything after the byte-order mark; nullopt without the mark.
inline std::optional<QString> logText(const QByteArray& file)
{
    if (!file.startsWith("\xFF\xFE") || file.size() % 2 != 0)
        return std::nullopt;
    return unitsOf(file.mid(2));
}

// The record texts of a scrambled log, each with the line break the logger
// adds; nullopt when the file is not a well-formed scrambled log.
inline std::optional<QStringList> scrambledRecords(const QByteArray& file)
{
    const std::optional<QString> text = logText(file);
    if (!text)
        return std::nullopt;
    const QString start = QString(QList<QChar>{QChar(0x1A8D), QChar(0xDC6D), QChar(0x8897)}.constData(), 3);
    const QString end = QString(QList<QChar>{QChar(0x8897), QChar(0xDC6D), QChar(0x1A8D)}.constData(), 3);
    QStringList records;
    qsizetype at = 0;
    while (at < text->size()) {
        if (text->mid(at, 3) != start || at + 5 > text->size())
            return std::nullopt;
        const qsizetype n = uint16_t((*text)[at + 3].unicode() ^ (*text)[at + 4].unicode());
        const qsizetype endAt = at + 5 + n;
        if (text->mid(endAt, 3) != end)
            return std::nullopt;
        records.append(unscramble(text->mid(at + 3, n + 2)));
        at = endAt + 3;
    }
    return records;
}

// The level name and id of a record's first line; id -1 when it has none.
inline std::pair<QString, int> levelAndId(const QString& record)
{
    static const QRegularExpression head(
        QStringLiteral(R"(^\[([A-Za-z?]+)\]  Id:(\d+) \(\d\d:\d\d:\d\d\.\d\d\d \+\d+s\))"));
    const QRegularExpressionMatch match = head.match(record);
    return match.hasMatch() ? std::pair{match.captured(1), match.captured(2).toInt()} : std::pair{QString(), -1};
}

// What follows "Desc: " up to the end of that line.
inline QString descOf(const QString& record)
{
    const qsizetype at = record.indexOf(QStringLiteral("\r\nDesc: "));
    if (at < 0)
        return {};
    const qsizetype from = at + 8;
    return record.mid(from, record.indexOf(QStringLiteral("\r\n"), from) - from);
}

} // namespace logtest
