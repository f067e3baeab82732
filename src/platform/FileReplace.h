#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include <QByteArray>

namespace platform {

// Gives the file at `path` new contents in one step: the bytes go to a
// temporary file in the same folder, are synced, and that file is renamed
// over the old one. A failure at any point leaves the old file whole, and a
// crash leaves the old contents or the new ones, never a mix. An existing
// file keeps its permission bits; through a symbolic link, the file it names
// is replaced and the link stays. A folder or a device is refused (5).
// Answers 0 or a Windows error code.
uint32_t replaceFileContents(const QString& path, const void* data, size_t size);

// The step both share, on a byte path with no link resolved: the temporary
// file is created with `createMode`, given `finalMode` when that is not -1,
// written, synced and renamed over `target`. Answers 0 or an errno.
int replaceFileBytes(const QByteArray& target, const void* data, size_t size, mode_t createMode, int finalMode);

} // namespace platform
