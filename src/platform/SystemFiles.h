#pragma once

#include <QByteArray>
#include <QString>

// The system's own small text files (/proc, /sys, /etc). Every one is read
// under $ZENTROVO_SYSROOT when it is set, else under "/", so that tests can
// hand the program a snapshot tree of another machine.
namespace platform {

// The root in force, without a trailing separator ("" for "/").
QString systemRoot();

// The full name of a system file: `path` is absolute, as on the machine
// itself ("/proc/meminfo").
QString systemFilePath(const QString& path);

// Reads the whole file. False when it is missing, unreadable or larger than
// `maxBytes` (most of these files report no size, so the limit is checked
// while reading); `content` is then empty.
bool readSystemFile(const QString& path, QByteArray& content, qsizetype maxBytes = 1 << 20);

} // namespace platform
