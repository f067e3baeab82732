#include "similarity/ScanFileImageTh.h"

#include "foundation/Crashfiles.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "platform/MainThread.h"
#include "similarity/ScanFileImageGroup.h"
#include "similarity/ScanFileImageItem.h"
#include "similarity/ScanFileImagePool.h"
#include "similarity/ScanFileImageWork.h"

#define SCANFILEIMAGETH_LOG(function, message, level, dump, errorCode)                                          \
    do {                                                                                                        \
        if (TLogs* scanfileimageth_logs_ = gLogs.load(std::memory_order_acquire))                               \
            scanfileimageth_logs_->Log(QStringLiteral("ScanFileImageTh"), __LINE__, QStringLiteral(function),   \
                                       (message), (level), (dump), (errorCode));                                \
    } while (0)

TScanFileImageTh::TScanFileImageTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileImage& pool)
    : TScanWorker(threadIndex, scan, pool)
    , Pool(&pool)
    , m_work(std::make_unique<TScanFileImageWork>(pool.Params(), pool.VariantCount(), pool.Heap.get(), StopFlag()))
{
    m_work->CrashFiles = pool.CrashFiles;
    if (pool.Hooks.Decode)
        m_work->Decode = pool.Hooks.Decode;
}

TScanFileImageTh::~TScanFileImageTh()
{
    Shutdown();
}

void TScanFileImageTh::Execute()
{
    SCANFILEIMAGETH_LOG("Execute", QStringLiteral("Starting thread"), LOG_INFO,
                        QStringLiteral("ThreadIndex:") + QString::number(ThreadIndex), -1);
    try {
        if (!m_work->CreateAVcodec())
            SCANFILEIMAGETH_LOG("Execute", QStringLiteral("FFmpeg not available"), LOG_WARNING, QString(), -1);
        Run();
    } catch (...) {
        LogCaughtException(QStringLiteral("ScanFileImageTh"), __LINE__, QStringLiteral("Execute"),
                           QStringLiteral("Exception"));
        Terminate();
    }
    SCANFILEIMAGETH_LOG("Execute", QStringLiteral("Ending thread"), LOG_INFO,
                        QString::number(ItemsTreated) + QStringLiteral(" items treated."), -1);
    EndOfThread();
}

void TScanFileImageTh::Run()
{
    RegisterOnTables();
    while (!Terminated()) {
        int32_t from = 0;
        TLeftBatch left;
        if (Pool->LeftBatches.Take(left)) {
            Batch = left.Batch;
            from = left.ResumeAt;
            m_requeued = left.Requeued;
        } else {
            m_requeued = 0;
            const TGroupPoolDevice* previous = m_own.Device;
            Pool->TakeItems(m_own);
            Batch = m_own;
            if (Batch.Items == nullptr) {
                SCANFILEIMAGETH_LOG("Run", QStringLiteral("Thread not assigned to new TGroopPoolDevice"), LOG_INFO,
                                    QStringLiteral("GPD=None"), -1);
                break;
            }
            if (Batch.Device != previous && Batch.Device != nullptr)
                SCANFILEIMAGETH_LOG("Run", QStringLiteral("Thread assigned to new TGroopPoolDevice"), LOG_INFO,
                                    QStringLiteral("GPD=") + Batch.Device->Name, -1);
            from = Batch.First;
            if (Batch.Last >= Batch.First)
                ItemsTreated += Batch.Last - Batch.First + 1;
        }
        m_grouped = false;
        m_nextIndex = from;
        if (Pool->Hooks.AfterTake)
            Pool->Hooks.AfterTake(*this);
        if (!ProcessItems(from))
            break;
        GroupBatch();
    }
    bRunning = false;
}

bool TScanFileImageTh::ProcessItems(int32_t from)
{
    for (int32_t index = from; index <= Batch.Last; ++index) {
        PausePoint();
        if (Terminated())
            return false;
        TScanItem& item = *(*Batch.Items)[size_t(index)];
        m_nextIndex = index;
        if (item.IsComparable()) {
            m_currentItem = &item;
            ProcessItem(item);
            m_currentItem = nullptr;
        } else {
            SCANFILEIMAGETH_LOG("Run", QStringLiteral("File excluded (NotWorkable)!"), LOG_VERBOSE,
                                item.GetLogText(2) + QStringLiteral(" Status=") +
                                    QString::number(item.ProcessState()),
                                -1);
        }
        m_nextIndex = index + 1;
    }
    return true;
}

void TScanFileImageTh::ProcessItem(TScanItem& item)
{
    try {
        item.CreateSubHash();
        if (Pool->Hooks.ProcessItem) {
            Pool->Hooks.ProcessItem(*this, item);
            return;
        }
        ScanFileImage::RetrieveData(*m_work, item);
        if (item.RowId == 0)
            item.GetDbRow(false, true);
        if (Scan->Criteria().bImageMetadataCrit && item.Metadata == nullptr)
            item.LoadMetadata(3);
    } catch (...) {
        item.SetProcessError();
        LogCaughtException(QStringLiteral("ScanFileImageTh"), __LINE__, QStringLiteral("Run"),
                           QStringLiteral("Exception...") + QStringLiteral("\r\n") + item.GetLogText(2));
    }
}

void TScanFileImageTh::GroupBatch()
{
    TScanFileImage* pool = Pool;
    platform::synchronize([this, pool] {
        if (pool->Hooks.BeforeGrouping)
            pool->Hooks.BeforeGrouping(*this);
        std::unique_ptr<TGroupsUpdate> update = ScanFileImage::ManageItems(pool->Grouping(), Batch);
        if (update != nullptr)
            PostGroupsUpdate(Scan->Dispatcher(), std::move(update));
        pool->ProcessMessagesEachSecond();
    });
    m_grouped = true;
}

void TScanFileImageTh::LeaveBatch()
{
    if (Batch.Items == nullptr || m_grouped)
        return;
    // The item in hand when the worker died is not processed again; the
    // items before it are grouped by whoever takes the batch over.
    TLeftBatch left;
    left.Batch = Batch;
    left.ResumeAt = m_nextIndex;
    left.Requeued = m_requeued + 1;
    if (left.Requeued > 1) {
        SCANFILEIMAGETH_LOG("~TScanFileImageTh", QStringLiteral("Batch left ungrouped"), LOG_WARNING,
                            QStringLiteral("First:%1 Last:%2").arg(Batch.First).arg(Batch.Last), -1);
        return;
    }
    Pool->LeftBatches.Push(left);
}

void TScanFileImageTh::EndOfThread()
{
    int32_t change = kWorkerEnded;
    if (bRunning) {
        QString dump;
        if (m_currentItem != nullptr) {
            m_currentItem->SetProcessError();
            if (m_work->CrashFiles != nullptr)
                m_work->CrashFiles->AddCrashFile(m_currentItem->GetLogText(0));
            dump = m_currentItem->GetLogText(2);
            ++m_nextIndex;
        }
        SCANFILEIMAGETH_LOG("~TScanFileImageTh", QStringLiteral("Thread crash!"), LOG_ERROR, dump, -1);
        // The list the worker was admitted to, not that of a batch it took over.
        if (m_own.Device != nullptr)
            m_own.Device->ReleaseWorker();
        LeaveBatch();
        change = kWorkerDied;
    }
    ReportEnd(change);
}
