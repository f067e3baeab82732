#include "platform/InstanceLock.h"

#include "platform/FileNames.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Each round either holds the lock, meets its holder, or removes one entry
// that was in the way; a few rounds are enough unless other starts keep
// racing for the name.
constexpr int kRounds = 8;

constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Open errors that say the entry at the name is no lock file of ours: a
// link (O_NOFOLLOW), a socket, a file whose rights shut us out.
bool notALockFile(int err)
{
    return err == ELOOP || err == ENXIO || err == EACCES;
}

// A file of our own with no other name: writing into it changes nothing
// anybody keeps. A hard link's other name, or a file of another user, may
// be someone's precious file, so it is never written.
bool ownLockFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
}

// 0 once nothing is at `path` any more, else the errno.
int removeEntry(const QByteArray& path)
{
    return ::unlink(path.constData()) == 0 || errno == ENOENT ? 0 : errno;
}

int openRetrying(const QByteArray& path, int flags)
{
    int fd;
    do
        fd = ::open(path.constData(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void writeHolder(int fd)
{
    // Only for people who look: the lock is the flock, not these bytes.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
}

// Starts that replace what is at the name take turns on the folder's own
// flock: without it, one start could remove the file another has just made
// and locked, and both would run. Held only while the lock is taken; a
// folder that takes no flock (some network file systems) leaves the starts
// unserialised, as they were.
class FolderTurn {
public:
    explicit FolderTurn(const QByteArray& path)
        : fd_(openRetrying(folderOfPath(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderTurn()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;

private:
    const int fd_;
};

} // namespace

int tryLockExclusive(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

InstanceLock::Outcome InstanceLock::take(const QString& path)
{
    release();
    path_ = nameToBytes(path);
    error_ = 0;
    const FolderTurn turn(path_);
    for (int round = 0; round < kRounds; ++round) {
        // O_NONBLOCK: a FIFO at the name must not wait for a writer.
        int fd = openRetrying(path_, kOpenFlags);
        if (fd < 0 && errno == ENOENT) {
            fd = openRetrying(path_, kOpenFlags | O_CREAT | O_EXCL);
            if (fd < 0 && errno == EEXIST)
                continue;
        }
        if (fd < 0) {
            error_ = errno;
            if (!notALockFile(error_))
                return Outcome::Failed;
            if ((error_ = removeEntry(path_)) != 0)
                return Outcome::Failed;
            continue;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            error_ = errno;
            ::close(fd);
            return Outcome::Failed;
        }
        // A file with another name or owner may still be what a running
        // copy holds: its flock is tried before the name is taken from it.
        const int lockError = S_ISREG(opened.st_mode) ? tryLockExclusive(fd) : EBADF;
        if (lockError == EWOULDBLOCK) {
            ::close(fd);
            return Outcome::HeldByAnother;
        }
        if (!ownLockFile(opened)) {
            ::close(fd);
            if ((error_ = removeEntry(path_)) != 0)
                return Outcome::Failed;
            continue;
        }
        if (lockError != 0) {
            ::close(fd);
            error_ = lockError;
            return Outcome::Failed;
        }
        // A holder that ended removed the name after we opened its file: only
        // the file the name gives now counts.
        struct stat named {};
        if (::lstat(path_.constData(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            continue;
        }
        writeHolder(fd);
        fd_ = fd;
        return Outcome::Held;
    }
    error_ = EAGAIN;
    return Outcome::Failed;
}

void InstanceLock::release()
{
    if (fd_ < 0)
        return;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd_, &opened) == 0 && ::lstat(path_.constData(), &named) == 0 && sameFile(opened, named))
        ::unlink(path_.constData());
    ::close(fd_);
    fd_ = -1;
}

} // namespace platform
