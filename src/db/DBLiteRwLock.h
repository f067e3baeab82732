#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

// One step of a spinning wait: tells the core that it spins.
inline void DBLiteCpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The table's reader/writer lock: shared for readers, exclusive for writers,
// not re-entrant. Writers are preferred, so a steady stream of readers (the
// grid, the scan workers' lookups) cannot starve an insertion. Meets the
// SharedMutex requirements, for std::unique_lock and std::shared_lock.
class DBLiteRwLock {
public:
    DBLiteRwLock();
    ~DBLiteRwLock();
    DBLiteRwLock(const DBLiteRwLock&) = delete;
    DBLiteRwLock& operator=(const DBLiteRwLock&) = delete;

    void lock();
    bool try_lock();
    void unlock();
    void lock_shared();
    bool try_lock_shared();
    void unlock_shared();

    // Exclusive takes since construction, and those of them that found the
    // lock taken: what a benchmark weighs a change of lock granularity by.
    uint64_t ExclusiveTakes() const { return exclusiveTakes_.load(std::memory_order_relaxed); }
    uint64_t ContendedExclusiveTakes() const { return contendedTakes_.load(std::memory_order_relaxed); }

private:
    void CountExclusive(bool contended);

    pthread_rwlock_t lock_;
    // Written only by the exclusive holder; read by anyone.
    std::atomic<uint64_t> exclusiveTakes_{0};
    std::atomic<uint64_t> contendedTakes_{0};
};
