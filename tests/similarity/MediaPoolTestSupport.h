#pragma once

// What the similar-media pools' tests share: a gate that holds workers, the
// main thread's event pump, and the end and progress checks.

#include "model/ScanGroup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace mediapooltest {

// Lets workers through once the test opens it.
class Gate {
public:
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int32_t Waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int32_t m_waiting = 0;
    bool m_open = false;
};

// Runs the main thread's events until `done` holds; false after a minute,
// so that a fault shows as a failure and not as a hang.
inline bool PumpUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline bool Ended(const TGroupPool& pool)
{
    return pool.Status == ssEnded || pool.Status == ssAboarted;
}

// The progress of a pool that ran to its end reaches its end, batches of
// dead workers included.
inline void ExpectEveryItemDone(TGroupPool& pool)
{
    int32_t done = 0;
    int32_t total = 0;
    pool.AddProgress(done, total);
    EXPECT_EQ(done, total);
}

} // namespace mediapooltest
