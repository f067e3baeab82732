#include "db/DBLiteWriteQueue.h"

#include "db/DBLiteRowSection.h"
#include "db/DBLiteRwLock.h"
#include "db/DBLiteTable.h"

#include <thread>

namespace {

// A write waits first by spinning, trying the lock now and then, as its
// queue's lock holder usually applies it within a few microseconds; then by
// giving its processor away a few times; then it sleeps on the lock itself,
// so that a write queued after the last holder looked is never left behind.
constexpr int kSpinTries = 512;
constexpr int kLockTryEvery = 16;
constexpr int kYieldTries = 16;
// A holder that keeps finding new writes hands over after this many rounds:
// the writers left queued take the lock themselves.
constexpr int kApplyRounds = 8;

} // namespace

void DBLiteWriteQueue::Run(DBLiteTable& table, DBLiteQueuedWrite& write)
{
    write.done_.store(false, std::memory_order_relaxed);
    write.error_ = nullptr;
    write.next_ = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(write.next_, &write, std::memory_order_release, std::memory_order_relaxed)) {
    }
    for (int tries = 0; !write.done_.load(std::memory_order_acquire); ++tries) {
        if (tries >= kSpinTries + kYieldTries)
            TakeLockAndApply(table, true);
        else if (tries % kLockTryEvery == 0)
            TakeLockAndApply(table, false);
        else if (tries < kSpinTries)
            DBLiteCpuRelax();
        else
            std::this_thread::yield();
    }
    if (write.error_)
        std::rethrow_exception(write.error_);
}

void DBLiteWriteQueue::TakeLockAndApply(DBLiteTable& table, bool wait)
{
    if (wait)
        DBLiteLockExclusive(table);
    else if (!DBLiteTryLockExclusive(table))
        return;
    struct Unlock {
        DBLiteTable& table;
        ~Unlock() { DBLiteUnlockExclusive(table); }
    } unlock{table};
    ApplyQueued(table);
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
