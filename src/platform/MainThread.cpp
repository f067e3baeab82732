#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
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
    // An exception must not unwind through Qt's event dispatch: catch it
    // there and hand it back to the waiting caller.
    std::exception_ptr failure;
    // Qt's own hand-over is invisible to a race detector that does not see
    // inside Qt: a mutex taken on both sides of each edge states it.
    std::mutex edges;
    { const std::lock_guard before(edges); }
    QMetaObject::invokeMethod(
        app,
        [&] {
            const std::lock_guard during(edges);
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    { const std::lock_guard after(edges); }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
