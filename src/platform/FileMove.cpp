#include "platform/FileMove.h"

#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A missing source gives 2 (or 3 when its folder is gone too); with the
// source there, ENOENT means the target's folder is missing.
uint32_t moveError(int err, const QByteArray& from, const QString& source, const QString& target)
{
    struct stat st {};
    const bool sourceMissing = err == ENOENT && ::lstat(from.constData(), &st) != 0;
    return winErrorFromErrno(err, ErrnoContext::MoveOrRename, sourceMissing ? source : target);
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The copy is staged with the source's mode and times, synced, and put in
// place; only then does the source go, if it is
// still what was copied: a write during the copy moves its change time.
uint32_t moveFileAcrossFileSystems(const QByteArray& from, const QByteArray& to, const struct stat& before,
                                   const QString& source, const QString& target)
{
    if (const int err = copyRegularFile(from, to, false))
        return moveError(err, from, source, target);
    struct stat after {};
    if (::lstat(from.constData(), &after) != 0 || after.st_ino != before.st_ino || after.st_dev != before.st_dev ||
        after.st_size != before.st_size || !sameTime(after.st_mtim, before.st_mtim) ||
        !sameTime(after.st_ctim, before.st_ctim)) {
        ::unlink(to.constData());
        return kErrorFileInvalid;
    }
    return ::unlink(from.constData()) == 0 ? kErrorSuccess : moveError(errno, from, source, target);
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
        return moveFileAcrossFileSystems(from, to, st, source, target);
    if (S_ISLNK(st.st_mode))
        err = moveLinkAcrossFileSystems(from, to);
    else
        return kErrorNotSameDevice;
    return err == 0 ? kErrorSuccess : moveError(err, from, source, target);
}

uint32_t renameOver(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return kErrorInvalidParameter;
    const QByteArray from = nameToBytes(source);
    if (::rename(from.constData(), nameToBytes(target).constData()) == 0)
        return kErrorSuccess;
    const int err = errno;
    return moveError(err, from, source, target);
}

} // namespace platform
