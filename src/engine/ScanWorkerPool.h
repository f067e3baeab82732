#pragma once

#include "engine/ScanWorker.h"
#include "model/ScanGroup.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Work that a dead worker left, handed out again ahead of new work by the
// next worker that asks. Any thread.
template <class Work>
class TLeftWork {
public:
    void Push(Work work)
    {
        std::lock_guard lock(m_mutex);
        m_left.push_back(std::move(work));
    }
    bool Take(Work& work)
    {
        std::lock_guard lock(m_mutex);
        if (m_left.empty())
            return false;
        work = std::move(m_left.front());
        m_left.pop_front();
        return true;
    }
    // Empties the queue, giving back what it held.
    std::deque<Work> TakeAll()
    {
        std::lock_guard lock(m_mutex);
        std::deque<Work> all;
        all.swap(m_left);
        return all;
    }

private:
    std::mutex m_mutex;
    std::deque<Work> m_left;
};

// The worker bookkeeping that the exact pool and the similar-media pools
// share: starting the workers, Stop, Pause and Resume, a worker's end (the
// replacement of a dead one while the pool runs or is pausing, the pause and
// end tests) and the pool's end.
//
// The pool keeps every worker it made and joins them when it is destroyed;
// each worker's end bookkeeping runs at the end of its own thread. The pool
// ends when its last worker ends or dies, whatever its status.
class TScanWorkerPool : public TGroupPool {
public:
    // `logModule` names the pool's records in the log.
    TScanWorkerPool(TGroupPoolScan& scan, int8_t kind, QString logModule);
    // Joins the workers a derived destructor left (see ShutdownWorkers).
    ~TScanWorkerPool() override;

    void Stop() override;
    bool Pause() override;
    bool Resume() override;

    // A worker's end, on the worker's thread: kWorkerEnded or kWorkerDied.
    void ThreadChangingStatus(TScanWorker* worker, int32_t change);
    // The worker count: the scan's limit, else the processor count.
    int32_t GetNumThreads() const;

protected:
    // A new worker of the pool's kind with the given index.
    virtual std::unique_ptr<TScanWorker> MakeWorker(int32_t threadIndex) = 0;
    // Whether a worker that died is replaced; false ends the pool's work
    // with the workers left.
    virtual bool ReplacesDeadWorker(const TScanWorker& worker);
    // Inside the scan's lock once no worker is left, before the pool closes:
    // frees the derived pool's working data.
    virtual void ReleaseWork() {}

    // Inside the scan's lock. A pool stopped before its turn has nothing to
    // run: it ends at once, and false is returned.
    bool TakeTurn();
    // Inside the scan's lock: sets ssRun, makes and starts `count` workers
    // and gives the log's list of their thread ids. A worker that cannot be
    // made is logged, unless the one before failed the same way, and left
    // out; with none at all the pool ends at once.
    QString StartWorkers(int32_t count);
    // Inside the scan's lock: makes, lists and starts one worker.
    TScanWorker* NewWorker(int32_t threadIndex);
    // Inside the scan's lock, when no worker is left.
    void EndPool();
    // Stops and joins every worker; their last reports then change nothing.
    // The first thing a derived destructor does, while what its workers use
    // is still there.
    void ShutdownWorkers();

    void Log(int32_t line, const QString& function, const QString& message, int32_t level,
             const QString& dump = QString()) const;

private:
    const QString m_logModule;
    // Every worker ever made; guarded by the scan's lock.
    std::vector<std::unique_ptr<TScanWorker>> m_workers;
    bool m_closing = false;
};
