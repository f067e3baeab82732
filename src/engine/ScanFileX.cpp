#include "engine/ScanFileX.h"

#include "engine/ScanFileXLog.h"
#include "engine/ScanFileXSameFile.h"
#include "engine/ScanFileXThread.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupPoolScan.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>
#include <thread>

namespace {

QString ThreadIdText(const TThreadPause& worker)
{
    // The id exists once the thread runs, which it does at once.
    while (worker.ThreadId() == 0 && !worker.Finished())
        std::this_thread::yield();
    return QStringLiteral("\r\n\t - 0x") + QString::number(uint32_t(worker.ThreadId()), 16).toUpper();
}

} // namespace

TScanFileX::TScanFileX(TGroupPoolScan& scan, TScanFileXScan& scanX, int8_t kind)
    : TGroupPool(scan, kind)
    , m_scanX(&scanX)
{
    GroupingKey = scan.Criteria().GetGroupingKey(kind);
    bTolerance = scan.Criteria().HasToleranceCriteria(kind);
    Groups->SetLock(true);
}

TScanFileX::~TScanFileX()
{
    std::vector<std::unique_ptr<TScanFileXTh>> workers;
    {
        std::lock_guard lock(Scan->Lock());
        m_closing = true;
        workers.swap(m_workers);
    }
    for (const auto& worker : workers)
        worker->Shutdown();
}

int32_t TScanFileX::GetNumThreads() const
{
    const int32_t limit = Scan->NumMaxThread();
    return limit > 0 ? limit : GetLogicalProcessorCount();
}

TScanFileXTh* TScanFileX::NewWorker(int32_t threadIndex, bool folderMode)
{
    m_workers.push_back(std::make_unique<TScanFileXTh>(threadIndex, folderMode, *Scan, *this));
    TScanFileXTh* worker = m_workers.back().get();
    // A worker that joins a pausing pool pauses too, or the pause would
    // wait for it for ever.
    if (Status == ssPausing)
        worker->Pause();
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

void TScanFileX::StartScan()
{
    Status = ssRun;
    if (m_scanX->FoldersPhase()) {
        std::lock_guard lock(Scan->Lock());
        const TScanFileXTh* worker = NewWorker(0, true);
        SCANFILEX_LOG("StartScan",
                      QStringLiteral("Starting GP(") + QString::number(Kind) +
                          QStringLiteral(") Scan. Search for DuplicateFolders. 1 thread started:") +
                          ThreadIdText(*worker),
                      LOG_INFO, QString(), -1);
        return;
    }
    MergeDevices();
    // Before any worker runs: which path stands for a file must not hang
    // on which worker meets it first.
    if (const int32_t setAside = SetAsideOtherPathsOfOneFile(*this); setAside > 0)
        SCANFILEX_LOG("StartScan", QStringLiteral("Other paths of files in the scan set aside"), LOG_INFO,
                      QStringLiteral("Paths:%1").arg(setAside), -1);
    const int32_t count = GetNumThreads();
    std::lock_guard lock(Scan->Lock());
    for (int32_t i = 0; i < count; ++i)
        NewWorker(i, false);
    QString message = QStringLiteral("Starting GP(") + QString::number(Kind) + QStringLiteral(") Scan. ") +
                      QString::number(GetItemCount()) + QStringLiteral(" files to scan. ") + QString::number(count) +
                      QStringLiteral(" thread(s) started:");
    for (const TThreadPause* worker : Threads)
        message += ThreadIdText(*worker);
    SCANFILEX_LOG("StartScan", message, LOG_INFO, QString(), -1);
}

void TScanFileX::Stop()
{
    std::lock_guard lock(Scan->Lock());
    for (TThreadPause* worker : Threads)
        worker->TerminateAndWake();
    Status = ssAborting;
}

bool TScanFileX::Pause()
{
    std::lock_guard lock(Scan->Lock());
    if (Status != ssRun)
        return false;
    Status = ssPausing;
    for (TThreadPause* worker : Threads)
        worker->Pause();
    return true;
}

bool TScanFileX::Resume()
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

void TScanFileX::ThreadChangingStatus(TScanFileXTh* worker, int32_t change)
{
    std::lock_guard lock(Scan->Lock());
    std::erase(Threads, static_cast<TThreadPause*>(worker));
    if (m_closing)
        return;
    if (change == kWorkerDied) {
        const int32_t status = Status;
        if (worker->bFolderMode) {
            // A replacement would run the file loop over runs already
            // compared: the folder phase ends here instead.
            SCANFILEX_LOG("ThreadChangingStatus",
                          QStringLiteral("Search for DuplicateFolders ended by a thread crash"), LOG_WARNING,
                          QStringLiteral("ThreadIndex:%1").arg(worker->ThreadIndex), -1);
        } else if (status == ssRun || status == ssPausing) {
            SCANFILEX_LOG("ThreadChangingStatus", QStringLiteral("Restarting new thread to replace thread crash"),
                          LOG_WARNING,
                          QString::asprintf("ThreadIndex:%d CrashThreadId:0x%x", worker->ThreadIndex,
                                            uint32_t(worker->ThreadId())),
                          -1);
            try {
                NewWorker(worker->ThreadIndex, false);
            } catch (...) {
                ScanFileXLogCaught("ThreadChangingStatus", "Exception...");
            }
        }
    }
    // The end and pause tests hold for a dead worker too: were it the last,
    // the pool would otherwise never end.
    if (Threads.empty())
        EndPool();
    else if (Status == ssPausing && int32_t(Threads.size()) == PausedThreads)
        SetPaused();
}

void TScanFileX::EndPool()
{
    SCANFILEX_LOG("ThreadChangingStatus",
                  QStringLiteral("Ending GP(") + QString::number(Kind) + QStringLiteral(") Scan."), LOG_INFO, QString(),
                  -1);
    std::deque<TLeftShare> left;
    {
        std::lock_guard leftLock(m_leftLock);
        left.swap(m_left);
    }
    if (!left.empty()) {
        int32_t runs = 0;
        int32_t items = 0;
        for (const TLeftShare& share : left) {
            runs += int32_t(share.Work.Runs.size());
            for (const auto& [first, last] : share.Work.Runs)
                items += last - first + 1;
        }
        SCANFILEX_LOG("ThreadChangingStatus", QStringLiteral("Runs left uncompared"), LOG_WARNING,
                      QStringLiteral("Runs:%1 Items:%2").arg(runs).arg(items), -1);
    }
    // Workers that all ended while a pause was on its way finished the
    // work: the pool ends as from a run, its one-item groups included.
    if (Status == ssPausing || Status == ssPause)
        Status = ssRun;
    ClearData(true);
    OnGroupPoolTerminated();
}

void TScanFileX::RequeueShare(TLeftShare share)
{
    std::lock_guard lock(m_leftLock);
    m_left.push_back(std::move(share));
}

bool TScanFileX::TakeLeftShare(TLeftShare& share)
{
    std::lock_guard lock(m_leftLock);
    if (m_left.empty())
        return false;
    share = std::move(m_left.front());
    m_left.pop_front();
    return true;
}
