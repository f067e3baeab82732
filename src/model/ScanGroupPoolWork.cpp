// The hand-out of a pool's work lists to its workers.

#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemOrder.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

void TGroupPool::TakeItems(TWorkBatch& batch)
{
    TGroupPoolDevice* const own = batch.Device;
    if (own != nullptr) {
        own->TakeBatch(batch);
        if (batch.Items != nullptr)
            return;
    }
    // The least loaded open list; loads are read without the lists' locks,
    // so a stale reading only makes the worker try another list. A full list
    // (load 100) never qualifies, and of equal loads the earlier list wins.
    TGroupPoolDevice* best = nullptr;
    int32_t bestLoad = 100;
    for (const auto& device : Devices) {
        if (device->Items.empty() || device->State == kDeviceExhausted)
            continue;
        const int32_t load = device->ActiveWorkers * 100 / device->MaxWorkers;
        if (load < bestLoad) {
            best = device.get();
            bestLoad = load;
        }
    }
    if (best != nullptr) {
        best->TakeBatch(batch);
        if (batch.Items != nullptr)
            return;
    }
    for (const auto& device : Devices) {
        if (device.get() == own || device.get() == best)
            continue;
        device->TakeBatch(batch);
        if (batch.Items != nullptr)
            return;
    }
}

bool TGroupPool::TakeRuns(TWorkRuns& runs)
{
    // A worker whose list is exhausted gets nothing more and ends.
    if (runs.Device != nullptr)
        return runs.Device->TakeRuns(runs);
    for (const auto& device : Devices)
        if (device->TakeRuns(runs))
            return true;
    runs.Items = nullptr;
    runs.Device = nullptr;
    return false;
}

void TGroupPool::MergeDevices()
{
    if (Devices.empty())
        return;
    // The list with the fewest workers takes everything, so that the merged
    // list never admits more workers than any of its devices would; of equal
    // maxima the later list wins.
    TGroupPoolDevice* target = nullptr;
    for (const auto& device : Devices)
        if (!device->Items.empty() && (target == nullptr || device->MaxWorkers <= target->MaxWorkers))
            target = device.get();
    if (target == nullptr)
        target = Devices.front().get();
    for (const auto& device : Devices) {
        if (device.get() == target)
            continue;
        target->Items.insert(target->Items.end(), std::make_move_iterator(device->Items.begin()),
                             std::make_move_iterator(device->Items.end()));
        TScanItemList().swap(device->Items);
    }
    // The lists grew by doubling while files were found: up to half of the
    // merged one would stay unused to the end of the scan.
    target->Items.shrink_to_fit();
    if (GroupingKey == gkNone)
        return;
    const uint32_t key = GroupingKey;
    std::vector<std::unique_ptr<TScanItem>>& items = target->Items;
    if (key == gkSizeAndContent) {
        // Each size read once: a comparison through the items reaches two
        // records scattered over the heap, and a large scan sorts a hundred
        // thousand of them on the main thread before any worker starts. The
        // comparisons are the same, so the order is the same as the general
        // path's.
        std::vector<std::pair<uint64_t, std::unique_ptr<TScanItem>>> sized;
        sized.reserve(items.size());
        for (std::unique_ptr<TScanItem>& item : items) {
            const uint64_t size = item->ContentSize();
            sized.emplace_back(size, std::move(item));
        }
        std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
        for (size_t i = 0; i < sized.size(); ++i)
            items[i] = std::move(sized[i].second);
        return;
    }
    std::sort(items.begin(), items.end(), [key](const std::unique_ptr<TScanItem>& a, const std::unique_ptr<TScanItem>& b) {
        return CompareByGroupingKey(*b, *a, key) < 0;
    });
}
