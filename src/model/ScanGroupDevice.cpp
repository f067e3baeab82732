/*
 * Hands the items found on one storage device out to a pool's workers and answers the items'
 * questions about their pool and scan. A worker calls TakeBatch in similar-media pools or TakeRuns
 * in exact pools, passing the same record each time; under Lock the call credits the share it held
 * to DoneCount, lets AdmitLocked admit or release the worker, then NextBatch or NextRuns moves
 * LastIndex forward over the new share. State turns exhausted once LastIndex reaches the last
 * item, after which returning workers leave and new ones are refused. The size tables bound how
 * large a share may grow.
 */
#include "model/ScanGroupDevice.h"

#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "model/ScanItemOrder.h"

#include <algorithm>

namespace {

// Without content comparison by the whole-file hash, and for the smallest files.
constexpr int32_t kRunLimitDefault = 150;

} // namespace

int32_t RunLimitBySize(uint64_t size, bool compareContentWithSameCRC2)
{
    // Without whole-file hashing every share may reach 150 items whatever the sizes.
    if (!compareContentWithSameCRC2)
        return kRunLimitDefault;
    // Hashing whole files makes big ones slow: hand them out in small shares
    // so that the workers stay evenly loaded.
    struct Row {
        uint64_t MaxSize;
        int32_t Limit;
    };
    static constexpr Row kRows[] = {
        {1024, 150},
        {1048576, 100},
        {10485760, 50},
        {104857600, 10},
    };
    // Rows are tried smallest first, so e.g. a 5000000-byte head item falls in the 10485760 row
    // and gives 50; anything above 104857600 bytes falls through to 2.
    for (const Row& row : kRows)
        if (size <= row.MaxSize)
            return row.Limit;
    return 2;
}

TBatchLimits BatchLimitsOfKind(int8_t kind)
{
    switch (kind) {
    case skImage:
        return {20, 100000000};
    case skVideo:
        return {1, 500000000};
    case skAudio:
        return {15, 80000000};
    default:
        // Only the media pools take batches; anything else gets single items.
        return {1, 0};
    }
}

// Clamping MaxWorkers to at least 1 keeps the division by it in NextBatch defined and always lets
// one worker in.
TGroupPoolDevice::TGroupPoolDevice(const QString& name, TGroupPool& pool, int32_t maxWorkers,
                                   bool removableOrRemote)
    : Name(name)
    , MaxWorkers(std::max(maxWorkers, 1))
    , Pool(&pool)
    , Scan(pool.Scan)
    , bRemovableOrRemote(removableOrRemote)
{
}

TGroupPoolDevice::~TGroupPoolDevice()
{
    Free();
}

TScanItem* TGroupPoolDevice::AddItem(TFoundFile& found, bool nameByReference)
{
    Items.push_back(std::make_unique<TScanItem>(*this, found, nameByReference));
    return Items.back().get();
}

void TGroupPoolDevice::NextBatch()
{
    const int32_t count = int32_t(Items.size());
    // Nothing is left to hand out; LastIndex already sits on the last item.
    if (LastIndex == count - 1)
        return;
    const int32_t first = LastIndex + 1;
    // LastIndex is set to the first position before the loop, so a batch always holds at least one
    // item, even one that alone exceeds the budget.
    LastIndex = first;
    const TBatchLimits limits = BatchLimitsOfKind(Pool->Kind);
    // n spreads the remaining items evenly over MaxWorkers, at least 1 and at most the kind's Cap.
    const int32_t n = std::min(std::max((count - first) / MaxWorkers, 1), limits.Cap);
    uint64_t total = 0;
    int32_t countdown = n - 1;
    // LastIndex moves onto p only after p passes both checks. E.g. 10 items left, first 0, 2
    // workers, images: n = 5, countdown 4, LastIndex stops at 3, or earlier, before the item whose
    // size brings the total to 100000000 bytes.
    for (int32_t p = first; p < count; ++p) {
        total += Items[size_t(p)]->Size;
        if (countdown == 0 || total >= limits.Budget)
            break;
        LastIndex = p;
        --countdown;
    }
    if (LastIndex == count - 1)
        State = kDeviceExhausted;
}

void TGroupPoolDevice::NextRuns(TWorkRuns& runs)
{
    const int32_t count = int32_t(Items.size());
    const int32_t start = LastIndex;
    runs.Runs.clear();
    if (start + 2 >= count) {
        // Fewer than two items left: nothing can form a run.
        LastIndex = count - 1;
        State = kDeviceExhausted;
        runs.Covered = count - 1 - start;
        return;
    }
    const uint32_t key = Pool->GroupingKey;
    // When content is compared with the whole-file hash the share's limit shrinks with the size of
    // each run's first item.
    const bool bySize = Criteria().bCompareContentWithSameCRC2;
    int32_t total = 0;
    int32_t end = count - 1;
    // E.g. start -1, ten items where 0..2 share the key, 3 stands alone and 4..9 share the key,
    // limit 150: runs (0,2) and (4,9) give total 9, the loop stops at b = 10, end stays 9 and
    // Covered is 10.
    for (int32_t a = start + 1;;) {
        const TScanItem& head = *Items[size_t(a)];
        int32_t b = a + 1;
        while (b < count && SameGroupingKey(head, *Items[size_t(b)], key))
            ++b;
        if (b - a >= 2) {
            runs.Runs.emplace_back(a, b - 1);
            total += b - a;
        }
        // A run is never split: the limit is tested once the run is whole.
        if (total >= RunLimitBySize(head.Size, bySize)) {
            end = b - 1;
            break;
        }
        if (b + 1 >= count) // at most one item left
            break;
        a = b;
    }
    LastIndex = end;
    // Covered counts the single items between runs as well, so the DoneCount credited over all
    // shares can reach the whole list.
    runs.Covered = end - start;
    if (end == count - 1)
        State = kDeviceExhausted;
}

bool TGroupPoolDevice::AdmitLocked(bool continuing)
{
    if (State == kDeviceExhausted) {
        // Only a continuing worker holds a place to give back; a new worker refused here was never
        // counted.
        if (continuing)
            --ActiveWorkers;
        return false;
    }
    if (continuing)
        return true;
    if (ActiveWorkers >= MaxWorkers)
        return false;
    ++ActiveWorkers;
    return true;
}

void TGroupPoolDevice::TakeBatch(TWorkBatch& batch)
{
    const auto giveNothing = [&batch] {
        batch.First = -1;
        batch.Last = -1;
        batch.Items = nullptr;
        batch.Device = nullptr;
    };
    // An empty list is marked exhausted without taking the lock, as no position can ever be handed
    // out from it.
    if (Items.empty()) {
        State = kDeviceExhausted;
        giveNothing();
        return;
    }
    std::lock_guard lock(Lock);
    // A worker counts as continuing only when its previous share came from this very list; a share
    // from another list is not credited here.
    const bool continuing = batch.Items == &Items;
    if (continuing)
        DoneCount += batch.Last - batch.First + 1;
    if (!AdmitLocked(continuing)) {
        giveNothing();
        return;
    }
    // First is read before NextBatch moves LastIndex, so First..Last covers exactly the new batch.
    batch.First = LastIndex + 1;
    NextBatch();
    batch.Last = LastIndex;
    batch.Items = &Items;
    batch.Device = this;
}

bool TGroupPoolDevice::TakeRuns(TWorkRuns& runs)
{
    const auto giveNothing = [&runs] {
        runs.Runs.clear();
        runs.Covered = 0;
        runs.Items = nullptr;
        runs.Device = nullptr;
        return false;
    };
    if (Items.empty()) {
        State = kDeviceExhausted;
        return giveNothing();
    }
    std::lock_guard lock(Lock);
    const bool continuing = runs.Items == &Items;
    if (continuing)
        DoneCount += runs.Covered;
    if (!AdmitLocked(continuing))
        return giveNothing();
    runs.First = LastIndex + 1;
    NextRuns(runs);
    // End is one past the share's last position, so End - First equals the Covered that the
    // worker's next call will credit.
    runs.End = LastIndex + 1;
    runs.Items = &Items;
    runs.Device = this;
    return true;
}

void TGroupPoolDevice::ReleaseWorker()
{
    // Taking Lock keeps this decrement from interleaving with AdmitLocked's check against
    // MaxWorkers.
    std::lock_guard lock(Lock);
    --ActiveWorkers;
}

void TGroupPoolDevice::Free()
{
    Items.clear();
}

// These accessors forward to the pool or the scan, so an item reaches shared settings through its
// list alone.
int8_t TGroupPoolDevice::PoolKind() const
{
    return Pool->Kind;
}

std::pmr::memory_resource* TGroupPoolDevice::PoolHeap() const
{
    return Pool->Heap.get();
}

const TScanCriteria& TGroupPoolDevice::Criteria() const
{
    return Scan->Criteria();
}

uint32_t TGroupPoolDevice::ItemDateType() const
{
    return Scan->ItemDateType();
}

int32_t TGroupPoolDevice::HashAlgo() const
{
    return Scan->HashAlgo();
}

bool TGroupPoolDevice::RegroupEmptyMetadata() const
{
    return Scan->RegroupEmptyMetadata();
}

bool TGroupPoolDevice::CompareCodecByFamily() const
{
    return Scan->CompareCodecByFamily();
}

bool TGroupPoolDevice::IsRemovableOrRemote() const
{
    return bRemovableOrRemote;
}

QString TGroupPoolDevice::WpdShellPath(const QString& deviceName, const QString& itemPath) const
{
    return Scan->WpdShellPath(deviceName, itemPath);
}

TWpdCopier* TGroupPoolDevice::WpdCopier() const
{
    return Scan->WpdCopier();
}

TScanSkips* TGroupPoolDevice::Skips() const
{
    return Scan->Skips();
}

bool TGroupPoolDevice::IsForcedPair(const TScanItem& a, const TScanItem& b) const
{
    return Scan->IsForcedPair(a, b);
}
