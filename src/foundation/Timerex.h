#pragma once

#include "foundation/SelfFreeingThread.h"
#include "platform/Messages.h"

#include <condition_variable>
#include <cstdint>

// The program's only timer: a thread that sleeps on its own control event
// and, at each expiry, posts one message to a window and/or a control. The
// work itself is then done by the receiver on the main thread.
//
// Control calls come from the owner's thread; each one wakes the timer
// thread, which restarts its wait from zero with the interval then in force.
class TTimerEx final : public TSelfFreeingThread {
public:
    enum : int32_t {
        ModeOneShotEnd = 0,  // one expiry, then the thread ends
        ModeOneShotStop = 1, // one expiry, then stopped until the next Start
        ModePeriodic = 2,    // any other value is periodic too
    };

    // The thread starts at once, stopped: nothing expires before Start. A
    // timer made with freeOnTerminate deletes itself when its thread ends;
    // its owner must then forget the pointer once it has asked it to end
    // (TerminateAndWake) or once it may have ended on its own (mode 0).
    TTimerEx(int32_t mode, int32_t intervalMs, bool freeOnTerminate);

    // Ends the thread and waits for it; never blocks longer than one
    // posting takes. Allowed on a running timer, self-freeing or not, as long
    // as its thread has not ended yet.
    ~TTimerEx() override;

    // Both targets may be set; each expiry then posts to the window first,
    // then to the control. The message and its parameters are shared by the
    // two. Set them before the first Start.
    void SetTargetWindow(platform::WindowHandle window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // A control receives through its message target, whose handle never
    // changes while it lives; a control gone by the expiry loses the message.
    // Null clears the control target.
    void SetTargetControl(const platform::MessageTarget* control, uint32_t msg, uintptr_t wParam,
                          intptr_t lParam);

    // The new interval applies at the next Start. With restartNow, a running
    // timer starts its current period again from zero, with its current
    // interval.
    void SetInterval(int32_t intervalMs, bool restartNow);

    // Arms the timer with the requested interval. Calling it again on a
    // running timer with the same interval neither restarts nor shortens the
    // current period.
    void Start();

    // A stopped timer is left alone. A message whose expiry was already
    // being handled may still arrive after Stop.
    void Stop();

    // Ends the thread at once without waiting for it.
    void TerminateAndWake();

    // Finished() turns true once the thread has ended: in mode 0 after its
    // expiry, or after TerminateAndWake.

private:
    void Execute() override;
    void WakeLocked();

    const int32_t m_mode;

    // Under m_mutex, like the base's m_terminated, which doubles here as the
    // request to end.
    std::condition_variable m_controlEvent;
    bool m_eventSet = false;
    int32_t m_requestedInterval;
    int32_t m_activeInterval = -1; // negative: stopped, the wait has no time-out
    platform::WindowHandle m_targetWindow = 0;
    platform::WindowHandle m_targetControl = 0;
    uint32_t m_msg = 0;
    uintptr_t m_wParam = 0;
    intptr_t m_lParam = 0;
};
