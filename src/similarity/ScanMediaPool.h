#pragma once

#include "engine/ScanWorkerPool.h"
#include "model/ScanGroupDevice.h"
#include "similarity/ScanMediaBatchOrder.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TCrashFiles;
class TScanItem;
class TScanMediaTh;
struct TGroupsUpdate;

// Entry points for tests, empty in the program; set before StartScan.
struct TScanMediaHooks {
    // Replaces the processing of one comparable item.
    std::function<void(TScanMediaTh&, TScanItem&)> ProcessItem;
    // Runs on a worker after it took each batch, before its items; an
    // exception thrown here ends the worker as a crash.
    std::function<void(TScanMediaTh&)> AfterTake;
    // Runs on the main thread before each batch is grouped; an exception
    // thrown here reaches the worker and ends it as a crash.
    std::function<void(TScanMediaTh&)> BeforeGrouping;
};

// A batch a dead worker left: its items from ResumeAt on still need their
// fingerprints, and the whole range its grouping.
struct TLeftBatch {
    TWorkBatch Batch;
    int32_t ResumeAt = 0;
    int32_t Requeued = 0;
};

// Counts the batch's positions as done on its work list, for a batch that
// its own worker will not give back.
void CountBatchDone(const TWorkBatch& batch);

// A similar-media pool: its workers bring each item's fingerprint up to date
// batch by batch, and the finished batches are grouped on the main thread,
// one batch at a time, in the order of the work lists (see TBatchOrder), so
// that the groups and their masters depend on the files alone. The batch a
// dead worker left is taken over by the next worker that asks for work.
class TScanMediaPool : public TScanWorkerPool {
public:
    // Takes the scan's crash bookkeeping.
    TScanMediaPool(TGroupPoolScan& scan, int8_t kind, QString logModule);

    void StartScan() override;

    // On the main thread: a worker's finished batch, grouped now or when
    // every earlier one has been; the batches whose turn came are grouped
    // and their results posted.
    void HandBatch(const TWorkBatch& batch);
    // On a worker, before it reports its end: a batch that will never be
    // grouped no longer holds up those after it.
    void PassOverBatch(const TWorkBatch& batch);
    // On a worker of a stopped pool, before it reports its end: what is
    // held is grouped at once, since the batches before it may never come.
    void GroupHeldAfterStop();

    // On the main thread, one batch at a time: places the batch's items into
    // groups; the groups made and the items added to earlier groups, or null.
    virtual std::unique_ptr<TGroupsUpdate> ManageItems(const TWorkBatch& batch) = 0;

    TLeftWork<TLeftBatch> LeftBatches;
    TScanMediaHooks Hooks;
    // The crash bookkeeping of the program; null records nothing.
    TCrashFiles* CrashFiles = nullptr;

protected:
    void ReleaseWork() override;
    // Frees the grouping's working data once no worker is left.
    virtual void FreeGrouping() {}

private:
    // Groups the batches whose turn came, all that are held once stopped.
    void GroupHeldBatches();
    void GroupBatch(const TWorkBatch& batch);

    // On the main thread, in a worker's synchronous call; in ReleaseWork
    // once no worker is left, when no such call can run.
    TBatchOrder m_order;
    // Set while held batches are grouped: a batch handed over from inside,
    // while the message loop has its turn, is only held.
    bool m_grouping = false;
};
