#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zt::test {

// What the server does with a request.
struct HttpReply {
    enum TKind {
        Canned,   // status, headers and body, then waits for the next request
        NotHttp,  // the body's bytes as they are, then closes
        CutShort, // announces the body's length, sends half, closes
        Endless,  // a body without length that never ends
        Held,     // the canned answer once Release() is called
        Silent,   // never answers
        // Floods that never end, each in its own way: header lines without
        // an end, one header line without an end, chunks without an end.
        HeaderFlood,
        HeaderLineFlood,
        ChunkFlood,
    };
    TKind Kind = Canned;
    int Status = 200;
    QByteArray Body;
};

struct HttpRequestSeen {
    QByteArray RequestLine;                // "GET /x HTTP/1.1"
    QByteArray Target;                     // the request's target, as sent
    QMap<QByteArray, QByteArray> Headers;  // names in lower case
};

// An HTTP/1.1 server on 127.0.0.1 at a port of its own, in threads of its
// own (one per connection, keep-alive honoured). It answers by the first
// key that the request's target contains, records every request, and can
// act as a proxy that asks for Basic credentials first.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString Url() const;

    // A target without a matching key gets 404 and an empty body.
    void Answer(const QByteArray& key, HttpReply reply);
    // From now on a request without these credentials in Proxy-Authorization
    // is answered 407 with a Basic challenge.
    void RequireProxyCredentials(const QByteArray& user, const QByteArray& password);

    std::vector<HttpRequestSeen> Requests() const;
    // Whether `count` requests have come within `ms`.
    bool WaitForRequests(size_t count, int ms) const;
    // Lets every held answer go, now and later.
    void Release();

private:
    void acceptLoop();
    void serve(int fd);
    bool answer(int fd, const HttpRequestSeen& request);

    int m_listen = -1;
    int m_wakePipe[2] = {-1, -1};
    uint16_t m_port = 0;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    bool m_released = false;
    std::vector<std::pair<QByteArray, HttpReply>> m_routes;
    QByteArray m_proxyCredentials; // Base64 of user:password, "" for none
    std::vector<HttpRequestSeen> m_requests;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace zt::test
