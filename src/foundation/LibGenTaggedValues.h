#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Values wrapped in tags, and the repeating-key XOR of request and reply
// bodies, for the exchanges with the web service.
//
// An empty closing tag is made from the opening one by inserting "/" after
// its first character: [X] closes as [/X].

// open + value + close.
QString JoinParts(const QString& value, const QString& open, const QString& close = QString());

// The text between the first opening tag and the next closing tag (both
// matched with case). Raises ExceptionEx "No Match" (Warning, detail
// open + "..." + close) when either tag is missing.
QString ExtractValueStr(const QString& text, const QString& open, const QString& close = QString());

// data[i] ^= key[(offset + i) mod key length]; the same call twice restores
// the data. An empty key changes nothing.
void XorWithKey(QByteArray& data, const QByteArray& key, int32_t offset);
