#pragma once

#include "engine/ScanWorker.h"
#include "model/ScanGroupDevice.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TGroupPoolScan;
class TScanFileImage;
class TScanItem;
struct TScanFileImageWork;

// One worker of the similar-images pool: takes batches of consecutive items
// (a batch a dead worker left first), brings each comparable item's
// fingerprint up to date, then has the batch grouped on the main thread and
// waits for it. An exception on one item marks that item and goes on; one
// anywhere else ends the worker as a crash, and the batch in hand is left to
// the pool for another worker.
class TScanFileImageTh : public TScanWorker {
public:
    TScanFileImageTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileImage& pool);
    ~TScanFileImageTh() override;

    TScanFileImage* const Pool;
    // The batch in hand: the worker's own, or one a dead worker left.
    TWorkBatch Batch;

protected:
    void Execute() override;

private:
    void Run();
    // False when the worker was stopped before the batch's end.
    bool ProcessItems(int32_t from);
    void ProcessItem(TScanItem& item);
    void GroupBatch();
    void EndOfThread();
    void LeaveBatch();

    // The last batch the worker's own list gave it: the list holds its
    // place there, which a batch taken over must not move.
    TWorkBatch m_own;
    std::unique_ptr<TScanFileImageWork> m_work;
    // The item being processed, null between items: only an exception that
    // escapes while it is in hand makes it a crash file.
    TScanItem* m_currentItem = nullptr;
    int32_t m_nextIndex = 0;
    int32_t m_requeued = 0;
    bool m_grouped = false;
};
