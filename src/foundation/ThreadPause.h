#pragma once

#include "platform/ProgramThread.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// A worker thread that its controller can pause, resume and stop in the
// middle of long work. Pausing is cooperative: the controller only asks; the
// worker notices the request at a pause point of its own choosing inside its
// loop and blocks there until it is resumed or stopped. The worker's pause
// point reads:
//
//     if (PauseState == 1) {
//         PauseState = 2;
//         ... tell the owner, if it counts its paused workers ...
//         PauseManual();
//     }
//     if (Terminated())
//         break;
//
// A thread is built idle and runs once its owner calls Start: a thread
// started from a base-class constructor would run before the derived class
// exists.
//
// Ending: the most derived class's destructor must call Shutdown() first
// thing, so that the worker has stopped before any part of the object goes.
// Shutdown stops, wakes and joins, so it returns promptly also for a worker
// that is parked at its pause point, provided its loop tests Terminated().
class TThreadPause {
public:
    // PauseState values.
    static constexpr int32_t PAUSE_RUNNING = 0;
    static constexpr int32_t PAUSE_REQUESTED = 1;
    static constexpr int32_t PAUSE_PAUSED = 2;

    // Without `withEvent` the pause point does not block until the first
    // Pause creates the event.
    explicit TThreadPause(bool withEvent);
    virtual ~TThreadPause();
    TThreadPause(const TThreadPause&) = delete;
    TThreadPause& operator=(const TThreadPause&) = delete;

    // Runs Execute on a new thread; a second call does nothing.
    void Start();

    // Controller side, any thread. Pause does not wait: the worker stops at
    // its next pause point.
    void Pause();
    void Unpause();
    // Stops the worker and wakes it if it is parked at its pause point.
    void TerminateAndWake();
    // Sets the Terminated flag; a worker blocked at its pause point sees it
    // at once.
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }

    // Waits for Execute to return; at once when the thread never started,
    // has been joined, or when called from the worker itself.
    void WaitFor();
    // TerminateAndWake, then WaitFor; safe to call more than once. Subclasses
    // that own work of their own extend it.
    virtual void Shutdown();

    bool Started() const { return m_started.load(); }
    // True once Execute has returned (or thrown).
    bool Finished() const { return m_finished.load(); }
    // The worker's kernel thread id; 0 until it runs.
    pid_t ThreadId() const { return m_threadId.load(); }

    // The settings' priority code 0..6; applied at once when the thread
    // runs, else when it starts.
    void SetPriority(int32_t priority);

    // 0 running, 1 pause requested (controller), 2 paused (the worker, at its
    // pause point). Shared without a lock: the pause event does the blocking.
    std::atomic<int32_t> PauseState{PAUSE_RUNNING};
    // When set, the pause point logs when it blocks and when it wakes.
    std::atomic<bool> bLogPause{true};

protected:
    virtual void Execute() = 0;
    // Called by Terminate on the caller's thread after the flag is set; an
    // override that parks its worker elsewhere wakes it here.
    virtual void TerminatedSet();

    // The pause point proper, called by the worker on itself only. Blocks
    // while the pause event is reset, and returns when the controller
    // resumes or stops the thread. PauseState is back at 0 afterwards unless
    // a new pause was requested meanwhile (then it stays 1, so the next pause
    // point stops again).
    void PauseManual();

private:
    void Run();
    void ApplyPriority();

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finished{false};
    std::atomic<pid_t> m_threadId{0};
    // Held while the priority is applied and while the worker ends, so that
    // a priority never lands on a thread id the kernel has handed on.
    std::mutex m_priorityLock;
    int32_t m_priority = -1;

    // The pause event: a manual-reset event that does not exist until it is
    // created (withEvent, or the first Pause). Every set is counted so that
    // a waiter woken by a set returns even when a new Pause reset the event
    // before the waiter ran.
    std::mutex m_eventLock;
    std::condition_variable m_eventChanged;
    bool m_eventExists = false;
    bool m_eventSignalled = false;
    uint64_t m_eventSets = 0;

    std::mutex m_joinLock;
    platform::ProgramThread m_thread;
};

// A pausable worker fed by a bounded queue of jobs. The owner pushes jobs; the
// worker takes them one at a time from the front and hands each to
// ProcessItem, parking while the queue is empty so that an idle thread costs
// nothing.
//
// A job is an opaque pointer to a record of the subclass. It is the caller's
// until Push accepts it, the queue's while it waits, and ProcessItem's or
// FreeItem's once taken out. A job that Push refuses stays the caller's.
//
// Subclasses implement ProcessItem and FreeItem and must call Shutdown() in
// their destructor: jobs still queued are freed there through FreeItem, which
// a base-class destructor could no longer reach.
class TStackTh : public TThreadPause {
public:
    // Push results.
    static constexpr int32_t PUSH_QUEUED = 0;
    static constexpr int32_t PUSH_FULL = 1;
    static constexpr int32_t PUSH_DUPLICATE = 2;
    static constexpr int32_t PUSH_NOT_STARTED = 3;

    // `capacity`: how many jobs may wait, the one in progress not counted.
    explicit TStackTh(int32_t capacity);
    ~TStackTh() override;

    // Queues the job at the front (served next) or at the end. Answers
    // PUSH_QUEUED and wakes the worker, or refuses: PUSH_FULL when Capacity
    // jobs wait, PUSH_DUPLICATE when `refuseDuplicates` is set and the same
    // pointer waits already, PUSH_NOT_STARTED when the worker failed to start
    // or has died on an exception. Any thread.
    int32_t Push(void* job, bool atFront, bool refuseDuplicates);
    // Queues the job at the front. When Capacity jobs wait and `evictable`
    // accepts the last one, that one is taken out to make room and handed
    // back through `evicted` (the caller's again; null when none was);
    // otherwise the answers are Push's.
    int32_t PushFrontEvicting(void* job, const std::function<bool(void*)>& evictable, void*& evicted);

    // Stops and joins the worker, then frees every job still queued.
    void Shutdown() override;

    // Jobs waiting now, read under the queue's lock.
    int32_t QueueCount();

    bool StartFailed() const { return bStartFailed.load(); }
    // True once a job's exception has ended the worker.
    bool Dead() const { return bDead.load(); }

protected:
    // Frees a job that is dropped instead of processed.
    virtual void FreeItem(void* job) = 0;
    // Does one job on the worker; owns the job from then on.
    virtual void ProcessItem(void* job) = 0;
    // Run once on the worker before the first job and once after the last;
    // EndExecute runs whenever BeginExecute was called, also when a job threw.
    virtual void BeginExecute() {}
    virtual void EndExecute() {}
    // Prepares the worker thread itself, before anything else; answers 0, or
    // an error code: the worker then ends and refuses every push.
    virtual int32_t InitThread() { return 0; }

    void Execute() final;
    void TerminatedSet() override;

private:
    void RunJobs();
    // The next job; parks while the queue is empty. None once the thread
    // is terminated and the queue is empty.
    std::optional<void*> TakeNext();
    void FreeQueued();

    std::atomic<bool> bStartFailed{false};
    std::atomic<bool> bDead{false};
    std::deque<void*> Queue;
    const int32_t Capacity;
    std::mutex QueueLock;
    // Signalled when a job is queued or the thread is terminated.
    std::condition_variable QueueChanged;
};
