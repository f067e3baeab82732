#pragma once

#include <atomic>
#include <exception>

class DBLiteTable;

// One write handed to the table's queue: `Apply` runs under the table's
// exclusive lock, on the thread that asked or on another one that holds the
// lock at the time. It must not depend on the thread it runs on (no row
// locks taken for "the calling thread"), and it touches only the table and
// the write's own memory, which stays in place until the asking thread has
// waited for it.
class DBLiteQueuedWrite {
public:
    DBLiteQueuedWrite() = default;
    DBLiteQueuedWrite(const DBLiteQueuedWrite&) = delete;
    DBLiteQueuedWrite& operator=(const DBLiteQueuedWrite&) = delete;

protected:
    ~DBLiteQueuedWrite() = default;

private:
    friend class DBLiteWriteQueue;
    virtual void Apply(DBLiteTable& table) = 0;

    DBLiteQueuedWrite* next_ = nullptr;
    std::exception_ptr error_;
    std::atomic<bool> done_{false};
};

// Many threads that each insert a row queue on the table's exclusive lock;
// handing the lock from thread to thread cost more than the insertions. Here
// a thread that finds the lock free takes it once and applies every write
// queued meanwhile, its own among them, while the others wait for their
// writes to be done instead of for the lock. A write that throws throws in
// the thread that asked for it; the others go on.
class DBLiteWriteQueue {
public:
    // Applies `write` under `table`'s exclusive lock (the write section with
    // its "W" flag) and returns once it is done, rethrowing what it threw.
    // The calling thread is registered with the table and holds none of its
    // locks.
    void Run(DBLiteTable& table, DBLiteQueuedWrite& write);

    // Run in two halves, for a thread that has more to do meanwhile: `Post`
    // queues the write, applies the queue at once if the lock is free and
    // returns; `Wait` returns once the write is done, rethrowing what it
    // threw. Every posted write is waited for before it goes away.
    void Post(DBLiteTable& table, DBLiteQueuedWrite& write);
    void Wait(DBLiteTable& table, DBLiteQueuedWrite& write);

private:
    // Under the lock: applies what is queued until the queue stays empty,
    // for a few rounds at most.
    void ApplyQueued(DBLiteTable& table);
    // False, with nothing applied, when the lock was held and `wait` is
    // not set.
    bool TakeLockAndApply(DBLiteTable& table, bool wait);

    std::atomic<DBLiteQueuedWrite*> head_{nullptr};
};

// Adapts a callable to a queued write.
template <class Write>
class DBLiteQueuedCall final : public DBLiteQueuedWrite {
public:
    explicit DBLiteQueuedCall(Write& write) : write_(write) {}

private:
    void Apply(DBLiteTable& table) override { write_(table); }
    Write& write_;
};
