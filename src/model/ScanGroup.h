#pragma once

#include "model/ScanGroupDevice.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "platform/Messages.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

class TGroupPoolScan;
class TScanItem;
class TThreadPause;
struct TFoundFile;

// The status of a scan and of each of its pools. A pool never takes
// ssEnding, which only the scan uses.
enum eGroupPoolSStatus : int32_t {
    ssWaitingRun = 0,
    ssRun = 1,
    ssPausing = 2,
    ssPause = 3,
    ssAborting = 4,
    ssAboarted = 5,
    ssEnding = 6,
    ssEnded = 7,
};
using eScanSStatus = eGroupPoolSStatus;

// "WaitingRun", "Run", ... ; "Unexpected case" for any other value.
QString SStatusToText(int32_t status);

// To the scan's message window: wParam the pool's worker count, lParam how
// many of them are paused.
constexpr uint32_t WM_SCAN_PROGRESS = platform::WM_USER + 34;

// The comparison pool of one media kind, the base of the exact pool and of
// the three similar-media pools. It holds the scan's candidate files as scan
// items in one work list per storage device, its workers and its groups, and
// keeps its status.
//
// Locks: the scan's lock guards Threads, PausedThreads and the status changes
// of Stop, Pause, Resume, SetPaused and the workers' bookkeeping; each work
// list has its own lock for the hand-out; Groups has its own when several
// threads add groups.
//
// A derived pool: sets GroupingKey and bTolerance in its constructor (and
// Groups->SetLock(true) when several threads add groups); its StartScan sets
// ssRun and creates its workers, appending each to Threads inside the scan's
// lock; its workers take work through TakeItems or TakeRuns and make groups
// with AddGroup; a worker stopping at its pause point counts itself in
// PausedThreads inside the lock, calls PostPauseProgress, and SetPaused once
// every worker is paused; the last worker to end calls ClearData(true) and
// OnGroupPoolTerminated inside the lock. Stop, Pause and Resume work inside
// the scan's lock.
class TGroupPool : public TGroupItemsPool {
public:
    // One work list per entry of the process-wide disk list, in its order,
    // whether or not any file lies on the device.
    TGroupPool(TGroupPoolScan& scan, int8_t kind);
    // Frees everything; neither stops nor frees worker threads.
    ~TGroupPool() override;
    TGroupPool(const TGroupPool&) = delete;
    TGroupPool& operator=(const TGroupPool&) = delete;

    // On the main thread, when the scan's message window runs the pool.
    virtual void StartScan() = 0;
    // Asks every worker to end and sets ssAborting.
    virtual void Stop() = 0;
    // From ssRun only; false otherwise.
    virtual bool Pause() = 0;
    // From ssPause only; false otherwise.
    virtual bool Resume() = 0;

    // Items. Each identification thread adds to the list of its own device.
    // Throws ExceptionEx for an index that names no work list.
    TScanItem* AddFileItem(int32_t deviceIndex, TFoundFile& found, bool nameByReference);
    // The same in two steps, for an identification that builds the items
    // of one device on several threads: MakeFileItem builds an item of the
    // device's list (any thread), AppendFileItem adds it (the device's own
    // thread, in the order the files were met).
    std::unique_ptr<TScanItem> MakeFileItem(int32_t deviceIndex, TFoundFile& found);
    TScanItem* AppendFileItem(int32_t deviceIndex, std::unique_ptr<TScanItem> item);
    TScanItem* AddItemToDevice(TGroupPoolDevice& device, TFoundFile& found, bool nameByReference);

    // The hand-out to the workers. A similar-media worker stays on its list
    // until the list is exhausted, then moves to the least loaded list; it
    // has no work when the batch's Items stays null.
    void TakeItems(TWorkBatch& batch);
    // An exact-pool worker stays on the list it was admitted to; false when
    // it gets no more work.
    bool TakeRuns(TWorkRuns& runs);
    // Before the exact pool's workers start: moves every item into one list
    // and sorts it by the grouping key, largest first, so that equal items
    // stand together.
    void MergeDevices();

    // Maps each comparable item's file number to the item; a number met
    // twice keeps the later item.
    void MapSubHashKeys();
    // Appends the comparable items, with `onlyUngrouped` only those in no
    // group, list by list.
    void CollectItems(std::vector<TScanItem*>& target, bool onlyUngrouped) const;

    // Makes a group of found files led by `first`, with `second` when not
    // null, and appends it to Groups.
    TGroupItems* AddGroup(TScanItem* first, TScanItem* second);
    // Gives each comparable item in no group a group of its own and posts
    // them to the scan's page (an empty batch too).
    void AddSingleItemGroups();

    // Closes the pool after its last worker ended, inside the scan's lock:
    // ssRun becomes ssEnded (with the one-item groups when the criteria ask
    // for them), ssAborting becomes ssAboarted; the scan is told ssEnded in
    // any case.
    void OnGroupPoolTerminated();
    // Frees the working data; without `keepResults` also the groups, the work
    // lists' items and the heap. Calling it again changes nothing more.
    void ClearData(bool keepResults);

    // Posts WM_SCAN_PROGRESS to the scan's message window. Any thread.
    void PostPauseProgress();
    // Every worker stopped at its pause point: ssPause, told to the scan.
    void SetPaused();
    // The number of workers, read inside the scan's lock.
    int32_t GetThreadCount();
    // The items of all work lists, counted once and then kept: moving items
    // between lists keeps the total.
    int32_t GetItemCount();
    // Adds the positions given back as done to `done` and the item count to `total`.
    void AddProgress(int32_t& done, int32_t& total);
    // Nothing: the main thread never runs a nested event loop, so long steps
    // belong on workers.
    void ProcessMessagesEachSecond();
    // Back to ssWaitingRun, before the identical-files pool runs again for
    // the duplicate folders.
    void ResetStatus();

    // What the groups ask of their pool.
    int8_t PoolKind() const override;
    // Media pools hide all their groups while HiddenGroups is not 0; the
    // identical-files pool hides its file groups by bit 0 and its folder
    // groups by bit 1.
    bool IsGroupHidden(const TGroupItems& group) const override;

    // The workers, which free themselves when they end.
    std::vector<TThreadPause*> Threads;
    int32_t PausedThreads = 0;
    std::vector<std::unique_ptr<TGroupPoolDevice>> Devices;
    std::unique_ptr<TGroup_GroupItems> Groups;
    // File number -> item; null until MapSubHashKeys and after ClearData.
    std::unique_ptr<std::map<uint32_t, TScanItem*>> SubHashKeys;
    std::atomic<int32_t> Status{ssWaitingRun};
    std::atomic<int32_t> ItemCount{-1};
    // Set on the main thread by the scan's show and hide buttons.
    std::atomic<uint32_t> HiddenGroups{0};
    const int8_t Kind;
    // Set by the derived constructor: the eGroupingKey of the pool's kind,
    // and whether some criterion of that kind has a tolerance.
    uint32_t GroupingKey = 0;
    bool bTolerance = false;
    // The pool's own heap for sub-hash buffers; null after the full clear.
    std::unique_ptr<std::pmr::synchronized_pool_resource> Heap;
    TGroupPoolScan* const Scan;

private:
    // The work list of `deviceIndex`; throws ExceptionEx when there is none.
    TGroupPoolDevice& DeviceOfIndex(int32_t deviceIndex) const;
};
