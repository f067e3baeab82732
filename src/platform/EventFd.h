#pragma once

// A manual-reset event that poll() can wait on: an eventfd that stays
// readable from `set` until `reset`.
namespace platform {

class EventFd {
public:
    // Throws std::system_error when the kernel refuses a new descriptor.
    EventFd();
    ~EventFd();
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;

    int fd() const { return m_fd; }
    void set();
    // Never blocks: an event that is not set stays as it is.
    void reset();

private:
    int m_fd;
};

} // namespace platform
