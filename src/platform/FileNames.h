#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Linux file names are bytes; the program's text is UTF-16. The conversion is
// UTF-8 with every byte that is not part of valid UTF-8 carried as the lone
// surrogate U+DC00+byte, so a name read from the disk converts back to the
// very same bytes.
namespace platform {

QString nameFromBytes(QByteArrayView bytes);
QByteArray nameToBytes(const QString& name);

// A name for people and exports: escaped bytes are shown as U+FFFD, so the
// text stays valid Unicode.
QString displayName(const QString& name);

// The folder part of a byte path: "." for a bare name, "/" for the root.
QByteArray folderOfPath(const QByteArray& path);

// True when the text holds an escaped byte (a lone U+DC80..U+DCFF).
bool hasEscapedBytes(const QString& name);

} // namespace platform
