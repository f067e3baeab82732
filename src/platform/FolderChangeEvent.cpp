/*
 * Watches one folder through its own inotify descriptor. `open` replaces any earlier descriptor,
 * and the caller polls `fd()` until it is readable. `reset` then drains the queued events, so the
 * descriptor stays unreadable until the next change. `close` can be called more than once and also
 * runs from the destructor.
 */
#include "platform/FolderChangeEvent.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Besides changes to entries, the folder's own deletion or move also signals the event.
constexpr uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                 IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

FolderChangeEvent::~FolderChangeEvent()
{
    close();
}

uint32_t FolderChangeEvent::open(const QString& folder)
{
    close();
    // Non-blocking, so the drain loop in `reset` ends on EAGAIN instead of waiting.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return winErrorFromErrno(errno);
    if (::inotify_add_watch(fd, nameToBytes(folder).constData(), kChangeMask | IN_ONLYDIR) < 0) {
        // errno is saved before `::close`, which may overwrite it.
        const int error = errno;
        ::close(fd);
        return winErrorFromErrno(error, ErrnoContext::General, folder);
    }
    m_fd = fd;
    return kErrorSuccess;
}

void FolderChangeEvent::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FolderChangeEvent::reset()
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
}

} // namespace platform
