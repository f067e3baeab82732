#pragma once

#include "foundation/SelfFreeingThread.h"
#include "platform/EventFd.h"
#include "platform/Messages.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

// A waitable handle: a descriptor that poll() finds readable once signalled
// (platform::EventFd, platform::FolderChangeEvent, a pipe). The watcher never
// reads it: its owner resets it.
using WaitHandle = int;
constexpr WaitHandle kNoWaitHandle = -1;

// The watcher's message to an owner window without a callback: wParam the
// handle (0 for a time-out or a failed wait), lParam the report kind.
constexpr uint32_t WM_WaitForObjects = platform::WM_USER + 17;

// A thread that waits on up to 63 handles of its owner plus its own control
// event, and reports each handle that becomes signalled, each abandoned
// handle (an error or hang-up on it, or a descriptor that was closed) and
// each time-out: to a callback run on the main thread, else by posting
// WM_WaitForObjects to the owner window.
//
// Add, Remove, Refresh and Stop belong to the owner; a list change takes
// effect at the next Refresh. A report carries the handle and value of the
// slot as they were when the wait ended, whatever the owner removed since.
class TWaitForObjects final : public TSelfFreeingThread {
public:
    // What happens after a report (any other mode keeps watching).
    enum Mode : int32_t {
        ModeEnd = 0,          // the thread ends
        ModeKeepWatching = 1, // it waits again at once
        ModeDisarm = 2,       // it waits only for Refresh or Stop
    };

    enum ReportKind : int32_t {
        ReportSignalled = 0,
        ReportTimeout = 1,
        ReportAbandoned = 2, // reported once; the handle is left out of the waits until removed
        ReportFailed = 3,    // the wait itself failed and the thread ends: make a new watcher
    };

    // Answers of Add and Remove.
    enum Result : int32_t {
        ResultDone = 0,
        ResultFull = 1,     // Add: 63 handles already
        ResultNotFound = 1, // Remove: no such handle
        ResultArmed = 2,    // armed, and not forced
        ResultDuplicate = 3,
    };

    static constexpr int32_t kMaxHandles = 63;

    // Runs on the main thread; the watcher waits until it returns. A time-out
    // and a failed wait come with kNoWaitHandle and 0. It may call every
    // operation, the destructor included. No report reaches it once Stop or
    // the destructor has returned.
    using Callback = std::function<void(WaitHandle handle, uintptr_t userValue, int32_t kind)>;

    // Made stopped: nothing is waited on before the first Refresh. A negative
    // time-out waits without end. Waiting for all handles at once is not
    // supported: `waitAll` true throws ExceptionEx. A self-freeing watcher
    // (`freeOnTerminate`) deletes itself once its thread ends, or at once when
    // stopped before it ever started; its owner forgets it when it calls Stop
    // and, in mode 0, once a report came.
    TWaitForObjects(int32_t timeoutMs, int32_t mode, Callback callback, platform::WindowHandle ownerWindow,
                    bool waitAll = false, bool freeOnTerminate = true);
    // Ends the thread and waits for it; a report not yet delivered is dropped.
    ~TWaitForObjects() override;

    // While armed, only with `force`.
    int32_t Add(WaitHandle handle, uintptr_t userValue, bool force);
    int32_t Remove(WaitHandle handle, bool force);
    // Starts the watcher the first time; afterwards it waits again with the
    // current list, re-arming a disarmed watcher.
    void Refresh();
    // Ends the watcher, armed or disarmed, started or not.
    void Stop();

    // Used slots, the control event included: 1 to 64.
    int32_t Count() const;

private:
    struct Report {
        WaitHandle handle = kNoWaitHandle;
        uintptr_t userValue = 0;
        int32_t kind = ReportSignalled;
    };

    // A report on its way to the main thread; dropped when cancelled.
    struct PendingCall {
        std::mutex mutex;
        std::condition_variable delivered;
        bool done = false;
        bool cancelled = false;
    };

    void Execute() override;
    void afterReportLocked();
    void deliver(const Report& report);
    void callOnMainThread(const Report& report);
    void wakeLocked();
    void cancelPendingLocked();

    const int32_t m_timeoutMs;
    const int32_t m_mode;
    const Callback m_callback;
    const platform::WindowHandle m_ownerWindow;
    platform::EventFd m_control;

    // All under the base's m_mutex. Slot 0 is the control event.
    std::array<WaitHandle, kMaxHandles + 1> m_handles{};
    std::array<uintptr_t, kMaxHandles + 1> m_userValues{};
    int32_t m_count = 1;
    std::set<WaitHandle> m_abandoned;
    bool m_started = false;
    bool m_armed = false;
    bool m_refresh = false;
    bool m_stopRequested = false;
    std::shared_ptr<PendingCall> m_pending;
};
