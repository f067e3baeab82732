/*
 * Implements the shared part of a comparison pool. The constructor builds one work list per entry
 * of the process-wide disk list, identification threads add scan items to those lists, workers
 * group them, and OnGroupPoolTerminated closes the pool once the workers end. Status, ItemCount
 * and HiddenGroups are atomics, while the bookkeeping of threads and pauses goes through the
 * scan's lock. ClearData frees the working data in an order that lets items release their sub-hash
 * buffers before the heap they came from goes away.
 */
#include "model/ScanGroup.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "sysinfo/SysinfoDiskList.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>

namespace {

// An item counts as ungrouped both when it never got group state and when its state names no
// group.
bool BelongsToNoGroup(const TScanItem& item)
{
    return item.GroupState == nullptr || item.GroupState->Group == nullptr;
}

} // namespace

QString SStatusToText(int32_t status)
{
    switch (status) {
    case ssWaitingRun:
        return QStringLiteral("WaitingRun");
    case ssRun:
        return QStringLiteral("Run");
    case ssPausing:
        return QStringLiteral("Pausing");
    case ssPause:
        return QStringLiteral("Pause");
    case ssAborting:
        return QStringLiteral("Aborting");
    case ssAboarted:
        return QStringLiteral("Aboarted");
    case ssEnding:
        return QStringLiteral("Ending");
    case ssEnded:
        return QStringLiteral("Ended");
    default:
        return QStringLiteral("Unexpected case");
    }
}

TGroupPool::TGroupPool(TGroupPoolScan& scan, int8_t kind)
    : Groups(std::make_unique<TGroup_GroupItems>(this))
    , SubHashKeys(std::make_unique<std::map<uint32_t, TScanItem*>>())
    , Kind(kind)
    , Heap(std::make_unique<std::pmr::synchronized_pool_resource>())
    , Scan(&scan)
{
    // 0 stands for the processor count; resolved first, so that the
    // device's own limit still bounds it.
    int32_t maxThreads = scan.NumMaxThread();
    if (maxThreads <= 0)
        maxThreads = GetLogicalProcessorCount();
    // Without a disk list the pool has no work lists, and every later AddFileItem throws.
    const TDiskList* disks = DiskList;
    const int32_t count = disks != nullptr ? DiskListCount(*disks) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const TDevice& device = DiskListGet(*disks, i);
        // Names such as "0-" followed by the device's roots text; the index prefix keeps devices
        // with the same roots apart.
        const QString name = QString::number(i) + u'-' + DiskItemRootsText(device);
        // No device gets more than the pool-wide count: with 8 threads and a disk that allows 2
        // for this kind, the list gets 2 workers.
        const int32_t maxWorkers = std::min(maxThreads, GetDiskThreadCount(device, kind));
        Devices.push_back(std::make_unique<TGroupPoolDevice>(name, *this, maxWorkers, IsRemovableOrRemoteDisk(device)));
    }
}

TGroupPool::~TGroupPool()
{
    ClearData(false);
}

TGroupPoolDevice& TGroupPool::DeviceOfIndex(int32_t deviceIndex) const
{
    // Both ends are checked, since the index is signed and the list may be empty.
    if (deviceIndex < 0 || size_t(deviceIndex) >= Devices.size())
        throw MAKE_EXCEPTION_EX(QStringLiteral("Unexpected case"), LOG_ERROR,
                                QStringLiteral("DeviceIndex=") + QString::number(deviceIndex), -1);
    return *Devices[size_t(deviceIndex)];
}

TScanItem* TGroupPool::AddFileItem(int32_t deviceIndex, TFoundFile& found, bool nameByReference)
{
    return AddItemToDevice(DeviceOfIndex(deviceIndex), found, nameByReference);
}

std::unique_ptr<TScanItem> TGroupPool::MakeFileItem(int32_t deviceIndex, TFoundFile& found)
{
    return std::make_unique<TScanItem>(DeviceOfIndex(deviceIndex), found, false);
}

TScanItem* TGroupPool::AppendFileItem(int32_t deviceIndex, std::unique_ptr<TScanItem> item)
{
    TGroupPoolDevice& device = DeviceOfIndex(deviceIndex);
    device.Items.push_back(std::move(item));
    return device.Items.back().get();
}

TScanItem* TGroupPool::AddItemToDevice(TGroupPoolDevice& device, TFoundFile& found, bool nameByReference)
{
    return device.AddItem(found, nameByReference);
}

void TGroupPool::MapSubHashKeys()
{
    // The map is made again after ClearData has reset it; keys already present are overwritten,
    // not cleared.
    if (SubHashKeys == nullptr)
        SubHashKeys = std::make_unique<std::map<uint32_t, TScanItem*>>();
    for (const auto& device : Devices)
        for (const auto& item : device->Items)
            if (item->IsComparable())
                (*SubHashKeys)[item->RowImage.FileNumber()] = item.get();
}

void TGroupPool::CollectItems(std::vector<TScanItem*>& target, bool onlyUngrouped) const
{
    for (const auto& device : Devices)
        for (const auto& item : device->Items)
            if (item->IsComparable() && (!onlyUngrouped || BelongsToNoGroup(*item)))
                target.push_back(item.get());
}

TGroupItems* TGroupPool::AddGroup(TScanItem* first, TScanItem* second)
{
    // kGroupFound marks a group of matching files, which IsGroupHidden tells apart from folder
    // groups.
    return Groups->Add(std::make_unique<TGroupItems>(this, first, second, kGroupFound));
}

void TGroupPool::AddSingleItemGroups()
{
    // Every new one-item group goes into one batch, which is posted at the end.
    auto update = std::make_unique<TGroupsUpdate>();
    update->Init(Kind);
    std::vector<TScanItem*> alone;
    CollectItems(alone, true);
    for (TScanItem* item : alone)
        if (BelongsToNoGroup(*item))
            update->AddNewGroup(AddGroup(item, nullptr));
    // Posted, never handed over synchronously: this runs inside the scan's
    // lock, which main-thread code takes too.
    PostGroupsUpdate(Scan->Dispatcher(), std::move(update));
}

void TGroupPool::OnGroupPoolTerminated()
{
    std::lock_guard lock(Scan->Lock());
    const int32_t status = Status;
    // Only a running or aborting pool ends normally; any other status is logged, and the scan is
    // still told and the working data freed.
    if (status == ssRun) {
        Status = ssEnded;
        if (Scan->Criteria().DisplayGroupsWith1Item)
            AddSingleItemGroups();
    } else if (status == ssAborting) {
        Status = ssAboarted;
    } else {
        ZT_LOG(QStringLiteral("Unexpected case"), LOG_ERROR,
               QStringLiteral("eGroupPoolSStatus=") + QString::number(status), -1);
    }
    // Even after an abort the scan is told ssEnded, not ssAboarted.
    Scan->OnGroupPoolChangeStatus(ssEnded);
    // Frees only the sub-hash map; the groups, the lists and the heap stay.
    ClearData(true);
}

void TGroupPool::ClearData(bool keepResults)
{
    // Groups are cleared before the items they point at are freed.
    if (!keepResults && Groups != nullptr)
        Groups->Clear();
    SubHashKeys.reset();
    if (!keepResults) {
        // Items go before the heap their sub-hash buffers came from.
        for (const auto& device : Devices)
            device->Free();
        Devices.clear();
        Heap.reset();
    }
}

void TGroupPool::PostPauseProgress()
{
    platform::postMessage(Scan->Dispatcher(), WM_SCAN_PROGRESS, uintptr_t(Threads.size()), intptr_t(PausedThreads));
}

void TGroupPool::SetPaused()
{
    Status = ssPause;
    Scan->OnGroupPoolChangeStatus(ssPause);
}

int32_t TGroupPool::GetThreadCount()
{
    std::lock_guard lock(Scan->Lock());
    return int32_t(Threads.size());
}

int32_t TGroupPool::GetItemCount()
{
    // -1 marks a count not taken yet.
    const int32_t cached = ItemCount;
    if (cached != -1)
        return cached;
    int32_t count = 0;
    for (const auto& device : Devices)
        count += int32_t(device->Items.size());
    ItemCount = count;
    return count;
}

void TGroupPool::AddProgress(int32_t& done, int32_t& total)
{
    // Adds to the caller's totals rather than replacing them, so several pools can be summed into
    // one pair.
    for (const auto& device : Devices)
        done += device->DoneCount;
    total += GetItemCount();
}

void TGroupPool::ProcessMessagesEachSecond()
{
}

void TGroupPool::ResetStatus()
{
    Status = ssWaitingRun;
}

int8_t TGroupPool::PoolKind() const
{
    return Kind;
}

bool TGroupPool::IsGroupHidden(const TGroupItems& group) const
{
    const uint32_t hidden = HiddenGroups;
    // Media pools treat HiddenGroups as one switch: any set bit, such as 2, hides every group.
    switch (Kind) {
    case skImage:
    case skVideo:
    case skAudio:
        return hidden != 0;
    case skFiles:
        // HiddenGroups 2 hides only the folder groups of the identical-files pool; groups of any
        // other type are never hidden here.
        if (group.GroupType == kGroupFound)
            return (hidden & 1) != 0;
        if (group.GroupType == kGroupFolders)
            return (hidden & 2) != 0;
        return false;
    default:
        return false;
    }
}
