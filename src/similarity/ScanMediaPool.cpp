#include "similarity/ScanMediaPool.h"

#include "engine/ScanFileXSameFile.h"
#include "foundation/Logs.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "platform/MainThread.h"

#include <deque>

void CountBatchDone(const TWorkBatch& batch)
{
    if (batch.Device != nullptr && batch.Last >= batch.First)
        batch.Device->DoneCount += batch.Last - batch.First + 1;
}

TScanMediaPool::TScanMediaPool(TGroupPoolScan& scan, int8_t kind, QString logModule)
    : TScanWorkerPool(scan, kind, std::move(logModule))
    , CrashFiles(scan.CrashFiles())
{
}

void TScanMediaPool::StartScan()
{
    std::lock_guard lock(Scan->Lock());
    if (!TakeTurn())
        return;
    QString message = QStringLiteral("Starting GP(") + QString::number(Kind) + QStringLiteral(") Scan. ") +
                      QString::number(GetItemCount()) + QStringLiteral(" files to scan. ");
    // One file met through several paths (a link and its target) is one
    // file: only one path takes part, or the file would be grouped with
    // itself.
    if (const int32_t setAside = SetAsideOtherPathsOfOneFile(*this); setAside > 0)
        Log(__LINE__, QStringLiteral("StartScan"), QStringLiteral("Other paths of files in the scan set aside"),
            LOG_INFO, QStringLiteral("Paths:%1").arg(setAside));
    MapSubHashKeys();
    std::vector<const TGroupPoolDevice*> lists;
    for (const auto& device : Devices)
        lists.push_back(device.get());
    m_order.Reset(lists);
    const int32_t count = GetNumThreads();
    message += QString::number(count) + QStringLiteral(" thread(s) started:") + StartWorkers(count);
    Log(__LINE__, QStringLiteral("StartScan"), message, LOG_INFO);
}

void TScanMediaPool::HandBatch(const TWorkBatch& batch)
{
    m_order.Hold(batch, true);
    GroupHeldBatches();
    ProcessMessagesEachSecond();
}

void TScanMediaPool::PassOverBatch(const TWorkBatch& batch)
{
    try {
        platform::synchronize([this, batch] {
            m_order.Hold(batch, false);
            GroupHeldBatches();
        });
    } catch (...) {
        LogCaughtException(QStringLiteral("ScanMediaPool"), __LINE__, QStringLiteral("PassOverBatch"),
                           QStringLiteral("Exception..."));
    }
}

void TScanMediaPool::GroupHeldAfterStop()
{
    try {
        platform::synchronize([this] { GroupHeldBatches(); });
    } catch (...) {
        LogCaughtException(QStringLiteral("ScanMediaPool"), __LINE__, QStringLiteral("GroupHeldAfterStop"),
                           QStringLiteral("Exception..."));
    }
}

void TScanMediaPool::GroupHeldBatches()
{
    if (m_grouping)
        return;
    m_grouping = true;
    TWorkBatch batch;
    while (Status == ssAborting ? m_order.TakeAny(batch) : m_order.TakeNext(batch)) {
        GroupBatch(batch);
        ProcessMessagesEachSecond();
    }
    m_grouping = false;
}

void TScanMediaPool::GroupBatch(const TWorkBatch& batch)
{
    try {
        std::unique_ptr<TGroupsUpdate> update = ManageItems(batch);
        if (update != nullptr)
            PostGroupsUpdate(Scan->Dispatcher(), std::move(update));
    } catch (...) {
        // The batch may be another worker's: the one handing over its own
        // is not the one to die for it, and the batches after it go on.
        LogCaughtException(QStringLiteral("ScanMediaPool"), __LINE__, QStringLiteral("ManageItems"),
                           QStringLiteral("Exception...") +
                               QStringLiteral("\r\nFirst:%1 Last:%2").arg(batch.First).arg(batch.Last));
    }
}

void TScanMediaPool::ReleaseWork()
{
    const std::deque<TLeftBatch> left = LeftBatches.TakeAll();
    // No worker is left to hand over what these held up: the batches still
    // held are not grouped either.
    int32_t held = 0;
    for (TWorkBatch batch; m_order.TakeAny(batch);)
        ++held;
    if (!left.empty() || held > 0)
        Log(__LINE__, QStringLiteral("ThreadChangingStatus"), QStringLiteral("Batches left ungrouped"), LOG_WARNING,
            QStringLiteral("Batches:%1 Held:%2").arg(left.size()).arg(held));
    // Their items count as done: the progress reaches its end all the same.
    for (const TLeftBatch& batch : left)
        CountBatchDone(batch.Batch);
    FreeGrouping();
}
