/*
 * Asks statvfs for the file system holding a path, climbing to parent folders while the path is
 * missing.
 */
#include "platform/FreeSpace.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {

uint32_t readFreeBytesAt(const QString& path, uint64_t& freeBytes)
{
    freeBytes = 0;
    QByteArray bytes = nameToBytes(path);
    struct statvfs figures {};
    for (;;) {
        if (::statvfs(bytes.constData(), &figures) == 0)
            break;
        const int err = errno;
        if (err == EINTR)
            continue;
        const qsizetype slash = bytes.lastIndexOf('/');
        if (err != ENOENT || slash < 0 || bytes == "/")
            return winErrorFromErrno(err, ErrnoContext::General, path);
        // ENOENT climbs one level: "/a/b/c" becomes "/a/b", then "/a", then "/". It stops at "/",
        // at a name without a slash, or on any other error.
        bytes = slash == 0 ? QByteArray("/") : bytes.left(slash);
    }
    // `f_bfree` counts fragments of `f_frsize`; when that reads 0, `f_bsize` is used.
    const uint64_t fragment = figures.f_frsize ? figures.f_frsize : figures.f_bsize;
    freeBytes = uint64_t(figures.f_bfree) * fragment;
    return kErrorSuccess;
}

} // namespace platform
