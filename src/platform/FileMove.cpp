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

// The copy lands under a temporary name with the source's mode and times,
// synced, and is renamed into place; only then does the source go.
int moveFileAcrossFileSystems(const QByteArray& from, const QByteArray& to)
{
    const int err = copyRegularFile(from, to, false);
    if (err != 0)
        return err;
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
        err = moveFileAcrossFileSystems(from, to);
    else if (S_ISLNK(st.st_mode))
        err = moveLinkAcrossFileSystems(from, to);
    else
        return kErrorNotSameDevice;
    return err == 0 ? kErrorSuccess : moveError(err, from, source, target);
}

} // namespace platform
