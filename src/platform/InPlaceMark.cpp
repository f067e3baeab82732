#include "platform/InPlaceMark.h"

#include "platform/FileNames.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSet = '1';
constexpr char kClear = '0';

} // namespace

InPlaceMark::~InPlaceMark()
{
    if (fd_ >= 0)
        ::close(fd_);
}

InPlaceMark::State InPlaceMark::open(const QString& path)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const QByteArray bytes = nameToBytes(path);
    int fd;
    do
        // O_NONBLOCK: a FIFO at the name must not wait for a writer.
        fd = ::open(bytes.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return State::Unknown;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return State::Unknown;
    }
    fd_ = fd;
    char mark = 0;
    if (st.st_size != 1 || ::pread(fd_, &mark, 1, 0) != 1)
        return State::Unknown;
    return mark == kSet ? State::Set : mark == kClear ? State::Clear : State::Unknown;
}

bool InPlaceMark::write(bool set)
{
    if (fd_ < 0)
        return false;
    const char mark = set ? kSet : kClear;
    if (::pwrite(fd_, &mark, 1, 0) == 1 && ::ftruncate(fd_, 1) == 0 && ::fdatasync(fd_) == 0)
        return true;
    // Shortening takes no space: a mark that could not be written is no
    // mark, never the one before it.
    [[maybe_unused]] const int truncated = ::ftruncate(fd_, 0);
    return false;
}

} // namespace platform
