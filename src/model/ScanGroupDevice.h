#pragma once

#include "model/ScanItemDevice.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TGroupPool;
class TGroupPoolDevice;
class TGroupPoolScan;
class TScanItem;
struct TFoundFile;

// The scan items of one work list, in the order they were added or sorted.
using TScanItemList = std::vector<std::unique_ptr<TScanItem>>;

// States of a work list.
enum : int32_t {
    kDeviceOpen = 0,
    kDeviceExhausted = 2, // every position handed out
};

// A worker's batch of consecutive items in a similar-media pool. A worker
// keeps the same record from call to call: what it holds is given back as
// done when it asks for more.
struct TWorkBatch {
    int32_t First = -1; // -1 when empty
    int32_t Last = -1;
    const TScanItemList* Items = nullptr; // null: no work
    TGroupPoolDevice* Device = nullptr;
};

// A worker's share in an exact pool: runs of at least two consecutive items
// equal under the pool's grouping key, in list order, and the number of
// positions the share passed over (runs and the single items between them).
struct TWorkRuns {
    std::vector<std::pair<int32_t, int32_t>> Runs; // first and last position
    int32_t Covered = 0;
    // The positions the share passed over, First to End - 1; they stay as
    // handed out while Covered counts the progress.
    int32_t First = 0;
    int32_t End = 0;
    const TScanItemList* Items = nullptr; // null: no work
    TGroupPoolDevice* Device = nullptr;
};

// How many items a share of runs may reach in an exact pool: by the size of
// the run's first item when content is compared with the whole-file hash,
// else 150.
int32_t RunLimitBySize(uint64_t size, bool compareContentWithSameCRC2);

// The most items in a batch and the byte budget of a batch, by pool kind.
struct TBatchLimits {
    int32_t Cap;
    uint64_t Budget;
};
TBatchLimits BatchLimitsOfKind(int8_t kind);

// One storage device's share of a pool: the items found on it, and the
// hand-out of those items to the pool's workers, never more than MaxWorkers
// of them at once. Items are added only while files are identified (each
// device by its own thread) or merged before the workers start; while
// workers run the list itself stays as it is and each position is handed
// out once.
class TGroupPoolDevice : public TScanItemDevice {
public:
    // `maxWorkers` below 1 counts as 1.
    TGroupPoolDevice(const QString& name, TGroupPool& pool, int32_t maxWorkers, bool removableOrRemote);
    ~TGroupPoolDevice() override;
    TGroupPoolDevice(const TGroupPoolDevice&) = delete;
    TGroupPoolDevice& operator=(const TGroupPoolDevice&) = delete;

    const QString Name;
    const int32_t MaxWorkers;
    // Read without the lock when a worker chooses a list; a stale value only
    // sends it to try another.
    std::atomic<int32_t> ActiveWorkers{0};
    std::atomic<int32_t> DoneCount{0};
    std::atomic<int32_t> State{kDeviceOpen};
    // Position of the last item handed out; only moves forward. Guarded by
    // the list's lock while workers run.
    int32_t LastIndex = -1;
    TScanItemList Items;
    TGroupPool* const Pool;
    TGroupPoolScan* const Scan;
    const bool bRemovableOrRemote;

    // Builds a scan item on this list from what the identification found and
    // appends it.
    TScanItem* AddItem(TFoundFile& found, bool nameByReference);

    // The hand-out. Each gives back the worker's previous share on this list
    // as done and hands out the next one, admitting the worker when it is new
    // here and the list has room. A worker that comes back to an exhausted
    // list leaves it. No work: the batch's Items stays null.
    void TakeBatch(TWorkBatch& batch);
    // True when the worker got a share; a share may hold no runs.
    bool TakeRuns(TWorkRuns& runs);
    // A worker that dies while admitted gives its place back.
    void ReleaseWorker();

    // Frees every item; the list is then empty.
    void Free();

    // What the items ask of their list.
    int8_t PoolKind() const override;
    std::pmr::memory_resource* PoolHeap() const override;
    const TScanCriteria& Criteria() const override;
    uint32_t ItemDateType() const override;
    int32_t HashAlgo() const override;
    bool RegroupEmptyMetadata() const override;
    bool CompareCodecByFamily() const override;
    bool IsRemovableOrRemote() const override;
    QString WpdShellPath(const QString& deviceName, const QString& itemPath) const override;
    TWpdCopier* WpdCopier() const override;
    TScanSkips* Skips() const override;
    bool IsForcedPair(const TScanItem& a, const TScanItem& b) const override;

private:
    // Move LastIndex over the next batch or share; inside Lock.
    void NextBatch();
    void NextRuns(TWorkRuns& runs);
    // Whether a worker may take work here: a continuing worker while the
    // list is open, a new one while the list is open and has room (it is
    // then admitted). A continuing worker at an exhausted list leaves it.
    // Inside Lock.
    bool AdmitLocked(bool continuing);

    // Guards admission, the hand-out and the progress counts.
    std::mutex Lock;
};
