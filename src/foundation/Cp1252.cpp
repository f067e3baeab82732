/*
 * Converts between Windows-1252 bytes and UTF-16 text. Bytes outside 0x80..0x9F map to the code
 * point of the same number, and bytes inside it go through a 32-entry table indexed by byte -
 * 0x80; encoding searches that table the other way.
 */
#include "foundation/Cp1252.h"

#include <array>
#include <cstdint>

namespace cp1252 {

namespace {

// 0x80..0x9F; every other byte is the Latin-1 character of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char toByte(char16_t unit)
{
    // These two ranges are their own code points, so no lookup is needed.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    // A linear search over 32 entries: a unit equal to kHighControls[3] gives byte 0x83.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit)
            return char(0x80 + i);
    }
    // Any unit in neither range nor the table, such as 0x0100, becomes '?'.
    return '?';
}

} // namespace

QChar toUnicode(uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? QChar(kHighControls[byte - 0x80]) : QChar(char16_t(byte));
}

QString toUnicode(QByteArrayView bytes)
{
    // One byte always gives exactly one UTF-16 unit, so the size is known up front and every slot
    // is written below.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = toUnicode(uint8_t(bytes[i]));
    return text;
}

QByteArray fromUnicode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one "?", not two.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // After a surrogate pair, text[i] is the low surrogate, which toByte turns into '?'.
        bytes.append(toByte(text[i].unicode()));
    }
    return bytes;
}

} // namespace cp1252
