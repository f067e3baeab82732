#include "app/HttpTransfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kReadAhead = 256 * 1024;

bool unresolvableHost(const QUrl& url)
{
    const QString host = url.host().toLower();
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

// An error that still came with an HTTP answer: its body is read as any
// other, since the service's fields decide, not the status.
bool answeredWithStatus(const QNetworkReply& reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    const int error = reply.error();
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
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

THttpTransferResult get(const QUrl& url, const QByteArray& userAgent, const std::optional<TProxySettings>& proxy,
                        int32_t timeoutMs, THttpTransferStop& stop)
{
    THttpTransferResult result;
    if (!proxy && unresolvableHost(url)) {
        result.Error = QStringLiteral("Host not found: ") + url.host();
        return result;
    }
    THttpTransferRun run(stop);
    if (run.StoppedBefore()) {
        result.Error = QStringLiteral("Closing");
        return result;
    }
    QNetworkAccessManager manager;
    if (proxy)
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy->Host, quint16(proxy->Port),
                                       proxy->Username, proxy->Password));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // Qt reads no further ahead than this, so a server that floods the
    // connection cannot keep the manager's thread from ending.
    reply->setReadBufferSize(kReadAhead);

    QEventLoop loop;
    QString abortReason;
    auto abortWith = [&](QString reason, THttpTransferResult::TOutcome outcome) {
        if (!abortReason.isEmpty())
            return;
        abortReason = std::move(reason);
        result.Outcome = outcome;
        // Not from inside the reply's own signal: Qt then leaves its
        // connection's objects behind.
        QMetaObject::invokeMethod(&loop, [&reply] { reply->abort(); }, Qt::QueuedConnection);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        result.Body += reply->readAll();
        if (result.Body.size() > kHttpBodyCap)
            abortWith(QStringLiteral("Answer longer than %1 bytes").arg(kHttpBodyCap), THttpTransferResult::TooLong);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        abortWith(QStringLiteral("No answer within %1 ms").arg(timeoutMs), THttpTransferResult::Failed);
    });
    run.OnStop = [&] { abortWith(QStringLiteral("Closing"), THttpTransferResult::Failed); };
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!abortReason.isEmpty()) {
        result.Error = abortReason;
        if (result.Outcome != THttpTransferResult::TooLong)
            result.Body.clear();
        return result;
    }
    result.Body += reply->readAll();
    if (result.Body.size() > kHttpBodyCap) {
        result.Outcome = THttpTransferResult::TooLong;
        result.Error = QStringLiteral("Answer longer than %1 bytes").arg(kHttpBodyCap);
        return result;
    }
    if (reply->error() != QNetworkReply::NoError && !answeredWithStatus(*reply)) {
        result.Outcome = THttpTransferResult::Failed;
        result.Error = reply->errorString();
        result.Body.clear();
        return result;
    }
    result.Outcome = THttpTransferResult::Answered;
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
