/*
 * acquire tries each slot file in turn with a non-blocking exclusive lock and answers the first it
 * gets as a Slot that owns the descriptor. While some slot is busy, it sleeps sliceMs between
 * rounds. A Slot release unlocks and closes; moving hands the descriptor over and leaves the
 * source at -1.
 */
#include "platform/SlotSemaphore.h"

#include "platform/FileNames.h"
#include "platform/InstanceLock.h"
#include "platform/Locations.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SlotSemaphore::Slot& SlotSemaphore::Slot::operator=(Slot&& other) noexcept
{
    // Without this check, a self-move would release the very slot it keeps.
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void SlotSemaphore::Slot::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

SlotSemaphore::SlotSemaphore(const QString& name, int count) : name_(name), count_(count < 1 ? 1 : count) {}

QString SlotSemaphore::slotPath(int k) const
{
    return runtimeDir() + u'/' + name_ + u'.' + QString::number(k);
}

SlotSemaphore::Slot SlotSemaphore::acquire(const std::function<bool()>& shouldStop, uint32_t& errorCode,
                                           int sliceMs) const
{
    errorCode = kErrorSuccess;
    for (;;) {
        if (shouldStop && shouldStop())
            return Slot();
        int busy = 0;
        for (int k = 0; k < count_; ++k) {
            const QString path = slotPath(k);
            // Close-on-exec: a child started by another thread must not
            // inherit the lock and keep the slot after its holder let it go.
            const int fd = ::open(nameToBytes(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                errorCode = winErrorFromErrno(errno, ErrnoContext::General, path);
                continue;
            }
            const int locked = tryLockExclusive(fd);
            if (locked == 0) {
                errorCode = kErrorSuccess;
                return Slot(fd);
            }
            // Only EWOULDBLOCK counts as busy. Any other lock failure becomes the error, and that
            // file is not waited for.
            if (locked == EWOULDBLOCK)
                ++busy;
            else
                errorCode = winErrorFromErrno(locked, ErrnoContext::General, path);
            ::close(fd);
        }
        // Only slots that another holder keeps are worth waiting for.
        if (busy == 0)
            return Slot();
        // Reset before sleeping, so a following round that stops on shouldStop reports 0 rather
        // than an older failure.
        errorCode = kErrorSuccess;
        std::this_thread::sleep_for(std::chrono::milliseconds(sliceMs));
    }
}

} // namespace platform
