/*
 * Runs one worker of a similar-media pool. Run takes a batch a dead worker left before the next
 * batch of its own list, processes the items from the batch's resume point, then has the pool
 * group the batch on the main thread and waits for it. Execute wraps this so that any exception
 * that escapes ends the worker. After a crash, EndOfThread makes the item in hand a crash file and
 * LeaveBatch hands the batch back to the pool or gives it up.
 */
#include "similarity/ScanMediaTh.h"

#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanSkips.h"
#include "platform/MainThread.h"
#include "similarity/ScanMediaPool.h"

TScanMediaTh::TScanMediaTh(int32_t threadIndex, TGroupPoolScan& scan, TScanMediaPool& pool, QString logModule,
                           QString className)
    : TScanWorker(threadIndex, scan, pool)
    , MediaPool(&pool)
    , m_logModule(std::move(logModule))
    , m_className(std::move(className))
{
}

void TScanMediaTh::Log(int32_t line, const QString& function, const QString& message, int32_t level,
                       const QString& dump) const
{
    ZtLogAtLine(m_logModule, line, function, message, level, dump);
}

void TScanMediaTh::Execute()
{
    Log(__LINE__, QStringLiteral("Execute"), QStringLiteral("Starting thread"), LOG_INFO,
        QStringLiteral("ThreadIndex:") + QString::number(ThreadIndex));
    try {
        PrepareThread();
        Run();
    } catch (...) {
        LogCaughtException(m_logModule, __LINE__, QStringLiteral("Execute"), QStringLiteral("Exception..."));
        // EndOfThread still runs below; with bRunning not cleared, it handles this end as a crash.
        Terminate();
    }
    Log(__LINE__, QStringLiteral("Execute"), QStringLiteral("Ending thread"), LOG_INFO,
        QString::number(ItemsTreated) + QStringLiteral(" items treated."));
    EndOfThread();
}

void TScanMediaTh::Run()
{
    RegisterOnTables();
    while (!Terminated()) {
        int32_t from = 0;
        TLeftBatch left;
        // A left batch goes first, so the batches after it in the grouping order are not held up
        // behind it any longer than needed.
        if (MediaPool->LeftBatches.Take(left)) {
            Batch = left.Batch;
            from = left.ResumeAt;
            m_requeued = left.Requeued;
        } else {
            m_requeued = 0;
            // Kept only so that a move to another device is logged once.
            const TGroupPoolDevice* previous = m_own.Device;
            MediaPool->TakeItems(m_own);
            Batch = m_own;
            // No list has work left: the worker ends normally.
            if (Batch.Items == nullptr) {
                Log(__LINE__, QStringLiteral("Run"), QStringLiteral("Thread not assigned to new TGroopPoolDevice"),
                    LOG_INFO, QStringLiteral("GPD=None"));
                break;
            }
            if (Batch.Device != previous && Batch.Device != nullptr)
                Log(__LINE__, QStringLiteral("Run"), QStringLiteral("Thread assigned to new TGroopPoolDevice"),
                    LOG_INFO, QStringLiteral("GPD=") + Batch.Device->Name);
            from = Batch.First;
            // Only own batches add to ItemsTreated; a batch taken over was counted by the worker
            // that first took it.
            if (Batch.Last >= Batch.First)
                ItemsTreated += Batch.Last - Batch.First + 1;
        }
        // Reset for each batch: LeaveBatch hands back only a batch not yet grouped, from
        // m_nextIndex on.
        m_grouped = false;
        m_nextIndex = from;
        if (MediaPool->Hooks.AfterTake)
            MediaPool->Hooks.AfterTake(*this);
        // Stopped mid-batch: a normal end skips LeaveBatch, so this batch is neither grouped here
        // nor handed back.
        if (!ProcessItems(from))
            break;
        GroupBatch();
        // A batch taken over is counted here: its own worker never gives it
        // back as done.
        if (m_requeued > 0)
            CountBatchDone(Batch);
    }
    if (Terminated() && MediaPool->Status == ssAborting)
        MediaPool->GroupHeldAfterStop();
    // Cleared only on Run's own exit: an exception escaping Run leaves it set, which EndOfThread
    // reads as a crash.
    bRunning = false;
}

bool TScanMediaTh::ProcessItems(int32_t from)
{
    // ResumeAt can be Last + 1 when every item was done before the first worker died; the loop is
    // then empty and the batch is only grouped.
    for (int32_t index = from; index <= Batch.Last; ++index) {
        PausePoint();
        if (Terminated())
            return false;
        TScanItem& item = *(*Batch.Items)[size_t(index)];
        // Set before the item, so a crash inside it leaves m_nextIndex on that item.
        m_nextIndex = index;
        if (item.IsComparable()) {
            // Non-null only while an item is processed; this is how EndOfThread knows which file
            // brought the worker down.
            m_currentItem = &item;
            ProcessItem(item);
            m_currentItem = nullptr;
        } else {
            Log(__LINE__, QStringLiteral("Run"), QStringLiteral("File excluded (NotWorkable)!"), LOG_VERBOSE,
                item.GetLogText(2) + QStringLiteral(" Status=") + QString::number(item.ProcessState()));
            // Refused by an earlier search and not tried again: said as if met
            // now. A row whose information failed later (the grid reading
            // the file for its list) was refused all the same.
            if (item.ProcessState() == kProcessNoFingerprint || item.ProcessState() == kProcessNoInfo)
                LeaveItemUncompared(item, UncomparedReasonOfRow(item, MediaPool->Kind));
        }
        m_nextIndex = index + 1;
    }
    return true;
}

void TScanMediaTh::ProcessItem(TScanItem& item)
{
    // An exception from one item marks only that item as failed; the loop goes on with the next
    // one.
    try {
        if (MediaPool->Hooks.ProcessItem)
            MediaPool->Hooks.ProcessItem(*this, item);
        else
            UpdateItem(item);
    } catch (...) {
        item.SetProcessError();
        LogCaughtException(m_logModule, __LINE__, QStringLiteral("Run"),
                           QStringLiteral("Exception...") + QStringLiteral("\r\n") + item.GetLogText(2));
    }
}

void TScanMediaTh::GroupBatch()
{
    TScanMediaPool* pool = MediaPool;
    // The worker waits while the main thread runs this; an exception from BeforeGrouping comes
    // back here and escapes Run.
    platform::synchronize([this, pool] {
        if (pool->Hooks.BeforeGrouping)
            pool->Hooks.BeforeGrouping(*this);
        pool->HandBatch(Batch);
    });
    // Set only once the main thread returned: a throw above leaves it false and LeaveBatch hands
    // the batch over. With items 0..9 all processed, ResumeAt is 10, so the taker only groups.
    m_grouped = true;
}

void TScanMediaTh::LeaveBatch()
{
    // The worker's own batch before the one it took over was grouped, but
    // only its next request would have counted it.
    if (m_requeued > 0 && m_own.Items != nullptr)
        CountBatchDone(m_own);
    if (Batch.Items == nullptr || m_grouped)
        return;
    // The item in hand when the worker died is not processed again; the
    // items before it are grouped by whoever takes the batch over.
    TLeftBatch left;
    left.Batch = Batch;
    left.ResumeAt = m_nextIndex;
    // Counts the workers that died on this batch: 1 when its own worker died, 2 when the worker
    // that took it over died as well.
    left.Requeued = m_requeued + 1;
    // A second death gives the batch up: counted as done, and passed over so the batches after it
    // are grouped without it.
    if (left.Requeued > 1) {
        Log(__LINE__, QStringLiteral("~") + m_className, QStringLiteral("Batch left ungrouped"), LOG_WARNING,
            QStringLiteral("First:%1 Last:%2").arg(Batch.First).arg(Batch.Last));
        CountBatchDone(Batch);
        MediaPool->PassOverBatch(Batch);
        return;
    }
    MediaPool->LeftBatches.Push(left);
}

void TScanMediaTh::EndOfThread()
{
    int32_t change = kWorkerEnded;
    // Still set only when Run did not reach its end.
    if (bRunning) {
        QString dump;
        if (m_currentItem != nullptr) {
            m_currentItem->SetProcessError();
            const QString file = m_currentItem->GetLogText(0);
            if (MediaPool->CrashFiles != nullptr)
                MediaPool->CrashFiles->AddCrashFile(file);
            Scan->SendThreadCrashEvent(file);
            dump = m_currentItem->GetLogText(2);
            // Moves past the item in hand: with item 7 crashed, the batch resumes at 8.
            ++m_nextIndex;
        }
        Log(__LINE__, QStringLiteral("~") + m_className, QStringLiteral("Thread crash!"), LOG_ERROR, dump);
        // The list the worker was admitted to, not that of a batch it took over.
        if (m_own.Device != nullptr)
            m_own.Device->ReleaseWorker();
        LeaveBatch();
        change = kWorkerDied;
    }
    ReportEnd(change);
}
