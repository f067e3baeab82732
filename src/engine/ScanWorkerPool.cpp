#include "engine/ScanWorkerPool.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanGroupPoolScan.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace {

QString ThreadIdText(const TThreadPause& worker)
{
    // The id exists once the thread runs, which it does at once.
    while (worker.ThreadId() == 0 && !worker.Finished())
        std::this_thread::yield();
    return QStringLiteral("\r\n\t - 0x") + QString::number(uint32_t(worker.ThreadId()), 16).toUpper();
}

// The text of the exception being handled; empty when it has none.
QString CaughtText()
{
    try {
        throw;
    } catch (const ExceptionEx& e) {
        return e.Message;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

TScanWorkerPool::TScanWorkerPool(TGroupPoolScan& scan, int8_t kind, QString logModule)
    : TGroupPool(scan, kind)
    , m_logModule(std::move(logModule))
{
}

TScanWorkerPool::~TScanWorkerPool()
{
    ShutdownWorkers();
}

void TScanWorkerPool::ShutdownWorkers()
{
    std::vector<std::unique_ptr<TScanWorker>> workers;
    {
        std::lock_guard lock(Scan->Lock());
        m_closing = true;
        workers.swap(m_workers);
    }
    for (const auto& worker : workers)
        worker->Shutdown();
}

void TScanWorkerPool::Log(int32_t line, const QString& function, const QString& message, int32_t level,
                          const QString& dump) const
{
    ZtLogAtLine(m_logModule, line, function, message, level, dump);
}

int32_t TScanWorkerPool::GetNumThreads() const
{
    const int32_t limit = Scan->NumMaxThread();
    return limit > 0 ? limit : GetLogicalProcessorCount();
}

TScanWorker* TScanWorkerPool::NewWorker(int32_t threadIndex)
{
    m_workers.push_back(MakeWorker(threadIndex));
    TScanWorker* worker = m_workers.back().get();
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

bool TScanWorkerPool::TakeTurn()
{
    if (Status == ssWaitingRun)
        return true;
    EndPool();
    return false;
}

QString TScanWorkerPool::StartWorkers(int32_t count)
{
    Status = ssRun;
    // Missing media libraries refuse every worker alike: one record says so,
    // not one per worker.
    std::optional<QString> lastFailure;
    for (int32_t i = 0; i < count; ++i) {
        try {
            NewWorker(i);
        } catch (...) {
            const QString failure = CaughtText();
            if (failure != lastFailure)
                LogCaughtException(m_logModule, __LINE__, QStringLiteral("StartScan"),
                                   QStringLiteral("Starting thread failed!"));
            lastFailure = failure;
        }
    }
    // Without a worker nobody would ever report the pool's end.
    if (Threads.empty()) {
        EndPool();
        return QString();
    }
    QString ids;
    for (const TThreadPause* worker : Threads)
        ids += ThreadIdText(*worker);
    return ids;
}

void TScanWorkerPool::Stop()
{
    std::lock_guard lock(Scan->Lock());
    for (TThreadPause* worker : Threads)
        worker->TerminateAndWake();
    Status = ssAborting;
}

bool TScanWorkerPool::Pause()
{
    std::lock_guard lock(Scan->Lock());
    if (Status != ssRun)
        return false;
    Status = ssPausing;
    for (TThreadPause* worker : Threads)
        worker->Pause();
    return true;
}

bool TScanWorkerPool::Resume()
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

bool TScanWorkerPool::ReplacesDeadWorker(const TScanWorker&)
{
    return true;
}

void TScanWorkerPool::ThreadChangingStatus(TScanWorker* worker, int32_t change)
{
    std::lock_guard lock(Scan->Lock());
    std::erase(Threads, static_cast<TThreadPause*>(worker));
    if (m_closing)
        return;
    if (change == kWorkerDied) {
        const int32_t status = Status;
        if (ReplacesDeadWorker(*worker) && (status == ssRun || status == ssPausing)) {
            Log(__LINE__, QStringLiteral("ThreadChangingStatus"),
                QStringLiteral("Restarting new thread to replace thread crash"), LOG_WARNING,
                QString::asprintf("ThreadIndex:%d CrashThreadId:0x%x", worker->ThreadIndex,
                                  uint32_t(worker->ThreadId())));
            try {
                NewWorker(worker->ThreadIndex);
            } catch (...) {
                LogCaughtException(m_logModule, __LINE__, QStringLiteral("ThreadChangingStatus"),
                                   QStringLiteral("Exception..."));
            }
        }
    } else if (change != kWorkerEnded) {
        Log(__LINE__, QStringLiteral("ThreadChangingStatus"), QStringLiteral("Unexpected case"), LOG_ERROR,
            QStringLiteral("eStatus=") + QString::number(change));
        return;
    }
    // The end and pause tests hold for a dead worker too: were it the last,
    // the pool would otherwise never end.
    if (Threads.empty())
        EndPool();
    else if (Status == ssPausing && int32_t(Threads.size()) == PausedThreads)
        SetPaused();
}

void TScanWorkerPool::EndPool()
{
    Log(__LINE__, QStringLiteral("ThreadChangingStatus"),
        QStringLiteral("Ending GP(") + QString::number(Kind) + QStringLiteral(") Scan."), LOG_INFO);
    ReleaseWork();
    // Workers that all ended while a pause was on its way finished the
    // work: the pool ends as from a run, its one-item groups included.
    if (Status == ssPausing || Status == ssPause)
        Status = ssRun;
    ClearData(true);
    OnGroupPoolTerminated();
}
