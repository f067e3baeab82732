/*
 * Asks statvfs for a mounted file system's block size and counts, retrying when a signal
 * interrupts the call, and reports failure as a Windows code.
 */
#include "platform/VolumeSpace.h"

#include "platform/FileNames.h"
#include "platform/SystemFiles.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {

uint32_t readVolumeSpace(const QString& mountPoint, VolumeSpace& space)
{
    space = {};
    const QString path = systemFilePath(mountPoint);
    struct statvfs figures {};
    int result;
    do
        result = ::statvfs(nameToBytes(path).constData(), &figures);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    // The counts are in units of f_frsize; when that is 0, f_bsize is used instead.
    space.fragmentSize = figures.f_frsize ? figures.f_frsize : figures.f_bsize;
    space.totalBlocks = figures.f_blocks;
    space.freeBlocks = figures.f_bfree;
    return kErrorSuccess;
}

} // namespace platform
