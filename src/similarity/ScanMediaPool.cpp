#include "similarity/ScanMediaPool.h"

#include "foundation/Logs.h"
#include "model/ScanGroupPoolScan.h"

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
    MapSubHashKeys();
    const int32_t count = GetNumThreads();
    message += QString::number(count) + QStringLiteral(" thread(s) started:") + StartWorkers(count);
    Log(__LINE__, QStringLiteral("StartScan"), message, LOG_INFO);
}

void TScanMediaPool::ReleaseWork()
{
    const std::deque<TLeftBatch> left = LeftBatches.TakeAll();
    if (!left.empty())
        Log(__LINE__, QStringLiteral("ThreadChangingStatus"), QStringLiteral("Batches left ungrouped"), LOG_WARNING,
            QStringLiteral("Batches:%1").arg(left.size()));
    // Their items count as done: the progress reaches its end all the same.
    for (const TLeftBatch& batch : left)
        CountBatchDone(batch.Batch);
    FreeGrouping();
}
