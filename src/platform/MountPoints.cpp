#include "platform/MountPoints.h"

#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/MountInfo.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

bool isMountRootAt(int dirFd, const QByteArray& name)
{
    struct statx st {};
    if (::statx(dirFd, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &st) != 0)
        return false;
    if (!S_ISDIR(st.stx_mode))
        return false;
    if (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // Kernels before 5.8 do not tell: a device change from the parent does.
    if (name == "/")
        return true;
    struct statx parent {};
    if (::statx(dirFd, (name + "/..").constData(), 0, STATX_INO, &parent) != 0)
        return false;
    return parent.stx_dev_major != st.stx_dev_major || parent.stx_dev_minor != st.stx_dev_minor;
}

bool isMountRoot(const QString& path)
{
    return !path.isEmpty() && isMountRootAt(AT_FDCWD, nameToBytes(path));
}

QByteArray mountRootOf(const QByteArray& folder)
{
    QByteArray current = folder;
    while (current.size() > 1 && !isMountRootAt(AT_FDCWD, current))
        current = folderOfPath(current);
    return current.isEmpty() || current == "." ? QByteArray("/") : current;
}

bool isOnVirtualFileSystem(const QString& path)
{
    if (path.isEmpty())
        return false;
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(nameToBytes(path).constData(), nullptr),
                                                          &std::free);
    if (!real)
        return false;
    std::vector<MountEntry> mounts;
    if (!readMountTable(mounts))
        return false;
    const int index = mountIndexOfPath(mounts, QByteArray(real.get()));
    return index >= 0 && isVirtualFileSystem(mounts[size_t(index)].fsType);
}

} // namespace platform
