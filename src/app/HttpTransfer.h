#pragma once

#include "settings/SettingsWebService.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <mutex>
#include <optional>

// One HTTP GET, run to its end on the calling thread: a socket of its own, a
// local event loop, and every limit of the exchange (the answer's head, body
// and total bytes are bounded by THttpReplyReader). The calling thread must
// own no other event loop that this one could nest in (the web client's
// sender thread).

// The largest answer body read; a longer one is refused.
constexpr int64_t kHttpBodyCap = int64_t(1) << 20;

struct THttpTransferResult {
    enum TOutcome { Answered, Failed, TooLong };
    TOutcome Outcome = Failed;
    QByteArray Body;
    QString Error; // why it failed, for the log
};

// Ends the transfer in progress from any thread; a transfer that starts
// after Stop ends at once.
class THttpTransferStop {
public:
    void Stop();
    bool Stopped() const;

private:
    friend class THttpTransferRun;
    mutable std::mutex m_lock;
    bool m_stopped = false;
    QObject* m_running = nullptr; // the transfer's object, on the sender thread
};

// With a proxy the host is the proxy's to resolve; without one, a host under
// ".invalid" fails at once and no resolver is asked. The HTTP status is not
// looked at: a status 500 with a body is an answer.
THttpTransferResult RunHttpGet(const QUrl& url, const QByteArray& userAgent,
                               const std::optional<TProxySettings>& proxy, int32_t timeoutMs, THttpTransferStop& stop);
