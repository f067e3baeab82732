#include "platform/FileHandle.h"

#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>

#include <atomic>
#include <utility>

namespace platform {

namespace {
std::atomic<uint64_t> gBytesRead{0};

// A path longer than the kernel takes whole (PATH_MAX) is opened one folder
// at a time, each relative to the one before; names are resolved as the
// whole path would be, links included.
int openByParts(const QByteArray& path, int flags)
{
    if (!path.startsWith('/'))
        return -1;
    int dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QList<QByteArray> parts = path.split('/');
    qsizetype last = parts.size() - 1;
    while (last > 0 && parts.at(last).isEmpty())
        --last;
    for (qsizetype i = 1; dir >= 0 && i <= last; ++i) {
        if (parts.at(i).isEmpty())
            continue;
        const bool final = i == last;
        int fd;
        do
            fd = ::openat(dir, parts.at(i).constData(), final ? flags : (O_PATH | O_DIRECTORY | O_CLOEXEC));
        while (fd < 0 && errno == EINTR);
        const int err = errno;
        ::close(dir);
        errno = err;
        dir = fd;
        if (final)
            return fd;
    }
    if (dir >= 0)
        ::close(dir);
    errno = ENAMETOOLONG;
    return -1;
}

} // namespace

uint64_t FileHandle::totalBytesRead()
{
    return gBytesRead.load(std::memory_order_relaxed);
}

FileHandle::~FileHandle()
{
    close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)), opened_(other.opened_) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        opened_ = other.opened_;
    }
    return *this;
}

uint32_t FileHandle::open(const QString& path, Access access, int64_t* sizeAtOpen)
{
    close();
    const QByteArray bytes = nameToBytes(path);
    // O_NONBLOCK keeps a FIFO from blocking the open; it means nothing for
    // regular files and is cleared again below.
    const int mode = access == Access::ReadWrite ? O_RDWR : O_RDONLY;
    int fd;
    do
        fd = ::open(bytes.constData(), mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENAMETOOLONG)
        fd = openByParts(bytes, mode | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        return err == EISDIR ? uint32_t(kErrorAccessDenied) : winErrorFromErrno(err, ErrnoContext::General, path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return winErrorFromErrno(err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kErrorAccessDenied;
    }
    // O_NONBLOCK changes nothing for a regular file: only the others pay
    // the two calls that clear it (a scan opens many thousands of files).
    if (!S_ISREG(st.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (sizeAtOpen)
        *sizeAtOpen = int64_t(st.st_size);
    opened_ = OpenedFile{int64_t(st.st_size), fileTimeFromUnix(st.st_mtim.tv_sec, uint32_t(st.st_mtim.tv_nsec)),
                         uint64_t(st.st_dev), uint64_t(st.st_ino)};
    fd_ = fd;
    return kErrorSuccess;
}

void FileHandle::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

uint32_t FileHandle::size(int64_t& bytes) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return winErrorFromErrno(errno);
    bytes = int64_t(st.st_size);
    return kErrorSuccess;
}

uint32_t FileHandle::readAt(uint64_t offset, void* buffer, size_t length) const
{
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t got = ::pread(fd_, out, length, off_t(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return winErrorFromErrno(errno);
        }
        if (got == 0)
            return kErrorHandleEof;
        gBytesRead.fetch_add(uint64_t(got), std::memory_order_relaxed);
        out += got;
        offset += uint64_t(got);
        length -= size_t(got);
    }
    return kErrorSuccess;
}

uint32_t FileHandle::writeAt(uint64_t offset, const void* buffer, size_t length) const
{
    const auto* in = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t put = ::pwrite(fd_, in, length, off_t(offset));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return winErrorFromErrno(errno);
        }
        if (put == 0)
            return kErrorDiskFull;
        in += put;
        offset += uint64_t(put);
        length -= size_t(put);
    }
    return kErrorSuccess;
}

} // namespace platform
