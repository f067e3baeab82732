#include "db/DBLiteRwLock.h"

#include <system_error>
#include <thread>

namespace {

void check(int result, const char* what)
{
    if (result != 0)
        throw std::system_error(result, std::generic_category(), what);
}

// Sections under a table's lock last microseconds, while a thread that
// sleeps on the lock costs a sleep and a wake-up: with many workers writing
// rows, those dominated a scan. A short spin first takes most of them.
constexpr int kSpinTries = 256;

// A waiter that outlasts the spin gives its processor away a few times
// before it sleeps on the lock. With eight workers on the files table nearly
// every take found it held, and each sleep and wake-up cost more than the
// sections: a first scan of 100,000 files took 2.9-4.3 s with the sleeps and
// 1.3-1.4 s with the yields in alternated runs (CPU 5-6 s against 2.4 s);
// a longer spin alone helped on an idle machine only and doubled the time
// under load, where the holder may be the thread waiting for a processor.
constexpr int kYieldTries = 64;

template <class TryOnce>
bool spinFor(TryOnce tryOnce)
{
    for (int i = 0; i < kSpinTries; ++i) {
        if (tryOnce())
            return true;
        DBLiteCpuRelax();
    }
    for (int i = 0; i < kYieldTries; ++i) {
        std::this_thread::yield();
        if (tryOnce())
            return true;
    }
    return false;
}

} // namespace

DBLiteRwLock::DBLiteRwLock()
{
    pthread_rwlockattr_t attributes;
    check(pthread_rwlockattr_init(&attributes), "pthread_rwlockattr_init");
    // glibc's readers-first default would let overlapping readers hold a
    // writer off for ever; the non-recursive writer preference does not.
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
    const int result = pthread_rwlock_init(&lock_, &attributes);
    pthread_rwlockattr_destroy(&attributes);
    check(result, "pthread_rwlock_init");
}

DBLiteRwLock::~DBLiteRwLock()
{
    pthread_rwlock_destroy(&lock_);
}

void DBLiteRwLock::lock()
{
    if (pthread_rwlock_trywrlock(&lock_) == 0) {
        CountExclusive(false);
        return;
    }
    if (!spinFor([this] { return pthread_rwlock_trywrlock(&lock_) == 0; }))
        check(pthread_rwlock_wrlock(&lock_), "pthread_rwlock_wrlock");
    CountExclusive(true);
}

bool DBLiteRwLock::try_lock()
{
    if (pthread_rwlock_trywrlock(&lock_) != 0)
        return false;
    CountExclusive(false);
    return true;
}

void DBLiteRwLock::CountExclusive(bool contended)
{
    // The holder alone writes: a load and a store, no locked instruction.
    exclusiveTakes_.store(exclusiveTakes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (contended)
        contendedTakes_.store(contendedTakes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void DBLiteRwLock::unlock()
{
    pthread_rwlock_unlock(&lock_);
}

void DBLiteRwLock::lock_shared()
{
    if (spinFor([this] { return try_lock_shared(); }))
        return;
    check(pthread_rwlock_rdlock(&lock_), "pthread_rwlock_rdlock");
}

bool DBLiteRwLock::try_lock_shared()
{
    return pthread_rwlock_tryrdlock(&lock_) == 0;
}

void DBLiteRwLock::unlock_shared()
{
    pthread_rwlock_unlock(&lock_);
}
