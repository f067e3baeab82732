#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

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

// Reads at most the first `maxBytes` bytes and cuts them at the first NUL:
// attribute files of devices are small texts, and one that is not must never
// run a reader past its buffer. Answers 0, or the Windows error code of the
// failure (`content` is then empty).
uint32_t readSystemFileHead(const QString& path, QByteArray& content, qsizetype maxBytes = 4096);

// True when the file or folder exists (a link counts by what it points to).
bool systemPathExists(const QString& path);

// Where a link of the system tree leads, as a path of that tree ("/sys/dev/
// block/8:1" -> "/sys/devices/.../block/sda/sda1"); every link on the way is
// followed. Empty when it leads nowhere or out of the root.
QString resolveSystemLink(const QString& path);

// The names in a folder, without "." and ".."; empty when it cannot be read.
QStringList listSystemFolder(const QString& path);

} // namespace platform
