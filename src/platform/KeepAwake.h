#pragma once

#include <QString>

namespace platform {

// Keeps the system from going to sleep on idle while held: a login1
// "idle:sleep" inhibitor lock, taken on the system bus and given back by
// closing its descriptor. Without a system bus or login1 nothing is held
// and nothing is reported. Main thread.
class KeepAwake {
public:
    KeepAwake() = default;
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    // Takes the lock unless held already; whether it is held after.
    bool hold(const QString& why);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
