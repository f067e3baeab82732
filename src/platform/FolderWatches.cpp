/*
 * Holds one inotify descriptor, made in the constructor, whose failure errno is kept so that every
 * later `add` reports it. `add` and `remove` manage watches by number. `read` drains all pending
 * events without blocking into FolderChange records in the kernel's order.
 */
#include "platform/FolderWatches.h"

#include "platform/FileNames.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// Only name changes are reported; writes and attribute changes are not.
constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

} // namespace

FolderWatches::FolderWatches()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_openError(m_fd < 0 ? errno : 0)
{
}

FolderWatches::~FolderWatches()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderWatches::add(const QString& folder, uint32_t& error)
{
    error = kErrorSuccess;
    if (m_fd < 0) {
        error = winErrorFromErrno(m_openError);
        return -1;
    }
    const int watch = ::inotify_add_watch(m_fd, nameToBytes(folder).constData(), kNameChanges | IN_ONLYDIR);
    if (watch < 0)
        error = winErrorFromErrno(errno, ErrnoContext::General, folder);
    return watch;
}

void FolderWatches::remove(int watch)
{
    if (m_fd >= 0 && watch >= 0)
        ::inotify_rm_watch(m_fd, watch);
}

std::vector<FolderChange> FolderWatches::read()
{
    std::vector<FolderChange> changes;
    if (m_fd < 0)
        return changes;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // Keeps reading until no event is left (EAGAIN gives -1), so one call empties the queue.
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Each record is the fixed header followed by `len` name bytes. With `len` 16, for
        // example, the cursor moves by the header size plus 16. The header is copied out with
        // memcpy, and the name is not kept.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += ssize_t(sizeof(inotify_event) + event.len);
            FolderChange change;
            change.watch = event.wd;
            change.folder = (event.mask & IN_ISDIR) != 0;
            change.overflow = (event.mask & IN_Q_OVERFLOW) != 0;
            change.gone = (event.mask & IN_IGNORED) != 0;
            changes.push_back(change);
        }
    }
    return changes;
}

} // namespace platform
