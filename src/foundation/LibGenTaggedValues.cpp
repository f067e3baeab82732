/*
 * Builds and reads values wrapped in tags, and applies a repeating-key XOR to byte buffers.
 * JoinParts and ExtractValueStr share closingTag, so a value joined with an empty closing tag is
 * read back with the same default.
 */
#include "foundation/LibGenTaggedValues.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

namespace {

QString closingTag(const QString& open, const QString& close)
{
    // For open "<a>" this gives "</a>"; an empty open gives "/".
    return close.isEmpty() ? open.left(1) + QLatin1Char('/') + open.mid(1) : close;
}

} // namespace

QString JoinParts(const QString& value, const QString& open, const QString& close)
{
    return open + value + closingTag(open, close);
}

QString ExtractValueStr(const QString& text, const QString& open, const QString& close)
{
    const QString closing = closingTag(open, close);
    // An empty opening tag, or either tag missing, leaves end at -1, so the call raises; the
    // closing tag is searched for only after the opening one.
    const qsizetype at = open.isEmpty() ? -1 : text.indexOf(open);
    const qsizetype from = at < 0 ? -1 : at + open.size();
    const qsizetype end = from < 0 ? -1 : text.indexOf(closing, from);
    if (end < 0)
        throw ExceptionEx(QStringLiteral("LibGen"), __LINE__, QStringLiteral("ExtractValueStr"),
                          QStringLiteral("No Match"), LOG_WARNING, open + QStringLiteral("...") + closing, -1);
    return text.mid(from, end - from);
}

void XorWithKey(QByteArray& data, const QByteArray& key, int32_t offset)
{
    const qsizetype length = key.size();
    if (length == 0)
        return;
    // A negative offset counts back from the key's end, as the modulo of the
    // position must be a valid index.
    qsizetype position = ((qsizetype(offset) % length) + length) % length;
    char* bytes = data.data();
    // With offset -1 and a 4-byte key, the first data byte uses key[3], the next key[0].
    for (qsizetype i = 0; i < data.size(); ++i) {
        bytes[i] = char(bytes[i] ^ key[position]);
        if (++position == length)
            position = 0;
    }
}
