#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// A counting semaphore that every process of the user shares: `count` slot
// files in the runtime folder, named after the semaphore, each held with an
// exclusive flock. The kernel drops the lock of a holder that dies, so a
// crashed program never keeps a slot.
namespace platform {

class SlotSemaphore {
public:
    // One held slot; destroying it frees the slot.
    class Slot {
    public:
        Slot() = default;
        explicit Slot(int fd) : fd_(fd) {}
        Slot(Slot&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
        Slot& operator=(Slot&& other) noexcept;
        ~Slot() { release(); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        bool held() const { return fd_ >= 0; }
        void release();

    private:
        int fd_ = -1;
    };

    // `count` below 1 counts as 1.
    SlotSemaphore(const QString& name, int count);

    int count() const { return count_; }
    // The slot files: runtimeDir() + "/" + name + "." + k, k from 0.
    QString slotPath(int k) const;

    // Takes a free slot, trying again every `sliceMs` until one frees up.
    // Answers an unheld slot when `shouldStop` answered true (`errorCode` 0),
    // or when no slot file could be opened at all (`errorCode` the Windows
    // code of the last failure).
    Slot acquire(const std::function<bool()>& shouldStop, uint32_t& errorCode, int sliceMs = 20) const;

private:
    QString name_;
    int count_;
};

} // namespace platform
