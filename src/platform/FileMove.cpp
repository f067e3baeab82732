#include "platform/FileMove.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// A missing source gives 2 (or 3 when its folder is gone too); with the
// source there, ENOENT means the target's folder is missing.
uint32_t moveError(int err, const QByteArray& from, const QString& source, const QString& target)
{
    struct stat st {};
    const bool sourceMissing = err == ENOENT && ::lstat(from.constData(), &st) != 0;
    return winErrorFromErrno(err, ErrnoContext::MoveOrRename, sourceMissing ? source : target);
}

// Some file systems (vfat, some FUSE ones) do not know RENAME_NOREPLACE; a
// hard link then gives the same all-or-nothing test for files.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode) && ::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()) == 0 ? 0 : errno;
    if (errno == EEXIST)
        return EEXIST;
    // No atomic test is left on this file system: test, then rename.
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

int copyContents(int from, int to)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (n == 0)
            return 0;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;
        break;
    }
    // The kernel refused to copy between these file systems: plain reads.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

int moveFileAcrossFileSystems(const QByteArray& from, const QByteArray& to, const struct stat& st)
{
    Fd source(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (source.fd < 0)
        return errno;
    const QByteArray temporary = folderOf(to) + "/.zentrovo-move-"
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".partial";
    Fd target(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (target.fd < 0)
        return errno;
    int err = copyContents(source.fd, target.fd);
    if (err == 0 && ::fchmod(target.fd, st.st_mode & 07777) != 0)
        err = errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (err == 0 && ::futimens(target.fd, times) != 0)
        err = errno;
    if (err == 0 && ::fsync(target.fd) != 0)
        err = errno;
    if (err == 0)
        err = renameNoReplace(temporary, to);
    if (err != 0) {
        ::unlink(temporary.constData());
        return err;
    }
    return ::unlink(from.constData()) == 0 ? 0 : errno;
}

int moveLinkAcrossFileSystems(const QByteArray& from, const QByteArray& to)
{
    char buffer[4096];
    const ssize_t n = ::readlink(from.constData(), buffer, sizeof buffer - 1);
    if (n < 0)
        return errno;
    buffer[n] = '\0';
    if (::symlink(buffer, to.constData()) != 0)
        return errno;
    return ::unlink(from.constData()) == 0 ? 0 : errno;
}

} // namespace

uint32_t moveNoReplace(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return kErrorInvalidParameter;
    if (source == target)
        return kErrorSuccess;
    const QByteArray from = nameToBytes(source);
    const QByteArray to = nameToBytes(target);

    int err = renameNoReplace(from, to);
    if (err == 0)
        return kErrorSuccess;
    if (err != EXDEV)
        return moveError(err, from, source, target);

    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return moveError(errno, from, source, target);
    if (S_ISREG(st.st_mode))
        err = moveFileAcrossFileSystems(from, to, st);
    else if (S_ISLNK(st.st_mode))
        err = moveLinkAcrossFileSystems(from, to);
    else
        return kErrorNotSameDevice;
    return err == 0 ? kErrorSuccess : moveError(err, from, source, target);
}

} // namespace platform
