#pragma once

#include "engine/ScanWorker.h"
#include "engine/ScanWorkerPool.h"
#include "model/ScanGroupDevice.h"
#include "similarity/ScanFileImagePool.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TCrashFiles;
class TScanItem;
class TScanMediaBatchTh;
struct TGroupsUpdate;

// Entry points for tests of a similar-media pool, empty in the program; set
// before StartScan.
struct TScanMediaHooks {
    // Replaces the processing of one comparable item.
    std::function<void(TScanMediaBatchTh&, TScanItem&)> ProcessItem;
    // Runs on a worker after it took each batch, before its items; an
    // exception thrown here ends the worker as a crash.
    std::function<void(TScanMediaBatchTh&)> AfterTake;
    // Runs on the main thread before each batch is grouped; an exception
    // thrown here reaches the worker and ends it as a crash.
    std::function<void(TScanMediaBatchTh&)> BeforeGrouping;
};

// The batch loop of a similar-media worker: takes batches of consecutive
// items (a batch a dead worker left first), brings each comparable item up
// to date, then has the batch grouped on the main thread and waits for it.
// An exception on one item marks that item and goes on; one anywhere else
// ends the worker as a crash: only the item in hand then becomes a crash
// file, and the rest of the batch is left to the pool for another worker.
class TScanMediaBatchTh : public TScanWorker {
public:
    // `logModule` names the worker's records in the log ("ScanFileAudioTh").
    TScanMediaBatchTh(int32_t threadIndex, TGroupPoolScan& scan, TScanWorkerPool& pool, TLeftWork<TLeftBatch>& left,
                      const TScanMediaHooks& hooks, TCrashFiles* crashFiles, QString logModule);

    // The batch in hand: the worker's own, or one a dead worker left.
    TWorkBatch Batch;

protected:
    void Execute() override;

    // On the worker's thread before its first batch.
    virtual void Prepare() {}
    // Brings one comparable item up to date; an exception marks the item.
    virtual void ProcessItem(TScanItem& item) = 0;
    // Groups the batch, on the main thread.
    virtual std::unique_ptr<TGroupsUpdate> GroupItems() = 0;

    void Log(int32_t line, const char* function, const QString& message, int32_t level, const QString& dump) const;

private:
    void Run();
    // False when the worker was stopped before the batch's end.
    bool ProcessItems(int32_t from);
    void GroupBatch();
    void EndOfThread();
    void LeaveBatch();

    TGroupPool* const m_pool;
    TLeftWork<TLeftBatch>& m_left;
    const TScanMediaHooks& m_hooks;
    TCrashFiles* const m_crashFiles;
    const QString m_logModule;
    // The last batch the worker's own list gave it: the list holds its
    // place there, which a batch taken over must not move.
    TWorkBatch m_own;
    // The item being processed, null between items.
    TScanItem* m_currentItem = nullptr;
    int32_t m_nextIndex = 0;
    int32_t m_requeued = 0;
    bool m_grouped = false;
};
