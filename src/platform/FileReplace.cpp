#include "platform/FileReplace.h"

#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/UniqueFd.h"
#include "platform/WinErrors.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

int writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= size_t(written);
    }
    return 0;
}

// A fresh name in the target's folder; short, so that a target name near the
// 255-byte limit still leaves room for it.
int createTemporaryBeside(const QByteArray& target, mode_t mode, QByteArray& temporary)
{
    const QByteArray folder = folderOfPath(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = folder + "/.zentrovo-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
            + ".partial";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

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

    // A new file gets the usual rights less the umask; an existing one is
    // kept private until it has its old rights back.
    QByteArray temporary;
    UniqueFd file(createTemporaryBeside(target, exists ? 0600 : 0666, temporary));
    if (file.fd < 0)
        return winErrorFromErrno(errno, ErrnoContext::CreateFile, path);

    int err = exists && ::fchmod(file.fd, st.st_mode & 0777) != 0 ? errno : 0;
    if (err == 0)
        err = writeAll(file.fd, static_cast<const char*>(data), size);
    if (err == 0 && ::fsync(file.fd) != 0)
        err = errno;
    if (::close(std::exchange(file.fd, -1)) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temporary.constData());
        return winErrorFromErrno(err, ErrnoContext::General, path);
    }
    // The rename lasts only once the folder is on disk too.
    UniqueFd folder(::open(folderOfPath(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0)
        ::fsync(folder.fd);
    return kErrorSuccess;
}

} // namespace platform
