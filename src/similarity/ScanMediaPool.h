#pragma once

#include "engine/ScanWorkerPool.h"
#include "model/ScanGroupDevice.h"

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
// batch by batch, and each finished batch is grouped on the main thread, one
// batch at a time. The batch a dead worker left is taken over by the next
// worker that asks for work.
class TScanMediaPool : public TScanWorkerPool {
public:
    // Takes the scan's crash bookkeeping.
    TScanMediaPool(TGroupPoolScan& scan, int8_t kind, QString logModule);

    void StartScan() override;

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
};
