#include "db/DBLiteWriteQueue.h"

#include "db/DBLiteRowSection.h"
#include "db/DBLiteRwLock.h"
#include "db/DBLiteTable.h"

#include <chrono>
#include <thread>

namespace {

// A write waits by spinning, trying the lock now and then, as the lock's
// holder usually applies it within a few microseconds; then by giving its
// processor away a few times; then in short sleeps, trying again after each.
// Only a write that all this did not bring through (readers that keep the
// lock, which a try does not hold off) queues on the lock itself: threads
// asleep on the lock woke one by one, each taking the lock to find its write
// done, a convoy that cost more than the writes; and a thread that yields
// without end keeps a processor from the workers.
constexpr int kSpinTries = 256;
constexpr int kLockTryEvery = 16;
constexpr int kYieldTries = 8;
constexpr int kNaps = 100;
constexpr std::chrono::microseconds kNap{50};
// A holder that keeps finding new writes hands over after this many rounds:
// the writers left queued take the lock themselves.
constexpr int kApplyRounds = 8;

} // namespace

void DBLiteWriteQueue::Run(DBLiteTable& table, DBLiteQueuedWrite& write)
{
    Post(table, write);
    Wait(table, write);
}

void DBLiteWriteQueue::Post(DBLiteTable& table, DBLiteQueuedWrite& write)
{
    write.done_.store(false, std::memory_order_relaxed);
    write.error_ = nullptr;
    write.next_ = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(write.next_, &write, std::memory_order_release, std::memory_order_relaxed)) {
    }
    try {
        TakeLockAndApply(table, false);
    } catch (...) {
        // The write stays queued: the wait takes the lock again, and rethrows.
    }
}

void DBLiteWriteQueue::Wait(DBLiteTable& table, DBLiteQueuedWrite& write)
{
    for (int tries = 1; !write.done_.load(std::memory_order_acquire); ++tries) {
        const bool spinning = tries < kSpinTries;
        const bool waiting = tries >= kSpinTries + kYieldTries + kNaps;
        if ((!spinning || tries % kLockTryEvery == 0) && TakeLockAndApply(table, waiting))
            continue;
        if (spinning)
            DBLiteCpuRelax();
        else if (tries < kSpinTries + kYieldTries)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(kNap);
    }
    if (write.error_)
        std::rethrow_exception(write.error_);
}

bool DBLiteWriteQueue::TakeLockAndApply(DBLiteTable& table, bool wait)
{
    if (wait)
        DBLiteLockExclusive(table);
    else if (!DBLiteTryLockExclusive(table))
        return false;
    struct Unlock {
        DBLiteTable& table;
        ~Unlock() { DBLiteUnlockExclusive(table); }
    } unlock{table};
    ApplyQueued(table);
    return true;
}

void DBLiteWriteQueue::ApplyQueued(DBLiteTable& table)
{
    for (int round = 0; round < kApplyRounds; ++round) {
        DBLiteQueuedWrite* queued = head_.exchange(nullptr, std::memory_order_acq_rel);
        if (!queued)
            return;
        // Pushed newest first: applied oldest first.
        DBLiteQueuedWrite* oldest = nullptr;
        while (queued) {
            DBLiteQueuedWrite* next = queued->next_;
            queued->next_ = oldest;
            oldest = queued;
            queued = next;
        }
        while (oldest) {
            DBLiteQueuedWrite* write = oldest;
            // Read before the write is marked done: its thread may then leave
            // and take the write's memory with it.
            oldest = write->next_;
            try {
                write->Apply(table);
            } catch (...) {
                write->error_ = std::current_exception();
            }
            write->done_.store(true, std::memory_order_release);
        }
    }
}
