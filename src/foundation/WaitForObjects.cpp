/*
 * Watches a list of descriptors on a thread of its own and reports each signalled or broken
 * handle, each time-out and a failed wait. The owner's Add and Remove edit the slot arrays under
 * m_mutex. Refresh starts the thread, or wakes it through the control event in slot 0 so that
 * Execute copies the list again. Stop sets m_stopRequested and wakes the thread so that it ends.
 * Execute polls its copy, settles the outcome under the lock, then delivers the report outside it,
 * either through a main-thread callback it blocks on or by posting to the owner window.
 */
#include "foundation/WaitForObjects.h"

#include "foundation/Logs.h"
#include "platform/PollWait.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <vector>

namespace {

void logCallbackFailure(const QString& what)
{
    ZT_LOG_AT(QStringLiteral("WaitForObjects"), QStringLiteral("Execute"), QStringLiteral("Callback failed!"),
              LOG_ERROR, what);
}

} // namespace

TWaitForObjects::TWaitForObjects(int32_t timeoutMs, int32_t mode, Callback callback,
                                 platform::WindowHandle ownerWindow, bool waitAll, bool freeOnTerminate)
    : TSelfFreeingThread(freeOnTerminate, QStringLiteral("WaitForObjects"), QStringLiteral("Handle watcher"))
    , m_timeoutMs(timeoutMs)
    , m_mode(mode)
    , m_callback(std::move(callback))
    , m_ownerWindow(ownerWindow)
{
    // poll() has no "all at once"; no user of the watcher asks for it.
    if (waitAll)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Waiting for all handles is not supported!"), LOG_ERROR, QString(), -1);
    // Unused slots hold kNoWaitHandle. The control event takes slot 0, so owner handles go in
    // slots 1 to 63.
    m_handles.fill(kNoWaitHandle);
    m_handles[0] = m_control.fd();
}

TWaitForObjects::~TWaitForObjects()
{
    // Besides ending, this cancels a report that callOnMainThread is waiting on, so the thread is
    // not held up by a callback that will now never run.
    endThread([this] {
        m_stopRequested = true;
        cancelPendingLocked();
        wakeLocked();
    });
}

void TWaitForObjects::wakeLocked()
{
    m_control.set();
}

void TWaitForObjects::cancelPendingLocked()
{
    if (!m_pending)
        return;
    {
        std::lock_guard lock(m_pending->mutex);
        m_pending->cancelled = true;
    }
    m_pending->delivered.notify_all();
}

int32_t TWaitForObjects::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

int32_t TWaitForObjects::Add(WaitHandle handle, uintptr_t userValue, bool force)
{
    std::lock_guard lock(m_mutex);
    // m_count counts slot 0 too: a fresh watcher has 1, the first Add fills slot 1 and makes it 2,
    // and the list is full at 64.
    if (m_count == kMaxHandles + 1)
        return ResultFull;
    if (m_armed && !force)
        return ResultArmed;
    for (int32_t slot = 1; slot < m_count; ++slot) {
        if (m_handles[size_t(slot)] == handle)
            return ResultDuplicate;
    }
    m_handles[size_t(m_count)] = handle;
    m_userValues[size_t(m_count)] = userValue;
    ++m_count;
    return ResultDone;
}

int32_t TWaitForObjects::Remove(WaitHandle handle, bool force)
{
    std::lock_guard lock(m_mutex);
    if (m_armed && !force)
        return ResultArmed;
    int32_t found = 0;
    for (int32_t slot = 1; slot < m_count && !found; ++slot) {
        if (m_handles[size_t(slot)] == handle)
            found = slot;
    }
    if (!found)
        return ResultNotFound;
    // Later slots move down by one so that the used slots stay the first m_count, which is all
    // Execute copies. Removing A from [control, A, B, C] leaves [control, B, C] and clears slot 3.
    for (int32_t slot = found; slot + 1 < m_count; ++slot) {
        m_handles[size_t(slot)] = m_handles[size_t(slot + 1)];
        m_userValues[size_t(slot)] = m_userValues[size_t(slot + 1)];
    }
    --m_count;
    m_handles[size_t(m_count)] = kNoWaitHandle;
    m_userValues[size_t(m_count)] = 0;
    // The descriptor number may come back for another object.
    m_abandoned.erase(handle);
    return ResultDone;
}

void TWaitForObjects::Refresh()
{
    std::lock_guard lock(m_mutex);
    if (m_stopRequested)
        return;
    m_armed = true;
    if (!m_started) {
        m_started = true;
        startThreadLocked();
        return;
    }
    // m_refresh tells Execute that the coming wake of the control event asks for a new wait, not
    // for an end.
    m_refresh = true;
    wakeLocked();
}

void TWaitForObjects::Stop()
{
    bool freeNow = false;
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        m_refresh = false;
        cancelPendingLocked();
        if (m_started) {
            // Armed or disarmed, the control event is always waited on.
            wakeLocked();
            return;
        }
        freeNow = markEndedLocked();
    }
    // The delete waits until the lock_guard is gone, because m_mutex is a member of the object
    // being deleted.
    if (freeNow)
        delete this;
}

void TWaitForObjects::afterReportLocked()
{
    // ModeDisarm makes the next wait cover slot 0 only. ModeEnd lets this report go out, then ends
    // the loop at its next check.
    if (m_mode == ModeDisarm)
        m_armed = false;
    else if (m_mode == ModeEnd)
        m_terminated = true;
}

void TWaitForObjects::Execute()
{
    std::vector<WaitHandle> handles;
    std::vector<uintptr_t> values;
    for (;;) {
        {
            // The wait works on its own copy: a list change reaches it at the
            // next wait, which Refresh brings about.
            std::lock_guard lock(m_mutex);
            if (m_terminated)
                return;
            // A disarmed watcher copies slot 0 only, so it waits for nothing but Refresh and Stop.
            const int32_t count = m_armed ? m_count : 1;
            handles.assign(m_handles.begin(), m_handles.begin() + count);
            values.assign(m_userValues.begin(), m_userValues.begin() + count);
            for (size_t slot = 1; slot < handles.size(); ++slot) {
                if (m_abandoned.count(handles[slot]))
                    handles[slot] = kNoWaitHandle; // poll() skips negative descriptors
            }
        }

        const platform::PollOutcome outcome = platform::pollFirst(handles, m_timeoutMs);
        Report report;
        {
            std::lock_guard lock(m_mutex);
            // An error of the poll itself, or a broken control descriptor, ends the thread after
            // one final ReportFailed.
            if (outcome.kind == platform::PollOutcome::Failed ||
                (outcome.kind == platform::PollOutcome::Broken && outcome.index == 0)) {
                m_terminated = true;
                report.kind = ReportFailed;
            } else if (outcome.kind == platform::PollOutcome::TimedOut) {
                afterReportLocked();
                report.kind = ReportTimeout;
            } else if (outcome.index == 0) {
                // A wake with no Refresh pending is taken as a request to end; this is how Stop
                // and the destructor end the thread.
                if (m_stopRequested || !m_refresh) {
                    m_terminated = true;
                    return;
                }
                m_control.reset();
                m_refresh = false;
                continue;
            } else {
                report.handle = handles[size_t(outcome.index)];
                report.userValue = values[size_t(outcome.index)];
                report.kind = ReportSignalled;
                if (outcome.kind == platform::PollOutcome::Broken) {
                    report.kind = ReportAbandoned;
                    m_abandoned.insert(report.handle);
                }
                // Disarmed before the report, so that a callback's Refresh
                // re-arms the watcher before it waits again.
                afterReportLocked();
            }
        }
        if (report.kind == ReportFailed)
            ZT_LOG(QStringLiteral("WaitForMultipleObjects error"), LOG_ERROR, QString(), -1);
        deliver(report);
    }
}

void TWaitForObjects::deliver(const Report& report)
{
    // A callback takes precedence over the owner window; with neither, the report is dropped.
    if (m_callback) {
        callOnMainThread(report);
        return;
    }
    if (m_ownerWindow) {
        const uintptr_t wParam = report.handle == kNoWaitHandle ? 0 : uintptr_t(report.handle);
        platform::postMessage(m_ownerWindow, WM_WaitForObjects, wParam, report.kind);
    }
}

// The watcher waits for the callback as a blocking call would, but the owner
// may stop or destroy it meanwhile on the main thread: the wait then ends at
// once, and the queued call, which owns everything it uses, finds itself
// cancelled and does nothing.
void TWaitForObjects::callOnMainThread(const Report& report)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        ZT_LOG(QStringLiteral("No main thread for the handle watcher's report!"), LOG_ERROR, QString(), -1);
        return;
    }
    auto call = std::make_shared<PendingCall>();
    {
        std::lock_guard lock(m_mutex);
        // This is checked under the same lock Stop holds, so either Stop sees m_pending and
        // cancels it, or this call sees the stop and drops the report.
        if (m_stopRequested)
            return;
        m_pending = call;
    }
    QMetaObject::invokeMethod(
        app,
        [call, callback = m_callback, report] {
            {
                std::lock_guard lock(call->mutex);
                if (call->cancelled)
                    return;
            }
            // The callback runs with call->mutex released, so it may call Stop or the destructor,
            // whose cancel step locks that mutex.
            try {
                callback(report.handle, report.userValue, report.kind);
            } catch (const std::exception& e) {
                logCallbackFailure(QString::fromUtf8(e.what()));
            } catch (...) {
                logCallbackFailure(QString());
            }
            {
                std::lock_guard lock(call->mutex);
                call->done = true;
            }
            call->delivered.notify_all();
        },
        Qt::QueuedConnection);
    {
        std::unique_lock lock(call->mutex);
        // The wait ends once the callback has returned, or once Stop or the destructor has
        // cancelled the call.
        call->delivered.wait(lock, [&] { return call->done || call->cancelled; });
    }
    std::lock_guard lock(m_mutex);
    m_pending.reset();
}
