#include "app/HttpTransfer.h"

#include "app/HttpReplyReader.h"
#include "foundation/Logs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSslError>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

bool unresolvableHost(const QUrl& url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

} // namespace

// The transfer's object on the sender thread, which Stop reaches by a
// queued call.
class THttpTransferRun : public QObject {
public:
    THttpTransferRun(THttpTransferStop& stop)
        : m_stop(stop)
    {
        std::lock_guard guard(m_stop.m_lock);
        m_stopped = m_stop.m_stopped;
        m_stop.m_running = this;
    }
    ~THttpTransferRun() override
    {
        std::lock_guard guard(m_stop.m_lock);
        m_stop.m_running = nullptr;
    }
    bool StoppedBefore() const { return m_stopped; }
    // Runs on the sender thread, from Stop's queued call.
    std::function<void()> OnStop;

private:
    THttpTransferStop& m_stop;
    bool m_stopped = false;
};

void THttpTransferStop::Stop()
{
    std::lock_guard guard(m_lock);
    m_stopped = true;
    // Posting is safe from any thread; the run clears the pointer under this
    // lock before it goes, and its pending calls go with it.
    if (m_running)
        QMetaObject::invokeMethod(
            m_running,
            [running = static_cast<THttpTransferRun*>(m_running)] {
                if (running->OnStop)
                    running->OnStop();
            },
            Qt::QueuedConnection);
}

bool THttpTransferStop::Stopped() const
{
    std::lock_guard guard(m_lock);
    return m_stopped;
}

namespace {

constexpr int kMaxRedirects = 5;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET over a socket of its own, on the calling thread's local loop: the
// answer is read by THttpReplyReader, so that no server or proxy can make the
// program hold more than the reader's bounds, head included. With a proxy, an
// http address is asked for in absolute form and an https one through a
// CONNECT tunnel; the proxy's credentials go once it asks for them (407).
class TSocketGet {
public:
    TSocketGet(const QUrl& url, const QByteArray& userAgent, const std::optional<TProxySettings>& proxy,
               THttpTransferResult& result)
        : m_url(url)
        , m_userAgent(userAgent)
        , m_proxy(proxy)
        , m_result(result)
    {
    }

    void Run(int32_t timeoutMs, THttpTransferRun& run)
    {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &m_loop,
                         [&] { finish(THttpTransferResult::Failed, QStringLiteral("No answer within %1 ms").arg(timeoutMs)); });
        run.OnStop = [this] { finish(THttpTransferResult::Failed, QStringLiteral("Closing")); };
        timer.start(timeoutMs);
        QMetaObject::invokeMethod(&m_loop, [this] { connectNow(); }, Qt::QueuedConnection);
        m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        run.OnStop = nullptr;
        dropSocket();
    }

private:
    bool secure() const { return m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }
    int port() const { return m_url.port(secure() ? 443 : 80); }

    QByteArray hostField() const
    {
        QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        return m_url.port() < 0 ? host : host + ':' + QByteArray::number(port());
    }

    QByteArray proxyCredentials() const
    {
        if (!m_credentialsSent || !m_proxy)
            return {};
        return "Proxy-Authorization: Basic " + (m_proxy->Username + u':' + m_proxy->Password).toUtf8().toBase64() +
               "\r\n";
    }

    void dropSocket()
    {
        if (!m_socket)
            return;
        QObject::disconnect(m_socket.get(), nullptr, &m_loop, nullptr);
        m_socket->abort();
        m_socket.reset();
    }

    void finish(THttpTransferResult::TOutcome outcome, const QString& error)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_result.Outcome = outcome;
        m_result.Error = error;
        if (outcome == THttpTransferResult::Answered || outcome == THttpTransferResult::TooLong)
            m_result.Body = m_reader ? m_reader->Body() : QByteArray();
        m_loop.quit();
    }

    void connectNow()
    {
        if (m_finished)
            return;
        dropSocket();
        m_socket = std::make_unique<QSslSocket>();
        // Qt reads no further ahead than this between two of our reads.
        m_socket->setReadBufferSize(256 * 1024);
        m_tunnel = m_proxy && secure();
        m_reader = std::make_unique<THttpReplyReader>(kHttpBodyCap, m_tunnel);
        QSslSocket* socket = m_socket.get();
        QObject::connect(socket, &QSslSocket::readyRead, &m_loop, [this] { readNow(); });
        QObject::connect(socket, &QSslSocket::disconnected, &m_loop, [this] { closedNow(); });
        QObject::connect(socket, &QSslSocket::errorOccurred, &m_loop, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                closedNow();
            else if (m_socket)
                finish(THttpTransferResult::Failed, m_socket->errorString());
        });
        // A server certificate that fails validation is logged, and the
        // platform's own handling (refusing it) stands.
        QObject::connect(socket, &QSslSocket::sslErrors, &m_loop, [](const QList<QSslError>& errors) {
            QStringList texts;
            for (const QSslError& error : errors)
                texts << error.errorString();
            const QString name = QStringLiteral("tNetHTTPClientValidateServerCertificate");
            ZT_LOG_AT(QStringLiteral("Main"), name, name, LOG_DEBUGREL, texts.join(QStringLiteral("\r\n")));
        });
        QObject::connect(socket, &QSslSocket::encrypted, &m_loop, [this] { sendRequest(); });
        if (m_proxy) {
            QObject::connect(socket, &QSslSocket::connected, &m_loop, [this] {
                if (m_tunnel)
                    m_socket->write("CONNECT " + hostPort() + " HTTP/1.1\r\nHost: " + hostPort() + "\r\n" +
                                    proxyCredentials() + "\r\n");
                else
                    sendRequest();
            });
            socket->connectToHost(m_proxy->Host, quint16(m_proxy->Port));
        } else if (secure()) {
            socket->connectToHostEncrypted(m_url.host(), quint16(port()));
        } else {
            QObject::connect(socket, &QSslSocket::connected, &m_loop, [this] { sendRequest(); });
            socket->connectToHost(m_url.host(), quint16(port()));
        }
    }

    QByteArray hostPort() const
    {
        QByteArray host = m_url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        return host + ':' + QByteArray::number(port());
    }

    void sendRequest()
    {
        QByteArray target;
        if (m_proxy && !secure()) {
            target = m_url.toEncoded(QUrl::RemoveFragment);
        } else {
            target = m_url.path(QUrl::FullyEncoded).toLatin1();
            if (target.isEmpty())
                target = "/";
            if (m_url.hasQuery())
                target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
        }
        m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + hostField() + "\r\nUser-Agent: " + m_userAgent +
                        "\r\nConnection: close\r\n" + (m_proxy && !secure() ? proxyCredentials() : QByteArray()) +
                        "\r\n");
    }

    // Only a reader still reading acts: the end of an answer is acted on
    // once, whatever the socket says after it.
    bool reading() const
    {
        return !m_finished && m_socket && m_reader && m_reader->State() == THttpReplyReader::Reading;
    }

    void readNow()
    {
        while (reading() && m_socket->bytesAvailable() > 0) {
            const QByteArray bytes = m_socket->read(64 * 1024);
            if (bytes.isEmpty())
                return;
            react(m_reader->Feed(bytes));
        }
    }

    void closedNow()
    {
        readNow();
        if (reading())
            react(m_reader->Closed());
    }

    // What the reader's state asks for: more bytes, another connection
    // (credentials, a redirect), the tunnel's TLS, or the end.
    void react(THttpReplyReader::TState state)
    {
        switch (state) {
        case THttpReplyReader::Reading:
            return;
        case THttpReplyReader::Failed:
            finish(THttpTransferResult::Failed, m_reader->Error());
            return;
        case THttpReplyReader::TooLong:
            finish(THttpTransferResult::TooLong, m_reader->Error());
            return;
        case THttpReplyReader::Done:
            break;
        }
        const int status = m_reader->Status();
        const bool fromProxy = m_tunnel || (m_proxy && !secure());
        if (status == 407 && fromProxy) {
            if (m_credentialsSent || (m_proxy->Username.isEmpty() && m_proxy->Password.isEmpty())) {
                finish(THttpTransferResult::Failed, QStringLiteral("Proxy authentication required"));
                return;
            }
            m_credentialsSent = true;
            QMetaObject::invokeMethod(&m_loop, [this] { connectNow(); }, Qt::QueuedConnection);
            return;
        }
        if (m_tunnel) {
            if (status < 200 || status > 299) {
                finish(THttpTransferResult::Failed, QStringLiteral("The proxy refused the tunnel (%1)").arg(status));
                return;
            }
            // The tunnel is open: TLS with the server, then the request.
            m_tunnel = false;
            m_reader = std::make_unique<THttpReplyReader>(kHttpBodyCap);
            m_socket->setPeerVerifyName(m_url.host());
            m_socket->startClientEncryption();
            return;
        }
        if (isRedirect(status) && m_redirects < kMaxRedirects) {
            const QUrl next = m_url.resolved(QUrl::fromEncoded(m_reader->Header("Location"), QUrl::StrictMode));
            const bool downgrade = secure() && next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            const bool web = next.scheme() == QLatin1String("http") || next.scheme() == QLatin1String("https");
            if (next.isValid() && web && !downgrade && !next.host().isEmpty()) {
                ++m_redirects;
                m_url = next;
                QMetaObject::invokeMethod(&m_loop, [this] { connectNow(); }, Qt::QueuedConnection);
                return;
            }
        }
        finish(THttpTransferResult::Answered, QString());
    }

    QUrl m_url;
    const QByteArray m_userAgent;
    const std::optional<TProxySettings>& m_proxy;
    THttpTransferResult& m_result;
    QEventLoop m_loop;
    std::unique_ptr<QSslSocket> m_socket;
    std::unique_ptr<THttpReplyReader> m_reader;
    bool m_tunnel = false;
    bool m_credentialsSent = false;
    bool m_finished = false;
    int m_redirects = 0;
};

THttpTransferResult get(const QUrl& url, const QByteArray& userAgent, const std::optional<TProxySettings>& proxy,
                        int32_t timeoutMs, THttpTransferStop& stop)
{
    THttpTransferResult result;
    if (!proxy && unresolvableHost(url)) {
        result.Error = QStringLiteral("Host not found: ") + url.host();
        return result;
    }
    // A port no proxy can have is refused, never cut to 16 bits: 70000
    // would reach port 4464 of the proxy's host.
    if (proxy && (proxy->Port < 1 || proxy->Port > 65535)) {
        result.Error = QStringLiteral("The proxy port %1 is outside 1..65535").arg(proxy->Port);
        return result;
    }
    THttpTransferRun run(stop);
    if (run.StoppedBefore()) {
        result.Error = QStringLiteral("Closing");
        return result;
    }
    TSocketGet exchange(url, userAgent, proxy, result);
    exchange.Run(timeoutMs, run);
    if (result.Outcome != THttpTransferResult::TooLong && result.Outcome != THttpTransferResult::Answered)
        result.Body.clear();
    return result;
}

} // namespace

THttpTransferResult RunHttpGet(const QUrl& url, const QByteArray& userAgent,
                               const std::optional<TProxySettings>& proxy, int32_t timeoutMs, THttpTransferStop& stop)
{
    THttpTransferResult result = get(url, userAgent, proxy, timeoutMs, stop);
    // The network objects leave their own deletions behind: no loop of this
    // thread would run them before the next transfer, or ever.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
