#pragma once

// What the pool tests of the similar-media pools share: a gate that holds
// workers until the test opens it, and a pump of the main thread's events.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace pooltest {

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

} // namespace pooltest
