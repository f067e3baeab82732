#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The whole content of a picture file, for the image classes that decode
// from memory. Throws PlatformError when the file cannot be opened or read,
// or is larger than any picture the program decodes (1 GiB).
QByteArray readImageFileBytes(const QString& path);

// The first `maxBytes` bytes of a file (fewer when it is shorter), to tell
// its format. Throws PlatformError when the file cannot be opened or read.
QByteArray readImageFileHead(const QString& path, qsizetype maxBytes);

} // namespace platform
