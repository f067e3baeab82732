#pragma once

#include <QByteArray>
#include <QString>

// Mount points play the part of drive roots.
namespace platform {

// True when the entry `name` of the open folder `dirFd` (AT_FDCWD for a whole
// path) is the root of a mounted file system. A link is never one.
bool isMountRootAt(int dirFd, const QByteArray& name);
bool isMountRoot(const QString& path);

// The mount root that holds `folder`, a path without links or "." and ".."
// parts (as realpath() gives it).
QByteArray mountRootOf(const QByteArray& folder);

// True when the folder (links followed) lies on one of the kernel's own file
// systems (isVirtualFileSystem of MountInfo.h). A path that cannot be
// resolved, or a mount table that cannot be read, gives false.
bool isOnVirtualFileSystem(const QString& path);

} // namespace platform
