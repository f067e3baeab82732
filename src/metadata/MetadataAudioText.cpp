/*
 * Small text helpers for the tag readers: parsing one whole decimal integer with range checks,
 * decoding 8-bit fields, trimming NULs, ASCII-only case mapping, and finding 8-bit and 16-bit zero
 * terminators.
 */
#include "metadata/MetadataAudioText.h"

#include "foundation/TextDecode.h"

#include <QByteArray>

namespace audiotag {

std::optional<int32_t> WholeInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // A text of only blanks, or a lone sign, answers nothing.
    if (i >= text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The bound INT32_MAX + 1 lets "-2147483648" through and stops long digit runs before
        // int64_t could overflow; "+2147483648" passes here but fails the range check below.
        if (value > int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int32_t(value);
}

QString WholeFileText(QByteArrayView bytes)
{
    // A closing NUL turns an open sequence into an error.
    QString text = DecodeFileText(bytes.toByteArray() + '\0', false);
    // When the added NUL comes back as a character it is chopped, so only the field's own text
    // remains.
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

QString WithoutTrailingNuls(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QChar(0))
        --n;
    text.truncate(n);
    return text;
}

QString AsciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

size_t FindZeroByte(const uint8_t* data, size_t from, size_t end)
{
    for (size_t i = from; i < end; ++i)
        if (data[i] == 0)
            return i;
    return end;
}

size_t FindZeroUnit(const uint8_t* data, size_t from, size_t end)
{
    // Example: bytes 41 00 00 42 from 0 hold the pairs 41 00 and 00 42, so no zero unit is found
    // even though bytes 1 and 2 are zero.
    for (size_t i = from; i + 1 < end; i += 2)
        if (data[i] == 0 && data[i + 1] == 0)
            return i;
    return end;
}

} // namespace audiotag
