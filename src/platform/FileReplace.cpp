#include "platform/FileReplace.h"

#include "platform/FdIo.h"
#include "platform/FileNames.h"
#include "platform/UniqueFd.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {


int replaceFileBytes(const QByteArray& target, const void* data, size_t size, mode_t createMode, int finalMode)
{
    // Private until it has its final rights.
    QByteArray temporary;
    UniqueFd file(createTemporaryBeside(target, createMode, temporary));
    if (file.fd < 0)
        return errno;
    int err = finalMode >= 0 && ::fchmod(file.fd, mode_t(finalMode)) != 0 ? errno : 0;
    if (err == 0)
        err = writeAll(file.fd, data, size);
    if (err == 0 && ::fsync(file.fd) != 0)
        err = errno;
    if (::close(std::exchange(file.fd, -1)) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temporary.constData());
        return err;
    }
    syncFolderOf(target);
    return 0;
}

uint32_t replaceFileContents(const QString& path, const void* data, size_t size)
{
    QByteArray target = nameToBytes(path);
    if (target.isEmpty())
        return kErrorPathNotFound;

    bool exists = false;
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return kErrorAccessDenied;
        exists = true;
        struct stat link {};
        if (::lstat(target.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char* resolved = ::realpath(target.constData(), nullptr);
            if (resolved == nullptr)
                return winErrorFromErrno(errno, ErrnoContext::General, path);
            target = resolved;
            std::free(resolved);
        }
    } else if (errno != ENOENT) {
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    }

    // A new file gets the usual rights less the umask; an existing one keeps
    // its own.
    const int err = replaceFileBytes(target, data, size, exists ? 0600 : 0666, exists ? int(st.st_mode & 0777) : -1);
    if (err != 0)
        return winErrorFromErrno(err, err == EEXIST ? ErrnoContext::CreateFile : ErrnoContext::General, path);
    return kErrorSuccess;
}

} // namespace platform
