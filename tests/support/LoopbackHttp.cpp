#include "support/LoopbackHttp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace zt::test {

namespace {

bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray head(int status, qsizetype length, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(length) + "\r\n" + extra + "\r\n";
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listen, 16);
    socklen_t size = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        m_wakePipe[0] = m_wakePipe[1] = -1;
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        for (int fd : m_connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    const char wake = 1;
    (void)!::write(m_wakePipe[1], &wake, 1);
    m_acceptor.join();
    for (std::thread& thread : m_threads)
        thread.join();
    ::close(m_listen);
    ::close(m_wakePipe[0]);
    ::close(m_wakePipe[1]);
}

QString LoopbackHttpServer::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackHttpServer::Answer(const QByteArray& key, HttpReply reply)
{
    std::lock_guard guard(m_lock);
    m_routes.emplace_back(key, std::move(reply));
}

void LoopbackHttpServer::RequireProxyCredentials(const QByteArray& user, const QByteArray& password)
{
    std::lock_guard guard(m_lock);
    m_proxyCredentials = (user + ':' + password).toBase64();
}

std::vector<HttpRequestSeen> LoopbackHttpServer::Requests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, int ms) const
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_requests.size() >= count; });
}

void LoopbackHttpServer::Release()
{
    {
        std::lock_guard guard(m_lock);
        m_released = true;
    }
    m_changed.notify_all();
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents != 0)
            return;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard guard(m_lock);
        if (m_stopping) {
            ::close(fd);
            return;
        }
        m_connections.push_back(fd);
        m_threads.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd)
{
    QByteArray buffer;
    char chunk[4096];
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, n);
            continue;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        HttpRequestSeen request;
        request.RequestLine = lines.value(0).trimmed();
        request.Target = request.RequestLine.split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(request);
        }
        m_changed.notify_all();
        if (!answer(fd, request))
            break;
    }
    std::lock_guard guard(m_lock);
    std::erase(m_connections, fd);
    ::close(fd);
}

bool LoopbackHttpServer::answer(int fd, const HttpRequestSeen& request)
{
    HttpReply reply{HttpReply::Canned, 404, {}};
    QByteArray credentials;
    {
        std::lock_guard guard(m_lock);
        credentials = m_proxyCredentials;
        for (const auto& [key, routed] : m_routes)
            if (request.Target.contains(key)) {
                reply = routed;
                break;
            }
    }
    if (!credentials.isEmpty() && request.Headers.value("proxy-authorization") != "Basic " + credentials) {
        const QByteArray body = "proxy credentials needed";
        return sendAll(fd, head(407, body.size(), "Proxy-Authenticate: Basic realm=\"loopback\"\r\n") + body);
    }
    switch (reply.Kind) {
    case HttpReply::Canned:
        return sendAll(fd, head(reply.Status, reply.Body.size()) + reply.Body);
    case HttpReply::NotHttp:
        sendAll(fd, reply.Body);
        return false;
    case HttpReply::CutShort:
        sendAll(fd, head(reply.Status, reply.Body.size()) + reply.Body.left(reply.Body.size() / 2));
        return false;
    case HttpReply::Endless:
    case HttpReply::HeaderFlood:
    case HttpReply::HeaderLineFlood:
    case HttpReply::ChunkFlood: {
        QByteArray start;
        QByteArray framed;
        switch (reply.Kind) {
        case HttpReply::HeaderFlood:
            start = "HTTP/1.1 200 OK\r\n";
            for (int i = 0; i < 1024; ++i)
                framed += "X-Flood-" + QByteArray::number(i) + ": " + QByteArray(48, 'h') + "\r\n";
            break;
        case HttpReply::HeaderLineFlood:
            start = "HTTP/1.1 200 OK\r\nX-Flood: ";
            framed = QByteArray(64 * 1024, 'h');
            break;
        case HttpReply::ChunkFlood:
            start = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
            for (int i = 0; i < 4096; ++i)
                framed += "1\r\nc\r\n";
            break;
        default:
            // No length: the body lasts as long as the connection.
            start = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
            framed = QByteArray(64 * 1024, 'x');
            break;
        }
        if (!sendAll(fd, start))
            return false;
        for (;;) {
            {
                std::lock_guard guard(m_lock);
                if (m_stopping)
                    return false;
            }
            if (!sendAll(fd, framed))
                return false;
        }
    }
    case HttpReply::Held:
    case HttpReply::Silent: {
        std::unique_lock lock(m_lock);
        const bool silent = reply.Kind == HttpReply::Silent;
        m_changed.wait(lock, [&] { return m_stopping || (!silent && m_released); });
        if (m_stopping)
            return false;
        lock.unlock();
        return sendAll(fd, head(reply.Status, reply.Body.size()) + reply.Body);
    }
    }
    return false;
}

} // namespace zt::test
