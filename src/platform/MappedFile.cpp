#include "platform/MappedFile.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

namespace platform {

namespace {

constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;

// How long a lock held by someone else is waited for before the file counts
// as another user's. A child process started by any thread (a library's
// helper, a tool the program runs) inherits our descriptors and with them
// the lock of a file we have just closed, until its exec closes them; a
// failed exec searching the PATH can keep them a good fraction of a second.
constexpr auto kLockPatience = std::chrono::milliseconds(1500);
constexpr auto kLockRetryStep = std::chrono::milliseconds(5);

// 0 once the exclusive lock is held, or the errno of the last try.
int lockExclusive(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            return err;
        std::this_thread::sleep_for(kLockRetryStep);
    }
}

} // namespace

MappedFile::~MappedFile()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

uint32_t MappedFile::openLocked(const QString& path, int flags)
{
    if (fd_ >= 0)
        close();
    const QByteArray bytes = nameToBytes(path);
    int fd;
    do
        // O_NOFOLLOW: a link put at a table's name must not make the
        // program write its tables into whatever file the link names;
        // O_NONBLOCK: a FIFO there must not wait for a reader before the
        // check below refuses it.
        fd = ::open(bytes.constData(), flags | O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return winErrorFromErrno(errno, ErrnoContext::General, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return winErrorFromErrno(err);
    }
    if (!S_ISREG(st.st_mode)) {
        // A folder or a device in the table's place cannot be a table file.
        ::close(fd);
        return kErrorAccessDenied;
    }
    if (const int err = lockExclusive(fd)) {
        ::close(fd);
        return winErrorFromErrno(err);
    }
    fd_ = fd;
    return kErrorSuccess;
}

uint32_t MappedFile::create(const QString& path)
{
    // No O_TRUNC: emptying waits until the lock says nobody else uses it.
    if (const uint32_t code = openLocked(path, O_CREAT))
        return code;
    const uint32_t code = truncate(0);
    if (code != 0)
        close();
    return code;
}

uint32_t MappedFile::open(const QString& path)
{
    return openLocked(path, 0);
}

uint32_t MappedFile::size(int64_t& bytes) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return winErrorFromErrno(errno);
    bytes = int64_t(st.st_size);
    return kErrorSuccess;
}

uint32_t MappedFile::reserve(int64_t length)
{
    if (length < 0)
        return kErrorInvalidParameter;
    if (length == 0)
        return kErrorSuccess;
    int err;
    do
        err = ::posix_fallocate(fd_, 0, off_t(length));
    while (err == EINTR);
    return winErrorFromErrno(err);
}

uint32_t MappedFile::truncate(int64_t length)
{
    int result;
    do
        result = ::ftruncate(fd_, off_t(length));
    while (result != 0 && errno == EINTR);
    return result == 0 ? kErrorSuccess : winErrorFromErrno(errno);
}

uint32_t MappedFile::flush()
{
    return ::fsync(fd_) == 0 ? kErrorSuccess : winErrorFromErrno(errno);
}

uint32_t MappedFile::close()
{
    if (fd_ < 0)
        return kErrorSuccess;
    // The descriptor is gone whatever close() answers; so is the lock.
    return ::close(std::exchange(fd_, -1)) == 0 ? kErrorSuccess : winErrorFromErrno(errno);
}

uint32_t MappedFile::map(int64_t offset, size_t length, uint8_t*& address) const
{
    address = nullptr;
    if (offset < 0 || length == 0)
        return kErrorInvalidParameter;
    void* mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, off_t(offset));
    if (mapped == MAP_FAILED)
        return winErrorFromErrno(errno);
    address = static_cast<uint8_t*>(mapped);
    return kErrorSuccess;
}

uint32_t MappedFile::unmap(uint8_t* address, size_t length)
{
    return ::munmap(address, length) == 0 ? kErrorSuccess : winErrorFromErrno(errno);
}

uint32_t MappedFile::releasePages(uint8_t* address, size_t length)
{
    // On a shared mapping of a file MADV_DONTNEED loses nothing: a written
    // page's dirty state passes to the page cache.
    return ::madvise(address, length, MADV_DONTNEED) == 0 ? kErrorSuccess : winErrorFromErrno(errno);
}

uint32_t MappedFile::sync(uint8_t* address, size_t length)
{
    // msync wants a page-aligned start.
    const auto start = reinterpret_cast<uintptr_t>(address) & ~(uintptr_t(pageSize()) - 1);
    const size_t span = length + (reinterpret_cast<uintptr_t>(address) - start);
    return ::msync(reinterpret_cast<void*>(start), span, MS_SYNC) == 0 ? kErrorSuccess : winErrorFromErrno(errno);
}

bool MappedFile::onNetworkFileSystem() const
{
    struct statfs fs {};
    if (::fstatfs(fd_, &fs) != 0)
        return false;
    const long type = long(fs.f_type);
    return type == kNfsMagic || type == kSmbMagic || type == kCifsMagic || type == kSmb2Magic;
}

size_t MappedFile::pageSize()
{
    static const size_t size = size_t(::sysconf(_SC_PAGESIZE));
    return size;
}

uint32_t MappedFile::remove(const QString& path)
{
    const QByteArray bytes = nameToBytes(path);
    return ::unlink(bytes.constData()) == 0 ? kErrorSuccess : winErrorFromErrno(errno, ErrnoContext::General, path);
}

} // namespace platform
