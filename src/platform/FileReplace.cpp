/*
 * Replaces a file's contents in one step by writing them to a StagedFile and placing it over the
 * old file. resolveReplaceTarget first decides which file is meant and which rights the staged
 * file gets. replaceFileBytes then opens the staged file, sets its rights, writes it and places
 * it. replaceFileContents chains the two and maps errno to a Windows code.
 */
#include "platform/FileReplace.h"

#include "platform/FdIo.h"
#include "platform/FileNames.h"
#include "platform/StagedFile.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int replaceFileBytes(const QByteArray& target, const void* data, size_t size, mode_t createMode, int finalMode)
{
    // Private until it has its final rights.
    StagedFile file;
    if (const int err = file.open(target, createMode))
        return err;
    // A finalMode of -1 keeps createMode less the umask; otherwise the existing file's own bits
    // are given back.
    if (finalMode >= 0 && ::fchmod(file.fd(), mode_t(finalMode)) != 0)
        return errno;
    if (const int err = writeAll(file.fd(), data, size))
        return err;
    return file.place(StagedFile::Placement::Replace);
}

uint32_t resolveReplaceTarget(const QString& path, ReplaceTarget& target)
{
    target.bytes = nameToBytes(path);
    if (target.bytes.isEmpty())
        return kErrorPathNotFound;

    bool exists = false;
    struct stat st {};
    // stat follows links, so a link to a regular file passes, while a folder or a device, or a
    // link to one, is refused.
    if (::stat(target.bytes.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return kErrorAccessDenied;
        exists = true;
        struct stat link {};
        if (::lstat(target.bytes.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // The staged file is made beside the real file and replaces it there, so the link
            // itself stays: a link "a" naming "/data/b" gives the target "/data/b".
            char* resolved = ::realpath(target.bytes.constData(), nullptr);
            if (resolved == nullptr)
                return winErrorFromErrno(errno, ErrnoContext::General, path);
            target.bytes = resolved;
            std::free(resolved);
        }
    } else if (errno != ENOENT) {
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    }
    // A new file gets the usual rights less the umask; an existing one keeps
    // its own.
    target.createMode = exists ? 0600 : 0666;
    // Only the 0777 bits of the existing file are kept.
    target.finalMode = exists ? int(st.st_mode & 0777) : -1;
    return kErrorSuccess;
}

uint32_t replaceFileContents(const QString& path, const void* data, size_t size)
{
    ReplaceTarget target;
    if (const uint32_t code = resolveReplaceTarget(path, target); code != kErrorSuccess)
        return code;
    const int err = replaceFileBytes(target.bytes, data, size, target.createMode, target.finalMode);
    if (err != 0)
        return winErrorFromErrno(err, err == EEXIST ? ErrnoContext::CreateFile : ErrnoContext::General, path);
    return kErrorSuccess;
}

} // namespace platform
