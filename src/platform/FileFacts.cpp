#include "platform/FileFacts.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <QByteArrayView>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

FileTime toFileTime(const struct statx_timestamp& ts)
{
    return fileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

// A directory whose device differs from its parent's is a mount point, which
// plays the part of a junction.
bool isMountedDirectory(int dirFd, const QByteArray& name, uint64_t device)
{
    QByteArray parentName = name;
    while (parentName.size() > 1 && parentName.endsWith('/'))
        parentName.chop(1);
    if (parentName == "/")
        return false;
    parentName.append("/..");
    struct statx parent {};
    if (::statx(dirFd, parentName.constData(), AT_SYMLINK_NOFOLLOW, STATX_INO, &parent) != 0)
        return false;
    return makedev(parent.stx_dev_major, parent.stx_dev_minor) != device;
}

// A view into `path`: a walk asks this of every entry it meets.
QByteArrayView baseName(const QByteArray& path)
{
    QByteArrayView p(path);
    while (p.size() > 1 && p.endsWith('/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf('/');
    return slash < 0 ? p : p.sliced(slash + 1);
}

} // namespace

FileTime fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds)
{
    const int64_t s = seconds + kFileTimeUnixEpochSeconds;
    if (s < 0)
        return 0;
    return FileTime(s) * 10000000ULL + nanoseconds / 100;
}

void unixFromFileTime(FileTime time, int64_t& seconds, uint32_t& nanoseconds)
{
    seconds = int64_t(time / 10000000ULL) - kFileTimeUnixEpochSeconds;
    nanoseconds = uint32_t(time % 10000000ULL) * 100;
}

uint32_t readFileFactsAt(int dirFd, const QByteArray& name, FileFacts& facts, bool followLinks)
{
    struct statx st {};
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(dirFd, name.constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        const int err = errno;
        return winErrorFromErrno(err, ErrnoContext::General, dirFd == AT_FDCWD ? nameFromBytes(name) : QString());
    }
    facts = FileFacts{};
    facts.size = int64_t(st.stx_size);
    facts.lastAccessTime = toFileTime(st.stx_atime);
    facts.lastWriteTime = toFileTime(st.stx_mtime);
    facts.changeTime = toFileTime(st.stx_ctime);
    facts.creationTime = (st.stx_mask & STATX_BTIME) ? toFileTime(st.stx_btime) : facts.lastWriteTime;
    facts.mode = st.stx_mode;
    facts.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    facts.inode = st.stx_ino;
    facts.linkCount = st.stx_nlink;
    facts.isDirectory = S_ISDIR(st.stx_mode);
    facts.isRegular = S_ISREG(st.stx_mode);
    facts.isSymlink = S_ISLNK(st.stx_mode);

    uint32_t attributes = 0;
    if (!(st.stx_mode & S_IWUSR))
        attributes |= kAttrReadOnly;
    const QByteArrayView base = baseName(name);
    if (base.startsWith('.') && base != "." && base != "..")
        attributes |= kAttrHidden;
    if (facts.isDirectory)
        attributes |= kAttrDirectory;
    // A folder that is not a mount root shares its parent's device, which
    // spares the walk a second statx per folder; only mount roots (or old
    // kernels that do not tell) are compared with their parent.
    const bool maybeMounted = !(st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        || (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    if (facts.isSymlink || (facts.isDirectory && maybeMounted && isMountedDirectory(dirFd, name, facts.device)))
        attributes |= kAttrReparsePoint;
    facts.attributes = attributes;
    return kErrorSuccess;
}

uint32_t readFileFacts(const QString& path, FileFacts& facts, bool followLinks)
{
    if (path.isEmpty())
        return kErrorPathNotFound;
    return readFileFactsAt(AT_FDCWD, nameToBytes(path), facts, followLinks);
}

} // namespace platform
