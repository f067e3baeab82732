#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

// Which thread of this process holds which row of one table, kept beside the
// lock words of the file. A lock word holds a bare thread id, which cannot
// tell a worker that still runs from one that ended (an exception, a return
// without UnlockRow), from a process that ended, or from a later thread that
// got the same id; this record can, so that no thread waits for ever on a row
// that nobody will give back.
//
// Lock order: the table's reader/writer lock before this record's mutex,
// never the other way round; no wait here holds the table's lock.
class DBLiteRowOwners {
public:
    enum class Holder {
        Caller,     // the calling thread
        LiveThread, // another thread that still runs
        Gone,       // a thread or process that ended, or a holder this process never saw
    };

    // Who holds the row whose lock word is `lockWord` (not 0).
    Holder HolderOf(uint64_t rowId, uint32_t lockWord) const;
    // The calling thread has just set the row's lock word to its id.
    void Hold(uint64_t rowId);
    // The row's lock word has just been cleared (or the row given back).
    void Release(uint64_t rowId);
    // Forgets and answers the rows held under thread id `threadId`.
    std::vector<uint64_t> TakeRowsOf(uint32_t threadId);
    // Forgets every row: the table was closed or emptied.
    void Clear();

    // Waiting for a row: the caller takes the generation before it looks at
    // the lock word, then waits until a row has been released since then, or
    // for `timeout` at most, so that a release in between is never missed.
    uint64_t Generation() const;
    void WaitForRelease(uint64_t generation, std::chrono::milliseconds timeout);

private:
    struct Owner {
        uint32_t ThreadId;
        uint64_t Incarnation;
    };

    void Changed(); // under mutex_

    mutable std::mutex mutex_;
    std::condition_variable released_;
    uint64_t generation_ = 0;
    std::unordered_map<uint64_t, Owner> rows_;
};

// The calling thread's incarnation: a number that no other thread of the
// process ever gets, alive from the first call until the thread ends.
uint64_t DBLiteThreadIncarnation();
bool DBLiteIncarnationAlive(uint64_t incarnation);
