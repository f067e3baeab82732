#pragma once

#include "platform/UniqueFd.h"

#include <QByteArray>
#include <QString>

// Reading a whole file that a user or a tool may have replaced with anything:
// a FIFO (opened without waiting for a writer), a device, a folder or a link
// to /dev/zero. Only a regular file is read, and its size is counted on the
// bytes really read, so that a file growing under the reader or lying about
// its size stops at the cap.
namespace platform {

enum class RegularFileRead {
    Read,    // `content` holds the whole file
    Missing, // no entry at the name (or a folder on the way is missing)
    Refused, // not a regular file, unreadable or larger than the cap; `problem` says which
};

RegularFileRead readRegularFile(const QString& path, qsizetype maxBytes, QByteArray& content, QString& problem);

// Opens the file as readRegularFile does, for a reader that takes only some
// of it: on Read, `file` holds the descriptor (-1 otherwise) and `size` the
// file's size at the open. A file larger than `maxBytes` is refused.
RegularFileRead openRegularFile(const QString& path, qint64 maxBytes, UniqueFd& file, qint64& size, QString& problem);

} // namespace platform
