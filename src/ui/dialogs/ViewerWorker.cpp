#include "ui/dialogs/ViewerWorker.h"

#include "foundation/Logs.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

std::mutex gRunningLock;
std::condition_variable gRunningEnded;
int32_t gRunning = 0;

} // namespace

struct TViewerWorker::TShared {
    std::mutex Lock;
    std::condition_variable Wake;
    std::optional<TViewerJob> Waiting;
    bool Stop = false;
    std::atomic<bool> Abort{false};
    // Cleared under the lock before the receiver goes, so a result is never
    // posted to a receiver that is being destroyed.
    QObject* Receiver = nullptr;
    TDone Done;
    TDecode Decode;
};

TViewerWorker::TViewerWorker(QObject* receiver, TDone done, TDecode decode)
    : m_shared(std::make_shared<TShared>())
{
    m_shared->Receiver = receiver;
    m_shared->Done = std::move(done);
    m_shared->Decode = std::move(decode);
    {
        std::lock_guard lock(gRunningLock);
        ++gRunning;
    }
    m_thread.Start("Viewer worker", [shared = m_shared]() mutable { Run(std::move(shared)); });
}

TViewerWorker::~TViewerWorker()
{
    std::lock_guard lock(m_shared->Lock);
    m_shared->Receiver = nullptr;
    m_shared->Stop = true;
    m_shared->Abort = true;
    m_shared->Waiting.reset();
    m_shared->Wake.notify_all();
}

void TViewerWorker::StopAndWait()
{
    std::unique_lock lock(m_shared->Lock);
    m_shared->Receiver = nullptr;
    m_shared->Stop = true;
    m_shared->Abort = true;
    m_shared->Waiting.reset();
    m_shared->Wake.notify_all();
    lock.unlock();
    m_thread.Join();
}

TViewerJob TViewerWorker::Submit(TViewerJob job)
{
    std::lock_guard lock(m_shared->Lock);
    TViewerJob replaced;
    if (m_shared->Waiting)
        replaced = std::move(*m_shared->Waiting);
    m_shared->Waiting = std::move(job);
    m_shared->Wake.notify_one();
    return replaced;
}

void TViewerWorker::Run(std::shared_ptr<TShared> shared)
{
    {
        TViewerCodec codec(&shared->Abort);
        for (;;) {
            TViewerJob job;
            {
                std::unique_lock lock(shared->Lock);
                shared->Wake.wait(lock, [&] { return shared->Stop || shared->Waiting.has_value(); });
                if (shared->Stop)
                    break;
                job = std::move(*shared->Waiting);
                shared->Waiting.reset();
            }
            TViewerPicture picture;
            try {
                picture = shared->Decode(job, codec);
            } catch (...) {
                // A file that throws shows its kind's picture; the viewer goes on.
                LogCaughtException(QStringLiteral("Viewer"), __LINE__, QStringLiteral("LoadPicture"),
                                   QStringLiteral("Unknown exception"));
                picture = TViewerPicture();
            }
            std::lock_guard lock(shared->Lock);
            if (shared->Receiver == nullptr)
                break;
            TScanItem* item = job.Item;
            QMetaObject::invokeMethod(
                shared->Receiver,
                [done = shared->Done, item, picture = std::move(picture), full = job.FullSize] {
                    done(item, picture, full);
                },
                Qt::QueuedConnection);
        }
    }
    // Last, once the codec and the decoder are gone with the thread's share.
    shared.reset();
    std::lock_guard lock(gRunningLock);
    --gRunning;
    gRunningEnded.notify_all();
}

int32_t TViewerWorker::Running()
{
    std::lock_guard lock(gRunningLock);
    return gRunning;
}

bool TViewerWorker::WaitAllEnded(int32_t ms)
{
    std::unique_lock lock(gRunningLock);
    return gRunningEnded.wait_for(lock, std::chrono::milliseconds(ms), [] { return gRunning == 0; });
}
