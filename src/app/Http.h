#pragma once

#include "app/HttpTransfer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

// The program's one client of its web service (HttpWire.h has the wire
// format). An exchange is one call: the request path, key, compression flag
// and parameters go in; the result and the wanted values come out.
//
// Every exchange runs on the client's one sender thread, one after another,
// each with its own network manager and local event loop, so no loop ever
// nests in the main thread's. Exchange() waits for its answer without running
// events (for the time-out at most); Queue() hands a report over and returns
// at once, which is what a dying worker does. The destructor aborts the
// exchange in progress and drops the queue, so closing never waits for the
// network.

// 0 answered (the values read), 1 the transfer failed or sending is off
// (S2S 0), 2 an error answer: wrong status, a field or value missing, an
// answer or payload too long, or a payload that does not decode.
enum THttpResultCode : int32_t { HttpAnswered = 0, HttpFailed = 1, HttpErrorAnswer = 2 };

struct THttpExchange {
    QString Path;           // the request path
    QByteArray Key;         // XOR key of parameters and payload; "" for none
    bool Zlib = false;      // parameters and payload compressed
    QStringList Parameters; // in the order sent
    QStringList Wanted;     // the payload's value tags to read
    // One more parameter, made on the sender thread when the exchange runs:
    // a dying worker hands over what it knows and goes on at once.
    std::function<QString()> LateParameter;
};

struct THttpAnswer {
    int32_t Result = HttpFailed;
    QString Url;       // the request's address, query included
    QString Answer;    // the answer's body
    QString Payload;   // the decoded payload; "" unless Result is 0
    QStringList Values; // one per wanted tag, when Result is 0
};

// One log line of the exchange: level, message, detail, and the delay
// after which the main window writes it.
using THttpLog = std::function<void(int32_t level, const QString& message, const QString& detail, int32_t delayMs)>;

struct THttpOptions {
    int32_t TimeoutMs = 30000;
    // Unset: the logger's cross-thread call, under "Http" / "GetHTTP".
    THttpLog Log;
};

class THttpRequest {
public:
    explicit THttpRequest(QString baseUrl, THttpOptions options = {});
    ~THttpRequest();
    THttpRequest(const THttpRequest&) = delete;
    THttpRequest& operator=(const THttpRequest&) = delete;

    QString BaseUrl() const { return m_baseUrl; }
    // Any thread; waits for the answer.
    THttpAnswer Exchange(THttpExchange exchange);
    // Any thread; the answer goes to `done`, if given, on the sender thread
    // once the exchange ends, or failed when the client closes first.
    // Nothing is queued once closing (`done` is then called at once).
    void Queue(THttpExchange exchange, std::function<void(const THttpAnswer&)> done = {});

private:
    class Sender;
    THttpAnswer run(const THttpExchange& exchange);
    void log(int32_t level, const char* message, const QString& detail, int32_t delayMs) const;

    const QString m_baseUrl;
    const THttpOptions m_options;
    std::unique_ptr<Sender> m_sender;
};

// The process-wide client: made by the start-up, freed by the shutdown;
// null before and after.
extern THttpRequest* gHttpRequest;
