#pragma once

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

} // namespace platform
