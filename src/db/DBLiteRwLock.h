#pragma once

#include <pthread.h>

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

private:
    pthread_rwlock_t lock_;
};
