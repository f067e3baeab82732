/*
 * Steps the folder walks share: skipping the dot entries, joining paths, opening a subfolder
 * without following links, mapping open errors and deciding whether an entry counts as a folder.
 */
#include "platform/FolderOpen.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

bool isDotOrDotDot(const char* name)
{
    // Short-circuits before reading past the terminator: for "." the check stops at `name[1]`, and
    // "..x" fails at `name[2]`.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

QString joinPath(const QString& folder, const QByteArray& name)
{
    const QString child = nameFromBytes(name);
    // Avoids a doubled slash: "/" and "a" give "/a", while "/home" and "a" give "/home/a".
    return folder.endsWith(u'/') ? folder + child : folder + u'/' + child;
}

int openChildFolder(int dirFd, const char* name)
{
    int fd;
    do
        fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

uint32_t openFolderError(int err, const QString& path)
{
    return err == ENOENT ? uint32_t(kErrorPathNotFound) : winErrorFromErrno(err, ErrnoContext::General, path);
}

bool isFolderEntry(int dirFd, const QByteArray& name, const FileFacts& facts)
{
    if (!facts.isSymlink)
        return facts.isDirectory;
    struct stat target {};
    // Flags 0 follow the link; a dangling link, or one to a non-folder, counts as no folder.
    return ::fstatat(dirFd, name.constData(), &target, 0) == 0 && S_ISDIR(target.st_mode);
}

} // namespace platform
