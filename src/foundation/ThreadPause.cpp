#include "foundation/ThreadPause.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <exception>

// No exception may leave a thread, so a worker's body ends up here; call only
// from inside a catch block.
#define logCaughtException(functionName) \
    LogCaughtException(ZT_SOURCE_FILE, __LINE__, (functionName), QStringLiteral("Generic exception ...!"))

// ---------------------------------------------------------------------------
// TThreadPause

TThreadPause::TThreadPause(bool withEvent)
{
    if (withEvent) {
        m_eventExists = true;
        m_eventSignalled = true;
    }
}

TThreadPause::~TThreadPause()
{
    // The most derived destructor should have stopped the worker already;
    // if not, at least never hang here and never leave a joinable thread.
    if (Started() && !Finished() && !m_thread.IsCurrent())
        ZT_LOG(QStringLiteral("Thread destroyed while running!"), LOG_ERROR, QString(), -1);
    TerminateAndWake();
    WaitFor();
    // Destroyed by its own worker: the program's end joins the thread.
    std::lock_guard join(m_joinLock);
    m_thread.Release();
}

void TThreadPause::Start()
{
    bool expected = false;
    if (!m_started.compare_exchange_strong(expected, true))
        return;
    std::lock_guard join(m_joinLock);
    m_thread.Start(nullptr, [this] { Run(); });
}

void TThreadPause::Run()
{
    {
        std::lock_guard lock(m_priorityLock);
        m_threadId = platform::currentThreadId();
        if (m_priority >= 0)
            ApplyPriority();
    }
    try {
        Execute();
    } catch (...) {
        logCaughtException(QStringLiteral("Execute"));
    }
    std::lock_guard lock(m_priorityLock);
    m_finished = true;
}

void TThreadPause::SetPriority(int32_t priority)
{
    std::lock_guard lock(m_priorityLock);
    m_priority = priority;
    if (m_threadId != 0 && !m_finished)
        ApplyPriority();
}

void TThreadPause::ApplyPriority()
{
    static std::atomic<bool> deniedLogged{false};
    switch (platform::setThreadPriority(m_threadId, m_priority)) {
    case platform::PriorityResult::Applied:
        break;
    case platform::PriorityResult::Denied:
        if (!deniedLogged.exchange(true))
            ZT_LOG(QStringLiteral("Thread priority above normal not permitted, kept at normal"), LOG_WARNING,
                   QStringLiteral("Priority=") + QString::number(m_priority), -1);
        break;
    case platform::PriorityResult::Failed:
        ZT_LOG(QStringLiteral("Setting thread priority failed!"), LOG_WARNING,
               QStringLiteral("Priority=") + QString::number(m_priority), -1);
        break;
    }
}

void TThreadPause::Pause()
{
    // Reset before the request shows: a worker that sees 1 must find the
    // event reset, or it would pass its pause point and the pause be lost.
    std::lock_guard lock(m_eventLock);
    m_eventExists = true;
    m_eventSignalled = false;
    PauseState = PAUSE_REQUESTED;
}

void TThreadPause::Unpause()
{
    std::lock_guard lock(m_eventLock);
    if (!m_eventExists)
        return;
    m_eventSignalled = true;
    ++m_eventSets;
    m_eventChanged.notify_all();
}

void TThreadPause::TerminateAndWake()
{
    Terminate();
    Unpause();
}

void TThreadPause::Terminate()
{
    m_terminated = true;
    TerminatedSet();
}

void TThreadPause::TerminatedSet()
{
    // Taking the lock orders this wake after any waiter's test of the flag.
    { std::lock_guard lock(m_eventLock); }
    m_eventChanged.notify_all();
}

void TThreadPause::PauseManual()
{
    const bool log = bLogPause;
    if (log)
        ZT_LOG(QStringLiteral("Thread pausing"), LOG_INFO, QString(), -1);
    {
        std::unique_lock lock(m_eventLock);
        if (m_eventExists) {
            // A stop always ends the wait, even when a Pause crossing it
            // reset the event again.
            const uint64_t sets = m_eventSets;
            // A Pause that crossed an Unpause before this wait is the one
            // honoured here: show it as reached, not as still requested.
            if (!m_eventSignalled && PauseState == PAUSE_REQUESTED)
                PauseState = PAUSE_PAUSED;
            m_eventChanged.wait(lock,
                                [&] { return m_eventSignalled || m_eventSets != sets || Terminated(); });
        }
        // A Pause that came after the wake-up stays requested.
        if (!m_eventExists || m_eventSignalled || Terminated())
            PauseState = PAUSE_RUNNING;
    }
    if (log)
        ZT_LOG(QStringLiteral("Thread resuming"), LOG_INFO, QString(), -1);
}

void TThreadPause::WaitFor()
{
    std::lock_guard join(m_joinLock);
    if (!m_thread.IsCurrent())
        m_thread.Join();
}

void TThreadPause::Shutdown()
{
    TerminateAndWake();
    WaitFor();
}

// ---------------------------------------------------------------------------
// TStackTh

TStackTh::TStackTh(int32_t capacity)
    : TThreadPause(true), Capacity(capacity)
{
}

TStackTh::~TStackTh()
{
    // The worker uses the queue: it must be gone before the queue is.
    TThreadPause::Shutdown();
    std::lock_guard lock(QueueLock);
    if (!Queue.empty())
        ZT_LOG(QStringLiteral("Queued jobs not freed before destruction!"), LOG_ERROR,
               QStringLiteral("Jobs=") + QString::number(Queue.size()), -1);
}

int32_t TStackTh::QueueCount()
{
    std::lock_guard lock(QueueLock);
    return static_cast<int32_t>(Queue.size());
}

int32_t TStackTh::Push(void* job, bool atFront, bool refuseDuplicates)
{
    if (bStartFailed || bDead)
        return PUSH_NOT_STARTED;
    {
        std::lock_guard lock(QueueLock);
        if (refuseDuplicates && std::find(Queue.begin(), Queue.end(), job) != Queue.end())
            return PUSH_DUPLICATE;
        if (static_cast<int64_t>(Queue.size()) >= Capacity)
            return PUSH_FULL;
        if (atFront)
            Queue.push_front(job);
        else
            Queue.push_back(job);
    }
    QueueChanged.notify_one();
    return PUSH_QUEUED;
}

int32_t TStackTh::PushFrontEvicting(void* job, const std::function<bool(void*)>& evictable, void*& evicted)
{
    evicted = nullptr;
    if (bStartFailed || bDead)
        return PUSH_NOT_STARTED;
    {
        std::lock_guard lock(QueueLock);
        if (static_cast<int64_t>(Queue.size()) >= Capacity) {
            if (Queue.empty() || !evictable(Queue.back()))
                return PUSH_FULL;
            evicted = Queue.back();
            Queue.pop_back();
        }
        Queue.push_front(job);
    }
    QueueChanged.notify_one();
    return PUSH_QUEUED;
}

void TStackTh::Execute()
{
    ZT_LOG(QStringLiteral("Exif extraction thread starting"), LOG_INFO, QString(), -1);
    int32_t error = 0;
    try {
        error = InitThread();
    } catch (...) {
        logCaughtException(QStringLiteral("Execute"));
        error = -1;
    }
    if (error != 0) {
        bStartFailed = true;
        ZT_LOG(QStringLiteral("Exif extraction thread start failed!"), LOG_ERROR, QStringLiteral("InitThread failed"),
               error);
        return;
    }
    // This thread parks whenever it is idle; its pauses are not news.
    bLogPause = false;

    // A job that throws ends the thread, not the process. The end hook runs
    // on every path, so per-thread registrations never outlive the thread.
    try {
        BeginExecute();
        RunJobs();
    } catch (...) {
        logCaughtException(QStringLiteral("Execute"));
        bDead = true;
        Terminate();
    }
    try {
        EndExecute();
    } catch (...) {
        logCaughtException(QStringLiteral("Execute"));
    }
}

void TStackTh::RunJobs()
{
    for (;;) {
        const std::optional<void*> job = TakeNext();
        if (!job)
            return;
        if (Terminated())
            FreeItem(*job);
        else
            ProcessItem(*job);
        if (Terminated())
            return;
    }
}

std::optional<void*> TStackTh::TakeNext()
{
    std::unique_lock lock(QueueLock);
    if (Queue.empty()) {
        if (Terminated())
            return std::nullopt;
        // Waiting under the queue's own lock for "a job or the end": a push
        // can never slip in between the test and the wait.
        PauseState = PAUSE_PAUSED;
        QueueChanged.wait(lock, [&] { return !Queue.empty() || Terminated(); });
        PauseState = PAUSE_RUNNING;
        if (Queue.empty())
            return std::nullopt;
    }
    void* job = Queue.front();
    Queue.pop_front();
    return job;
}

void TStackTh::TerminatedSet()
{
    TThreadPause::TerminatedSet();
    { std::lock_guard lock(QueueLock); }
    QueueChanged.notify_all();
}

void TStackTh::Shutdown()
{
    TThreadPause::Shutdown();
    FreeQueued();
}

void TStackTh::FreeQueued()
{
    std::deque<void*> left;
    {
        std::lock_guard lock(QueueLock);
        left.swap(Queue);
    }
    for (void* job : left) {
        try {
            FreeItem(job);
        } catch (...) {
            logCaughtException(QStringLiteral("Shutdown"));
        }
    }
}
