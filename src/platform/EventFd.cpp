#include "platform/EventFd.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

EventFd::EventFd() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

EventFd::~EventFd()
{
    ::close(m_fd);
}

void EventFd::set()
{
    const uint64_t one = 1;
    // Only a counter at its maximum refuses the write, and it is set then.
    while (::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void EventFd::reset()
{
    uint64_t count = 0;
    while (::read(m_fd, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace platform
