/*
 * Runs a derived class's Execute on its own thread and logs whatever it throws. It then marks the
 * end under m_mutex and, for a self-freeing object that no owner is destroying, deletes the object
 * from its own thread.
 */
#include "foundation/SelfFreeingThread.h"

#include "foundation/Logs.h"

#include <exception>
#include <utility>

TSelfFreeingThread::TSelfFreeingThread(bool freeOnTerminate, QString module, QString threadName)
    : m_freeOnTerminate(freeOnTerminate), m_module(std::move(module)), m_threadName(std::move(threadName))
{
}

void TSelfFreeingThread::startThreadLocked()
{
    m_thread.Start(m_threadName.toUtf8().constData(), [this] { Run(); });
}

void TSelfFreeingThread::joinUnlessSelf()
{
    if (!m_thread.Joinable())
        return; // never started, or a self-freeing object deleting itself
    // A thread cannot join itself, so a destructor running on the thread lets it go instead.
    if (m_thread.IsCurrent())
        m_thread.Release();
    else
        m_thread.Join();
}

bool TSelfFreeingThread::markEndedLocked()
{
    m_terminated = true;
    m_finished.store(true, std::memory_order_release);
    // An owner already inside the destructor is joining this thread and
    // frees the object itself.
    const bool freeNow = m_freeOnTerminate && !m_destroying;
    if (freeNow)
        m_thread.Release();
    return freeNow;
}

void TSelfFreeingThread::Run()
{
    {
        // Waits until the starter, which holds m_mutex across startThreadLocked, lets go, so
        // m_thread is set before the thread can end.
        std::lock_guard lock(m_mutex);
    }
    QString failure;
    try {
        Execute();
    } catch (const std::exception& e) {
        failure = QStringLiteral("%1 failed: %2").arg(m_threadName, QString::fromUtf8(e.what()));
    } catch (...) {
        failure = QStringLiteral("%1 failed!").arg(m_threadName);
    }
    if (!failure.isEmpty()) {
        ZT_LOG_AT(m_module, QStringLiteral("Run"), failure, LOG_ERROR);
    }

    bool freeNow = false;
    {
        std::lock_guard lock(m_mutex);
        freeNow = markEndedLocked();
    }
    // The delete comes after the lock is released, since the mutex is part of the object being
    // deleted.
    if (freeNow)
        delete this;
}
