/*
 * Carries out deletion, folder creation, copying and time changes on the user's files. Each public
 * call turns its QString path into bytes with nameToBytes and answers a Windows error code through
 * winErrorFromErrno. Deleting a tree and copying a folder go depth first through two recursive
 * helpers. These answer an errno and the byte path it concerns, and only the public wrapper turns
 * that into a code, so a failure deep down is reported against the exact entry. Below the starting
 * folder, entries are examined without following links and are checked with isMountRootAt, so
 * neither links nor mounted folders are walked into.
 */
#include "platform/FileOps.h"

#include "platform/FdIo.h"
#include "platform/FileCopy.h"
#include "platform/FileNames.h"
#include "platform/MountPoints.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Owns a DIR stream and closes it when the scope ends, on every early return; copying is deleted
// so the stream is closed only once.
struct Dir {
    DIR* dir = nullptr;
    explicit Dir(DIR* d) : dir(d) {}
    ~Dir()
    {
        if (dir != nullptr)
            ::closedir(dir);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;
};

// True only for the "." and ".." entries that readdir lists in every folder; skipping them keeps
// the walk from climbing out or looping.
bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the folder open as `dirFd`; answers an errno. `failedName` gets the
// entry that failed, for the error code's path.
int emptyFolderAt(int dirFd, QByteArray& failedName)
{
    // fdopendir takes over dirFd, so closing the stream closes the descriptor too; only when
    // fdopendir fails is the descriptor still to be closed here.
    Dir dir(::fdopendir(dirFd));
    if (dir.dir == nullptr) {
        const int err = errno;
        ::close(dirFd);
        return err;
    }
    for (;;) {
        // readdir answers null both at the end and on an error; clearing errno first is what tells
        // them apart, and the 0 it keeps at the end is the success answer.
        errno = 0;
        const dirent* entry = ::readdir(dir.dir);
        if (entry == nullptr)
            return errno;
        if (isDotOrDotDot(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            failedName = entry->d_name;
            return errno;
        }
        // A sub-folder is emptied through its own descriptor before unlinkat removes it; a mount
        // root is not entered, and its unlinkat with AT_REMOVEDIR is left to fail.
        if (S_ISDIR(st.st_mode) && !isMountRootAt(dirFd, QByteArray(entry->d_name))) {
            const int child = ::openat(dirFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                failedName = entry->d_name;
                return errno;
            }
            QByteArray inner;
            // The child descriptor goes to the recursive call, whose stream closes it; the inner
            // failed name is relative to the child, so it is prefixed: "sub" and "x.txt" give
            // "sub/x.txt".
            if (const int err = emptyFolderAt(child, inner); err != 0) {
                failedName = QByteArray(entry->d_name) + '/' + inner;
                return err;
            }
        }
        // Under AT_SYMLINK_NOFOLLOW a link, even one to a folder, is not S_ISDIR, so it is
        // unlinked as a file and its target is left alone.
        if (::unlinkat(dirFd, entry->d_name, S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) != 0) {
            failedName = entry->d_name;
            return errno;
        }
    }
}

// Copies the content of the folder `from` into the existing folder `to`;
// answers an errno. `failed` gets the path the error was about and `context`
// what was being made there.
int copyFolderContentAt(const QByteArray& from, const QByteArray& to, QByteArray& failed, ErrnoContext& context)
{
    Dir dir(::opendir(from.constData()));
    if (dir.dir == nullptr) {
        failed = from;
        return errno;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.dir);
        if (entry == nullptr) {
            failed = from;
            return errno;
        }
        if (isDotOrDotDot(entry->d_name))
            continue;
        const QByteArray name(entry->d_name);
        const QByteArray source = from + '/' + name;
        const QByteArray target = to + '/' + name;
        struct stat st {};
        // Under nofollow, a link or a special file is neither S_ISREG nor S_ISDIR, falls through
        // both branches and is not copied.
        if (::fstatat(::dirfd(dir.dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            failed = source;
            return errno;
        }
        if (S_ISREG(st.st_mode)) {
            // A failed file copy is reported against the target path, in the CreateFile context.
            if (const int err = copyRegularFile(source, target, false); err != 0) {
                failed = target;
                context = ErrnoContext::CreateFile;
                return err;
            }
        } else if (S_ISDIR(st.st_mode) && !isMountRootAt(::dirfd(dir.dir), name)) {
            struct stat existing {};
            // The new folder takes the source's permission bits less the umask. EEXIST is accepted
            // only when a folder already stands there, so an existing sub-folder is copied into,
            // while a file in its place is an error.
            if (::mkdir(target.constData(), st.st_mode & 07777) != 0 &&
                (errno != EEXIST || ::stat(target.constData(), &existing) != 0 || !S_ISDIR(existing.st_mode))) {
                failed = target;
                context = ErrnoContext::CreateFolder;
                return errno == 0 ? EEXIST : errno;
            }
            // The recursive call fills failed and context itself, so they are passed up untouched.
            if (const int err = copyFolderContentAt(source, target, failed, context); err != 0)
                return err;
        }
    }
}

} // namespace

uint32_t deleteEntry(const QString& path)
{
    if (path.isEmpty())
        return kErrorPathNotFound;
    // unlink refuses a folder with EISDIR, which is mapped to access denied as Windows does.
    if (::unlink(nameToBytes(path).constData()) == 0)
        return kErrorSuccess;
    const int err = errno;
    return err == EISDIR ? uint32_t(kErrorAccessDenied) : winErrorFromErrno(err, ErrnoContext::General, path);
}

uint32_t removeFolder(const QString& path)
{
    if (path.isEmpty())
        return kErrorPathNotFound;
    if (::rmdir(nameToBytes(path).constData()) == 0)
        return kErrorSuccess;
    const int err = errno;
    // ENOTEMPTY gets its own code before the general mapping.
    return err == ENOTEMPTY ? uint32_t(kErrorDirNotEmpty) : winErrorFromErrno(err, ErrnoContext::General, path);
}

uint32_t deleteTree(const QString& path)
{
    if (path.isEmpty())
        return kErrorPathNotFound;
    const QByteArray bytes = nameToBytes(path);
    struct stat st {};
    // lstat is used, so a link to a folder counts as a link and goes through deleteEntry, which
    // leaves its target whole.
    if (::lstat(bytes.constData(), &st) != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    if (!S_ISDIR(st.st_mode))
        return deleteEntry(path);
    // A mount root is not emptied; removeFolder is still asked, and its error is the answer.
    if (!isMountRootAt(AT_FDCWD, bytes)) {
        const int dirFd = ::open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dirFd < 0)
            return winErrorFromErrno(errno, ErrnoContext::General, path);
        QByteArray failedName;
        // failedName is relative to path and may span several levels: "a/b" gives "<path>/a/b" in
        // the error.
        if (const int err = emptyFolderAt(dirFd, failedName); err != 0)
            return winErrorFromErrno(err, ErrnoContext::General, path + u'/' + nameFromBytes(failedName));
    }
    return removeFolder(path);
}

bool isFolderEmptyOrMissing(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QByteArray bytes = nameToBytes(path);
    struct stat st {};
    // stat follows links. A missing entry, or a missing folder on the way, counts as missing; any
    // other failure means the folder is not known to be empty.
    if (::stat(bytes.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISDIR(st.st_mode))
        return true;
    Dir dir(::opendir(bytes.constData()));
    if (dir.dir == nullptr)
        return false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.dir);
        // A normal end of listing leaves errno at 0, which means empty; a read error means not
        // known to be empty.
        if (entry == nullptr)
            return errno == 0;
        if (!isDotOrDotDot(entry->d_name))
            return false;
    }
}

bool folderExists(const QString& path)
{
    struct stat st {};
    return ::stat(nameToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString createUniqueFolder(const QString& pathPrefix)
{
    // mkdtemp and mkostemp replace the six X's in place, so afterwards path holds the name that
    // was made: "/tmp/app-" becomes "/tmp/app-" followed by six characters.
    QByteArray path = nameToBytes(pathPrefix) + "XXXXXX";
    return ::mkdtemp(path.data()) != nullptr ? nameFromBytes(path) : QString();
}

QString createUniqueFile(const QString& pathPrefix, const QByteArray& content)
{
    QByteArray path = nameToBytes(pathPrefix) + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    // The result of close counts too, since a write error can surface there; on either failure the
    // file is unlinked so nothing is left behind.
    const bool written = writeAll(fd, content) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(path.constData());
        return {};
    }
    return nameFromBytes(path);
}

uint32_t createFolders(const QString& path, uint32_t mode)
{
    QByteArray bytes = nameToBytes(path);
    // Trailing slashes are dropped, but a lone "/" is kept: "/a/b//" becomes "/a/b".
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return kErrorPathNotFound;
    struct stat st {};
    if (::stat(bytes.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? uint32_t(kErrorSuccess) : uint32_t(kErrorAlreadyExists);
    // Each prefix ending before a slash is made in turn, and EEXIST along the way is passed over.
    // The search starts at 1 so a leading root slash gives no empty name: "/a/b/c" makes "/a" and
    // "/a/b", then the last mkdir makes "/a/b/c".
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1)) {
        const QByteArray parent = bytes.left(slash);
        if (::mkdir(parent.constData(), mode_t(mode)) != 0 && errno != EEXIST)
            return winErrorFromErrno(errno, ErrnoContext::CreateFolder, nameFromBytes(parent));
    }
    if (::mkdir(bytes.constData(), mode_t(mode)) == 0)
        return kErrorSuccess;
    const int err = errno;
    // A folder made by someone else between the stat and this mkdir still counts as success, as
    // long as what stands there is a folder.
    if (err == EEXIST && ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return kErrorSuccess;
    return winErrorFromErrno(err, ErrnoContext::CreateFolder, path);
}

uint32_t copyErrorCode(int err, const QString& source, const QString& target)
{
    switch (err) {
    case 0:
        return kErrorSuccess;
    case EISDIR:
        return kErrorAccessDenied;
    case ENOENT: {
        // The source gone gives 2 (3 without its folder); else the target's
        // folder is missing.
        struct stat st {};
        // stat follows links, so a link whose target is gone counts as a missing source.
        const bool sourceMissing = ::stat(nameToBytes(source).constData(), &st) != 0;
        return winErrorFromErrno(err, ErrnoContext::CreateFile, sourceMissing ? source : target);
    }
    default:
        return winErrorFromErrno(err, ErrnoContext::CreateFile, target);
    }
}

uint32_t copyFileNoReplace(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return kErrorInvalidParameter;
    return copyErrorCode(copyRegularFile(nameToBytes(source), nameToBytes(target), true), source, target);
}

uint32_t copyFolderContent(const QString& source, const QString& target)
{
    if (source.isEmpty() || target.isEmpty())
        return kErrorInvalidParameter;
    const QByteArray from = nameToBytes(source);
    struct stat st {};
    if (::stat(from.constData(), &st) != 0)
        return winErrorFromErrno(errno, ErrnoContext::General, source);
    if (!S_ISDIR(st.st_mode))
        return winErrorFromErrno(ENOTDIR, ErrnoContext::General, source);
    // The target and its missing parents are made first with the default mode; a file standing in
    // their place stops the copy here.
    if (const uint32_t error = createFolders(target); error != kErrorSuccess)
        return error;
    QByteArray failed;
    ErrnoContext context = ErrnoContext::General;
    // On failure, context tells whether a file or a folder was being made, and failed holds its
    // byte path.
    const int err = copyFolderContentAt(from, nameToBytes(target), failed, context);
    return err == 0 ? uint32_t(kErrorSuccess) : winErrorFromErrno(err, context, nameFromBytes(failed));
}

uint32_t setFileTimes(const QString& path, std::optional<FileTime> lastAccess, std::optional<FileTime> lastWrite)
{
    if (path.isEmpty())
        return kErrorPathNotFound;
    const QByteArray bytes = nameToBytes(path);
    if (!lastAccess && !lastWrite) {
        // Nothing to change, but a missing file is still an error.
        struct stat st {};
        return ::stat(bytes.constData(), &st) == 0 ? uint32_t(kErrorSuccess)
                                                   : winErrorFromErrno(errno, ErrnoContext::General, path);
    }
    // times[0] is the access time and times[1] the modification time, in the order utimensat takes
    // them; UTIME_OMIT leaves one unchanged, and flags 0 follows links.
    struct timespec times[2];
    const std::optional<FileTime> given[2] = {lastAccess, lastWrite};
    for (int i = 0; i < 2; ++i) {
        if (!given[i]) {
            times[i] = {0, UTIME_OMIT};
            continue;
        }
        int64_t seconds = 0;
        uint32_t nanoseconds = 0;
        unixFromFileTime(*given[i], seconds, nanoseconds);
        times[i] = {time_t(seconds), long(nanoseconds)};
    }
    if (::utimensat(AT_FDCWD, bytes.constData(), times, 0) == 0)
        return kErrorSuccess;
    return winErrorFromErrno(errno, ErrnoContext::General, path);
}

} // namespace platform
