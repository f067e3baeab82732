#pragma once

#include "foundation/FileHasher.h"
#include "foundation/ThreadPause.h"

#include <atomic>
#include <cstdint>

class DBLiteTableSet;
class TGroupPoolScan;
class TScanWorkerPool;

// How a worker's end is reported to its pool.
enum : int32_t {
    kWorkerEnded = 3,
    kWorkerDied = 4,
};

// What every worker of a comparison pool shares: its index among the pool's
// workers, its pause point, its stop flag for long steps, its place on the
// cache tables and the report of its end. Its pool owns it and joins it.
class TScanWorker : public TThreadPause {
public:
    TScanWorker(int32_t threadIndex, TGroupPoolScan& scan, TScanWorkerPool& pool);

    TGroupPoolScan* const Scan;
    const int32_t ThreadIndex;
    // True until the work loop completed normally: still true at the end
    // means the worker died.
    std::atomic<bool> bRunning{true};
    int32_t ItemsTreated = 0;

    // Parks the worker when a pause was asked for, counting it among the
    // pool's paused workers while the pool is pausing.
    void PausePoint();
    // Set when the worker is asked to stop; long steps read it.
    const TCancelFlag* StopFlag() const { return &m_stop; }

protected:
    void TerminatedSet() override;
    // Takes a place on the cache tables when they are open.
    void RegisterOnTables();
    // The last thing the thread does: the pool's bookkeeping of its end
    // (kWorkerEnded or kWorkerDied), then leaving the cache tables. The pool
    // may have ended on return: nothing of it is touched afterwards.
    void ReportEnd(int32_t change);

private:
    TScanWorkerPool* const m_owner;
    TCancelFlag m_stop{false};
    DBLiteTableSet* m_tables = nullptr;
};
