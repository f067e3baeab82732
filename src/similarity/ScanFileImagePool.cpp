#include "similarity/ScanFileImagePool.h"

#include "engine/ScanParams.h"
#include "foundation/Logs.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "similarity/ScanFileImageTh.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>
#include <thread>

#define SCANFILEIMAGE_LOG(function, message, level, dump, errorCode)                                            \
    do {                                                                                                        \
        if (TLogs* scanfileimage_logs_ = gLogs.load(std::memory_order_acquire))                                 \
            scanfileimage_logs_->Log(QStringLiteral("ScanFileImage"), __LINE__, QStringLiteral(function),       \
                                     (message), (level), (dump), (errorCode));                                  \
    } while (0)

namespace {

QString ThreadIdText(const TThreadPause& worker)
{
    // The id exists once the thread runs, which it does at once.
    while (worker.ThreadId() == 0 && !worker.Finished())
        std::this_thread::yield();
    return QStringLiteral("\r\n\t - 0x") + QString::number(uint32_t(worker.ThreadId()), 16).toUpper();
}

} // namespace

TScanFileImage::TScanFileImage(TGroupPoolScan& scan, const ScanParams& params, int8_t kind)
    : TGroupPool(scan, kind)
    , m_params(&params)
    , m_buckets(std::make_unique<TLockedBucketMap>())
{
    const TScanCriteria& criteria = scan.Criteria();
    GroupingKey = criteria.GetGroupingKey(kind);
    bTolerance = criteria.HasToleranceCriteria(kind);
    m_grouping.Pool = this;
    m_grouping.Buckets = m_buckets.get();
    m_grouping.VariantCount = criteria.CritImageRot || criteria.CritImageSym ? 10 : 5;
    m_grouping.bDefaultSimilarSearch = params.SimilarContentDefaultMode;
}

TScanFileImage::~TScanFileImage()
{
    std::vector<std::unique_ptr<TScanFileImageTh>> workers;
    {
        std::lock_guard lock(Scan->Lock());
        m_closing = true;
        workers.swap(m_workers);
    }
    for (const auto& worker : workers)
        worker->Shutdown();
}

int32_t TScanFileImage::GetNumThreads() const
{
    const int32_t limit = Scan->NumMaxThread();
    return limit > 0 ? limit : GetLogicalProcessorCount();
}

TScanFileImageTh* TScanFileImage::NewWorker(int32_t threadIndex)
{
    m_workers.push_back(std::make_unique<TScanFileImageTh>(threadIndex, *Scan, *this));
    TScanFileImageTh* worker = m_workers.back().get();
    Threads.push_back(worker);
    try {
        worker->Start();
    } catch (...) {
        // A thread that never runs would never report its end.
        std::erase(Threads, static_cast<TThreadPause*>(worker));
        throw;
    }
    return worker;
}

void TScanFileImage::StartScan()
{
    std::lock_guard lock(Scan->Lock());
    // A pool stopped before its turn has nothing to run: it ends at once.
    if (Status != ssWaitingRun) {
        EndPool();
        return;
    }
    QString message = QStringLiteral("Starting GP(") + QString::number(Kind) + QStringLiteral(") Scan. ") +
                      QString::number(GetItemCount()) + QStringLiteral(" files to scan. ");
    MapSubHashKeys();
    const int32_t count = GetNumThreads();
    Status = ssRun;
    for (int32_t i = 0; i < count; ++i)
        NewWorker(i);
    message += QString::number(count) + QStringLiteral(" thread(s) started:");
    for (const TThreadPause* worker : Threads)
        message += ThreadIdText(*worker);
    SCANFILEIMAGE_LOG("StartScan", message, LOG_INFO, QString(), -1);
}

void TScanFileImage::Stop()
{
    std::lock_guard lock(Scan->Lock());
    for (TThreadPause* worker : Threads)
        worker->TerminateAndWake();
    Status = ssAborting;
}

bool TScanFileImage::Pause()
{
    std::lock_guard lock(Scan->Lock());
    if (Status != ssRun)
        return false;
    Status = ssPausing;
    for (TThreadPause* worker : Threads)
        worker->Pause();
    return true;
}

bool TScanFileImage::Resume()
{
    std::lock_guard lock(Scan->Lock());
    if (Status != ssPause)
        return false;
    Status = ssRun;
    PausedThreads = 0;
    for (TThreadPause* worker : Threads)
        worker->Unpause();
    return true;
}

void TScanFileImage::ThreadChangingStatus(TScanFileImageTh* worker, int32_t change)
{
    std::lock_guard lock(Scan->Lock());
    std::erase(Threads, static_cast<TThreadPause*>(worker));
    if (m_closing)
        return;
    if (change == kImageWorkerDied) {
        const int32_t status = Status;
        if (status == ssRun || status == ssPausing) {
            SCANFILEIMAGE_LOG("ThreadChangingStatus", QStringLiteral("Restarting new thread to replace thread crash"),
                              LOG_WARNING,
                              QString::asprintf("ThreadIndex:%d CrashThreadId:0x%x", worker->ThreadIndex,
                                                uint32_t(worker->ThreadId())),
                              -1);
            try {
                TScanFileImageTh* replacement = NewWorker(worker->ThreadIndex);
                // Joining a pausing pool, it pauses too, or the pause would
                // wait for it for ever.
                if (Status == ssPausing)
                    replacement->Pause();
            } catch (...) {
                SCANFILEIMAGE_LOG("ThreadChangingStatus", QStringLiteral("Exception..."), LOG_ERROR, QString(), -1);
            }
        }
    } else if (change != kImageWorkerEnded) {
        SCANFILEIMAGE_LOG("ThreadChangingStatus", QStringLiteral("Unexpected case"), LOG_ERROR,
                          QStringLiteral("eStatus=") + QString::number(change), -1);
        return;
    }
    // A dead last worker ends the pool as well, whatever its status: the scan
    // would otherwise wait for it for ever.
    if (Threads.empty())
        EndPool();
    else if (Status == ssPausing && int32_t(Threads.size()) == PausedThreads)
        SetPaused();
}

void TScanFileImage::EndPool()
{
    SCANFILEIMAGE_LOG("ThreadChangingStatus",
                      QStringLiteral("Ending GP(") + QString::number(Kind) + QStringLiteral(") Scan."), LOG_INFO,
                      QString(), -1);
    {
        std::lock_guard leftLock(m_leftLock);
        if (!m_left.empty())
            SCANFILEIMAGE_LOG("ThreadChangingStatus", QStringLiteral("Batches left ungrouped"), LOG_WARNING,
                              QStringLiteral("Batches:%1").arg(m_left.size()), -1);
        m_left.clear();
    }
    // Workers that all ended while a pause was on its way finished the work.
    if (Status == ssPausing || Status == ssPause)
        Status = ssRun;
    m_buckets.reset();
    m_grouping.Buckets = nullptr;
    ClearData(true);
    OnGroupPoolTerminated();
}

void TScanFileImage::RequeueBatch(TLeftBatch left)
{
    std::lock_guard lock(m_leftLock);
    m_left.push_back(left);
}

bool TScanFileImage::TakeLeftBatch(TLeftBatch& left)
{
    std::lock_guard lock(m_leftLock);
    if (m_left.empty())
        return false;
    left = m_left.front();
    m_left.pop_front();
    return true;
}
