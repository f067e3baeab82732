#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace platform {

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void synchronize(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        throw std::logic_error("synchronize: no application object");
    if (QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    // The hand-over lives on the heap, shared by both sides, and the caller
    // waits on a condition of its own. Qt's blocking call would keep its
    // semaphore on the caller's stack and release it after the call, from
    // the main thread: a thread that later reuses that stack would then race
    // with Qt's last touch, and a race detector that does not see inside Qt
    // reports it wherever the new thread's stack lands.
    struct HandOver {
        std::mutex Lock;
        std::condition_variable Done;
        bool Finished = false;
        // An exception must not unwind through Qt's event dispatch: it is
        // caught there and handed back to the waiting caller.
        std::exception_ptr Failure;
    };
    const auto handOver = std::make_shared<HandOver>();
    const std::function<void()>* const job = &work;
    QMetaObject::invokeMethod(
        app,
        [handOver, job] {
            std::exception_ptr failure;
            try {
                (*job)();
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(handOver->Lock);
            handOver->Failure = std::move(failure);
            handOver->Finished = true;
            handOver->Done.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(handOver->Lock);
    handOver->Done.wait(lock, [&] { return handOver->Finished; });
    if (handOver->Failure)
        std::rethrow_exception(handOver->Failure);
}

} // namespace platform
