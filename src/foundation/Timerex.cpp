/*
 * Runs a timer on its own thread under one mutex that guards the interval, the targets and the
 * flags. Each control call changes those fields, then sets m_eventSet and notifies the condition
 * variable, so Execute drops its current wait and starts a fresh one. At expiry Execute applies
 * the one-shot mode, copies the message fields, and posts them with the lock released.
 */
#include "foundation/Timerex.h"

#include <chrono>

TTimerEx::TTimerEx(int32_t mode, int32_t intervalMs, bool freeOnTerminate)
    : TSelfFreeingThread(freeOnTerminate, QStringLiteral("Timerex"), QStringLiteral("Timer thread"))
    , m_mode(mode)
    , m_requestedInterval(intervalMs)
{
    std::lock_guard lock(m_mutex);
    startThreadLocked();
}

TTimerEx::~TTimerEx()
{
    // Does the same as TerminateAndWake, so Execute leaves its loop at its next test of
    // m_terminated.
    endThread([this] {
        m_terminated = true;
        WakeLocked();
    });
}

void TTimerEx::WakeLocked()
{
    m_eventSet = true;
    m_controlEvent.notify_all();
}

void TTimerEx::SetTargetWindow(platform::WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    std::lock_guard lock(m_mutex);
    m_targetWindow = window;
    m_msg = msg;
    m_wParam = wParam;
    m_lParam = lParam;
}

void TTimerEx::SetTargetControl(const platform::MessageTarget* control, uint32_t msg, uintptr_t wParam,
                                intptr_t lParam)
{
    // Only the handle is kept, and it is read before locking, so a later posting never touches the
    // control object.
    const platform::WindowHandle handle = control ? control->handle() : 0;
    std::lock_guard lock(m_mutex);
    m_targetControl = handle;
    m_msg = msg;
    m_wParam = wParam;
    m_lParam = lParam;
}

void TTimerEx::SetInterval(int32_t intervalMs, bool restartNow)
{
    std::lock_guard lock(m_mutex);
    m_requestedInterval = intervalMs;
    // A stopped timer has no period to restart. The restart uses m_activeInterval, not the new
    // request: with 1000 running since t=0, SetInterval(300, true) at t=400 gives the next expiry
    // at t=1400.
    if (restartNow && m_activeInterval != -1)
        WakeLocked();
}

void TTimerEx::Start()
{
    std::lock_guard lock(m_mutex);
    if (m_requestedInterval == m_activeInterval)
        return;
    m_activeInterval = m_requestedInterval;
    WakeLocked();
}

void TTimerEx::Stop()
{
    std::lock_guard lock(m_mutex);
    if (m_activeInterval == -1)
        return;
    m_activeInterval = -1;
    WakeLocked();
}

void TTimerEx::TerminateAndWake()
{
    std::lock_guard lock(m_mutex);
    m_terminated = true;
    WakeLocked();
}

void TTimerEx::Execute()
{
    std::unique_lock lock(m_mutex);
    const auto woken = [this] { return m_eventSet || m_terminated; };
    while (!m_terminated) {
        bool wasWoken = true;
        if (m_activeInterval < 0) {
            m_controlEvent.wait(lock, woken);
        } else {
            // The steady clock: a change of the wall clock must not stretch
            // or cut a period.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_activeInterval);
            // wait_until answers the predicate's value, so a wake that lands right at the deadline
            // counts as a control call, and that expiry is skipped.
            wasWoken = m_controlEvent.wait_until(lock, deadline, woken);
        }
        if (wasWoken) {
            // A control call: wait again with whatever interval is now in
            // force, from zero.
            m_eventSet = false;
            continue;
        }

        // ModeOneShotStop leaves a negative interval, so the next pass waits without a time-out.
        // ModeOneShotEnd still posts this last message, then ends the loop.
        if (m_mode == ModeOneShotStop)
            m_activeInterval = -1;
        else if (m_mode == ModeOneShotEnd)
            m_terminated = true;
        // Copied under the lock so that a concurrent SetTarget call cannot mix old and new fields
        // within one posting.
        const platform::WindowHandle window = m_targetWindow;
        const platform::WindowHandle control = m_targetControl;
        const uint32_t msg = m_msg;
        const uintptr_t wParam = m_wParam;
        const intptr_t lParam = m_lParam;

        // Posting only queues an event, but it takes the message registry's
        // lock: never hold ours meanwhile.
        lock.unlock();
        if (window)
            platform::postMessage(window, msg, wParam, lParam);
        if (control)
            platform::postMessage(control, msg, wParam, lParam);
        lock.lock();
    }
}
