#pragma once

#include "platform/ProgramThread.h"

#include <QString>

#include <atomic>
#include <mutex>

// A thread owned by its object, which may free itself when the thread ends.
// The derived class keeps its own state under m_mutex too, so that the
// thread's end, a control call and the owner's destructor never cross.
//
// Ending: the derived class's destructor must call endThread first thing,
// so that the thread has stopped before any part of the object goes. An
// owner may destroy the object while the thread still runs; a self-freeing
// object whose thread has ended is gone and must be forgotten. A thread that
// frees its own object is let go, and the program's end joins it.
class TSelfFreeingThread {
public:
    TSelfFreeingThread(const TSelfFreeingThread&) = delete;
    TSelfFreeingThread& operator=(const TSelfFreeingThread&) = delete;

    // True once the thread has ended. Meaningless on a self-freeing object,
    // which is gone by then.
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }

protected:
    // A thread body that throws is logged as "<threadName> failed..." under
    // `module`, the log's name for the derived class.
    TSelfFreeingThread(bool freeOnTerminate, QString module, QString threadName);
    virtual ~TSelfFreeingThread() = default;

    // Call with m_mutex held: the thread takes it first thing, so it cannot
    // reach its end (and detach m_thread) before m_thread is set, nor run
    // Execute before the derived constructor is done.
    void startThreadLocked();

    // The destructor's side: `askEndLocked` (run under m_mutex) wakes the
    // thread and makes Execute return; then the thread is joined, or let go
    // when the destructor runs on the thread itself.
    template <class AskEnd>
    void endThread(AskEnd askEndLocked)
    {
        {
            std::lock_guard lock(m_mutex);
            m_destroying = true;
            askEndLocked();
        }
        joinUnlessSelf();
    }

    // Marks the thread as ended, started or not; true when the caller must
    // now delete the object.
    bool markEndedLocked();

    mutable std::mutex m_mutex;
    // Set for good once the thread ends; the derived class may set it sooner.
    bool m_terminated = false;

private:
    virtual void Execute() = 0;
    void Run();
    void joinUnlessSelf();

    const bool m_freeOnTerminate;
    const QString m_module;
    const QString m_threadName;
    bool m_destroying = false;
    std::atomic<bool> m_finished{false};
    platform::ProgramThread m_thread;
};
