#include "platform/FileCopy.h"

#include "platform/FdIo.h"
#include "platform/StagedFile.h"
#include "platform/UniqueFd.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens the source of a copy for reading: a regular file, or a folder or
// anything else refused (EISDIR, EINVAL).
int openRegularSource(const QByteArray& path, bool followLinks, UniqueFd& source, struct stat& st)
{
    source.fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (source.fd < 0)
        return errno;
    if (::fstat(source.fd, &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

} // namespace

namespace {

std::atomic<TRenameNoReplaceCall> gRenameCall{nullptr};

int systemRenameNoReplace(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

// The target is the source's own entry under another spelling (a
// case-insensitive mount): not a second name of the file, which a hard link
// would be.
bool isSameEntry(const QByteArray& from, const QByteArray& to)
{
    struct stat a {};
    struct stat b {};
    return ::lstat(from.constData(), &a) == 0 && ::lstat(to.constData(), &b) == 0 && a.st_dev == b.st_dev
           && a.st_ino == b.st_ino && !S_ISDIR(a.st_mode) && a.st_nlink == 1;
}

int renameWithoutReplacing(const QByteArray& from, const QByteArray& to);

// A case-only change: a plain rename onto the same entry changes nothing,
// so the file moves to a free temporary name first, then to its new name;
// when that fails it goes back.
int renameCaseOnly(const QByteArray& from, const QByteArray& to)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = from + ".zentrovo-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt);
        int err = renameWithoutReplacing(from, temporary);
        if (err == EEXIST)
            continue;
        if (err != 0)
            return err;
        err = renameWithoutReplacing(temporary, to);
        if (err != 0)
            renameWithoutReplacing(temporary, from);
        return err;
    }
    return EEXIST;
}

int renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    const TRenameNoReplaceCall call = gRenameCall.load(std::memory_order_acquire);
    const int first = (call != nullptr ? call : systemRenameNoReplace)(from.constData(), to.constData());
    if (first == 0 || (first != EINVAL && first != ENOSYS))
        return first;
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

} // namespace

void setRenameNoReplaceCall(TRenameNoReplaceCall call)
{
    gRenameCall.store(call, std::memory_order_release);
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    const int err = renameWithoutReplacing(from, to);
    if (err == EEXIST && from != to && isSameEntry(from, to))
        return renameCaseOnly(from, to);
    return err;
}

int copyFileData(int fromFd, int toFd)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(fromFd, nullptr, toFd, nullptr, 1 << 30, 0);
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
        const ssize_t n = ::read(fromFd, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (const int err = writeAll(toFd, buffer, size_t(n)))
            return err;
    }
}

namespace {

// The step copies, moves and overwrites share: the bytes, the mode and the
// times of the open source go to a staged file for `to`, placed as asked.
int copyOpenFile(int sourceFd, const struct stat& st, const QByteArray& to, StagedFile::Placement placement)
{
    StagedFile target;
    if (const int err = target.open(to, 0600))
        return err;
    if (const int err = copyFileData(sourceFd, target.fd()))
        return err;
    if (::fchmod(target.fd(), st.st_mode & 07777) != 0)
        return errno;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(target.fd(), times) != 0)
        return errno;
    return target.place(placement);
}

} // namespace

int copyRegularFile(const QByteArray& from, const QByteArray& to, bool followLinks)
{
    UniqueFd source(-1);
    struct stat st {};
    if (const int err = openRegularSource(from, followLinks, source, st))
        return err;
    // A taken name fails before any byte is copied; the placing tests it
    // again, atomically.
    struct stat existing {};
    if (::lstat(to.constData(), &existing) == 0)
        return EEXIST;
    return copyOpenFile(source.fd, st, to, StagedFile::Placement::NoReplace);
}

int copyRegularFileReplacing(const QByteArray& from, const QByteArray& to)
{
    UniqueFd source(-1);
    struct stat st {};
    if (const int err = openRegularSource(from, true, source, st))
        return err;
    return copyOpenFile(source.fd, st, to, StagedFile::Placement::Replace);
}

int copyFileOver(const QByteArray& from, const QByteArray& to)
{
    UniqueFd source(-1);
    struct stat st {};
    if (const int err = openRegularSource(from, true, source, st))
        return err;
    struct stat existing {};
    if (::stat(to.constData(), &existing) == 0 && existing.st_dev == st.st_dev && existing.st_ino == st.st_ino)
        return EINVAL;

    StagedFile target;
    if (const int err = target.open(to, st.st_mode & 0777))
        return err;
    if (const int err = copyFileData(source.fd, target.fd()))
        return err;
    return target.place(StagedFile::Placement::Replace);
}

} // namespace platform
