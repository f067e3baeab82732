#pragma once

#include <QString>

#include <functional>
#include <mutex>

namespace platform {

// Where a platform piece's words go once the program's log is up: set by
// the program's start (and by tests), told from any thread. Nothing is
// queued: words told before a receiver is set go where the caller says.
class TextSink {
public:
    using Receiver = std::function<void(const QString& text)>;

    void set(Receiver receiver)
    {
        std::lock_guard lock(m_mutex);
        m_receiver = std::move(receiver);
    }

    // False when nobody receives.
    bool tell(const QString& text) const
    {
        Receiver receiver;
        {
            std::lock_guard lock(m_mutex);
            receiver = m_receiver;
        }
        if (!receiver)
            return false;
        receiver(text);
        return true;
    }

private:
    mutable std::mutex m_mutex;
    Receiver m_receiver;
};

} // namespace platform
