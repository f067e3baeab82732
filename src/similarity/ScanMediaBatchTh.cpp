/*
 * Drives a similar-media worker thread; an exception escaping the batch loop ends the thread as
 * terminated. Run takes a left-over batch first, or else the next batch from the worker's own
 * list. It processes each comparable item from the resume point, then groups the batch on the main
 * thread. m_nextIndex, m_currentItem and m_grouped record progress. When the worker ends still
 * marked running, EndOfThread uses them to mark the item in hand, release the list and hand the
 * rest of the batch on.
 */
#include "similarity/ScanMediaBatchTh.h"

#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "platform/MainThread.h"

#include <utility>

TScanMediaBatchTh::TScanMediaBatchTh(int32_t threadIndex, TGroupPoolScan& scan, TScanWorkerPool& pool,
                                     TLeftWork<TLeftBatch>& left, const TScanMediaHooks& hooks,
                                     TCrashFiles* crashFiles, QString logModule)
    : TScanWorker(threadIndex, scan, pool)
    , m_pool(&pool)
    , m_left(left)
    , m_hooks(hooks)
    , m_crashFiles(crashFiles)
    , m_logModule(std::move(logModule))
{
}

void TScanMediaBatchTh::Log(int32_t line, const char* function, const QString& message, int32_t level,
                            const QString& dump) const
{
    if (TLogs* logs = gLogs.load(std::memory_order_acquire))
        logs->Log(m_logModule, line, QString::fromLatin1(function), message, level, dump, -1);
}

void TScanMediaBatchTh::Execute()
{
    Log(__LINE__, "Execute", QStringLiteral("Starting thread"), LOG_INFO,
        QStringLiteral("ThreadIndex:") + QString::number(ThreadIndex));
    try {
        Prepare();
        Run();
    } catch (...) {
        LogCaughtException(m_logModule, __LINE__, QStringLiteral("Execute"), QStringLiteral("Exception..."));
        // Run did not reach its end, so bRunning is still set and EndOfThread treats the worker as
        // crashed.
        Terminate();
    }
    Log(__LINE__, "Execute", QStringLiteral("Ending thread"), LOG_INFO,
        QString::number(ItemsTreated) + QStringLiteral(" items treated."));
    EndOfThread();
}

void TScanMediaBatchTh::Run()
{
    RegisterOnTables();
    while (!Terminated()) {
        int32_t from = 0;
        TLeftBatch left;
        // A batch a dead worker left comes before new work and resumes at the index it recorded.
        if (m_left.Take(left)) {
            Batch = left.Batch;
            from = left.ResumeAt;
            m_requeued = left.Requeued;
        } else {
            m_requeued = 0;
            const TGroupPoolDevice* previous = m_own.Device;
            m_pool->TakeItems(m_own);
            Batch = m_own;
            // Null items mean the pool has no more work for this worker, and the loop ends
            // normally.
            if (Batch.Items == nullptr) {
                Log(__LINE__, "Run", QStringLiteral("Thread not assigned to new TGroopPoolDevice"), LOG_INFO,
                    QStringLiteral("GPD=None"));
                break;
            }
            if (Batch.Device != previous && Batch.Device != nullptr)
                Log(__LINE__, "Run", QStringLiteral("Thread assigned to new TGroopPoolDevice"), LOG_INFO,
                    QStringLiteral("GPD=") + Batch.Device->Name);
            from = Batch.First;
            // Counts only the worker's own batches, so the items of a batch taken over are not
            // counted twice; for example, First 10 and Last 19 add 10.
            if (Batch.Last >= Batch.First)
                ItemsTreated += Batch.Last - Batch.First + 1;
        }
        // Reset before processing, so a crash from here until grouping leaves the batch for
        // another worker.
        m_grouped = false;
        m_nextIndex = from;
        if (m_hooks.AfterTake)
            m_hooks.AfterTake(*this);
        // Stopped partway through: the batch is not grouped, and bRunning still becomes false.
        if (!ProcessItems(from))
            break;
        GroupBatch();
    }
    bRunning = false;
}

bool TScanMediaBatchTh::ProcessItems(int32_t from)
{
    for (int32_t index = from; index <= Batch.Last; ++index) {
        PausePoint();
        if (Terminated())
            return false;
        TScanItem& item = *(*Batch.Items)[size_t(index)];
        // Points at the item in hand; EndOfThread steps past it if the worker dies during it.
        m_nextIndex = index;
        if (item.IsComparable()) {
            m_currentItem = &item;
            try {
                if (m_hooks.ProcessItem)
                    m_hooks.ProcessItem(*this, item);
                else
                    ProcessItem(item);
            } catch (...) {
                // The failure stays with this item, and the batch goes on.
                item.SetProcessError();
                LogCaughtException(m_logModule, __LINE__, QStringLiteral("Run"),
                                   QStringLiteral("Exception...\r\n") + item.GetLogText(2));
            }
            m_currentItem = nullptr;
        } else {
            Log(__LINE__, "Run", QStringLiteral("File excluded (NotWorkable)!"), LOG_VERBOSE,
                item.GetLogText(2) + QStringLiteral(" Status=") + QString::number(item.ProcessState()));
        }
        m_nextIndex = index + 1;
    }
    return true;
}

void TScanMediaBatchTh::GroupBatch()
{
    // The worker waits while the main thread runs the grouping, so grouping happens on one thread
    // only and this worker cannot take another batch first.
    platform::synchronize([this] {
        if (m_hooks.BeforeGrouping)
            m_hooks.BeforeGrouping(*this);
        std::unique_ptr<TGroupsUpdate> update = GroupItems();
        if (update != nullptr)
            PostGroupsUpdate(Scan->Dispatcher(), std::move(update));
        m_pool->ProcessMessagesEachSecond();
    });
    // Set only after the main thread has returned; an exception from grouping leaves it false, and
    // the batch is left for another worker.
    m_grouped = true;
}

void TScanMediaBatchTh::LeaveBatch()
{
    if (Batch.Items == nullptr || m_grouped)
        return;
    // The item in hand when the worker died is not processed again; the
    // items before it are grouped by whoever takes the batch over.
    TLeftBatch left;
    left.Batch = Batch;
    left.ResumeAt = m_nextIndex;
    left.Requeued = m_requeued + 1;
    // A batch whose taker has already died once is dropped ungrouped; with Requeued at 2 it would
    // otherwise be pushed again.
    if (left.Requeued > 1) {
        Log(__LINE__, "EndOfThread", QStringLiteral("Batch left ungrouped"), LOG_WARNING,
            QStringLiteral("First:%1 Last:%2").arg(Batch.First).arg(Batch.Last));
        return;
    }
    m_left.Push(left);
}

void TScanMediaBatchTh::EndOfThread()
{
    int32_t change = kWorkerEnded;
    if (bRunning) {
        QString dump;
        if (m_currentItem != nullptr) {
            m_currentItem->SetProcessError();
            if (m_crashFiles != nullptr)
                m_crashFiles->AddCrashFile(m_currentItem->GetLogText(0));
            dump = m_currentItem->GetLogText(2);
            // The crashed item is not retried: the batch resumes at the next one.
            ++m_nextIndex;
        }
        Log(__LINE__, "EndOfThread", QStringLiteral("Thread crash!"), LOG_ERROR, dump);
        // The list the worker was admitted to, not that of a batch it took over.
        if (m_own.Device != nullptr)
            m_own.Device->ReleaseWorker();
        LeaveBatch();
        change = kWorkerDied;
    }
    ReportEnd(change);
}
