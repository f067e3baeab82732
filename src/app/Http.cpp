#include "app/Http.h"

#include "app/HttpCoding.h"
#include "app/HttpWire.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenTaggedValues.h"
#include "foundation/Logs.h"
#include "foundation/TextDecode.h"
#include "platform/ProgramThread.h"

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>

THttpRequest* gHttpRequest = nullptr;

namespace {

constexpr int32_t kRequestDelayMs = 2030;
constexpr int32_t kAnswerDelayMs = 2060;
constexpr int32_t kFailureDelayMs = 2090;
// What a waiting caller allows beyond the transfer's own time-out for the
// exchanges queued before its own.
constexpr int32_t kQueueGraceMs = 2000;

struct Job {
    THttpExchange Exchange;
    std::function<void(const THttpAnswer&)> Done;
    std::promise<THttpAnswer> Answer;
    bool Waited = false;
};

} // namespace

// The one thread that runs the exchanges, in the order given.
class THttpRequest::Sender {
public:
    explicit Sender(THttpRequest& client)
        : m_client(client)
    {
    }

    void start()
    {
        m_thread.Start("HttpSender", [this] { run(); });
    }

    // False once closing: the job is then answered as failed at once.
    bool Push(std::shared_ptr<Job> job)
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_closing) {
                m_jobs.push_back(std::move(job));
                m_wake.notify_one();
                return true;
            }
        }
        return false;
    }

    // Stops the exchange in progress, drops the waiting ones and ends the
    // thread. Returns how many were dropped and whether one was running.
    std::pair<size_t, bool> Close()
    {
        std::deque<std::shared_ptr<Job>> dropped;
        bool wasRunning = false;
        {
            std::lock_guard guard(m_lock);
            m_closing = true;
            dropped.swap(m_jobs);
            wasRunning = m_running;
            m_wake.notify_one();
        }
        m_stop.Stop();
        for (const std::shared_ptr<Job>& job : dropped)
            finish(*job, THttpAnswer{});
        m_thread.Join();
        return {dropped.size(), wasRunning};
    }

    THttpTransferStop& Stop() { return m_stop; }

private:
    void run()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
                if (m_closing)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_running = true;
            }
            THttpAnswer answer;
            try {
                answer = m_client.run(job->Exchange);
            } catch (const ExceptionEx& e) {
                m_client.log(LOG_WARNING, HttpWire::kTransferFailed, e.Message, kFailureDelayMs);
            } catch (const std::exception& e) {
                // Nothing may end this thread: a report from a dying worker
                // must not take the program with it.
                m_client.log(LOG_WARNING, HttpWire::kTransferFailed, QString::fromUtf8(e.what()), kFailureDelayMs);
            }
            finish(*job, std::move(answer));
            std::lock_guard guard(m_lock);
            m_running = false;
        }
    }

public:
    static void finish(Job& job, THttpAnswer answer)
    {
        if (job.Done) {
            try {
                job.Done(answer);
            } catch (...) {
                // What the caller does with its answer must not end the sender.
            }
        }
        job.Answer.set_value(std::move(answer));
    }

private:
    THttpRequest& m_client;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    bool m_closing = false;
    bool m_running = false;
    THttpTransferStop m_stop;
    platform::ProgramThread m_thread;
};

THttpRequest::THttpRequest(QString baseUrl, THttpOptions options)
    : m_baseUrl(std::move(baseUrl))
    , m_options(std::move(options))
    , m_sender(std::make_unique<Sender>(*this))
{
    m_sender->start();
}

THttpRequest::~THttpRequest()
{
    const auto [dropped, wasRunning] = m_sender->Close();
    if (dropped > 0 || wasRunning)
        ZT_LOG_AT(QStringLiteral("Http"), QStringLiteral("~HttpRequest"),
                  QStringLiteral("Web exchanges dropped at closing"), LOG_INFO,
                  QStringLiteral("Queued=%1 Running=%2").arg(dropped).arg(wasRunning ? 1 : 0));
}

THttpAnswer THttpRequest::Exchange(THttpExchange exchange)
{
    auto job = std::make_shared<Job>();
    job->Exchange = std::move(exchange);
    job->Waited = true;
    std::future<THttpAnswer> answer = job->Answer.get_future();
    if (!m_sender->Push(job))
        return THttpAnswer{};
    if (answer.wait_for(std::chrono::milliseconds(m_options.TimeoutMs + kQueueGraceMs)) != std::future_status::ready)
        return THttpAnswer{};
    return answer.get();
}

void THttpRequest::Queue(THttpExchange exchange, std::function<void(const THttpAnswer&)> done)
{
    auto job = std::make_shared<Job>();
    job->Exchange = std::move(exchange);
    job->Done = std::move(done);
    if (!m_sender->Push(job))
        Sender::finish(*job, THttpAnswer{});
}

void THttpRequest::log(int32_t level, const char* message, const QString& detail, int32_t delayMs) const
{
    const QString text = QString::fromLatin1(message);
    if (m_options.Log) {
        m_options.Log(level, text, detail, delayMs);
        return;
    }
    if (TLogs* logs = gLogs.load(std::memory_order_acquire))
        logs->PostLog(QStringLiteral("Http"), __LINE__, QStringLiteral("GetHTTP"), text, level, detail, -1, true,
                      delayMs);
}

THttpAnswer THttpRequest::run(const THttpExchange& exchange)
{
    THttpAnswer answer;
    if (!HttpSendAllowed())
        return answer;
    answer.Url = m_baseUrl + QString::fromLatin1(HttpWire::kFixedPath) + exchange.Path;
    QStringList parameters = exchange.Parameters;
    if (exchange.LateParameter)
        parameters << exchange.LateParameter();
    answer.Url += BuildQuery(parameters, exchange.Key, exchange.Zlib);
    log(LOG_INFO, HttpWire::kRequestLine, answer.Url, kRequestDelayMs);

    const THttpTransferResult transfer = RunHttpGet(QUrl(answer.Url, QUrl::StrictMode), HttpWire::kUserAgent,
                                                    ProxyInUse(), m_options.TimeoutMs, m_sender->Stop());
    if (transfer.Outcome == THttpTransferResult::Failed) {
        log(LOG_WARNING, HttpWire::kTransferFailed, transfer.Error, kFailureDelayMs);
        return answer;
    }
    answer.Answer = DecodeFileText(transfer.Body, false);
    log(LOG_INFO, HttpWire::kAnswerLine, answer.Answer, kAnswerDelayMs);
    answer.Result = HttpErrorAnswer;
    if (transfer.Outcome == THttpTransferResult::TooLong) {
        log(LOG_WARNING, HttpWire::kErrorAnswer, transfer.Error, kFailureDelayMs);
        answer.Answer.clear();
        return answer;
    }
    try {
        const QString status = ExtractValueStr(answer.Answer, QString::fromLatin1(HttpWire::kStatusTag));
        if (status != QLatin1String(HttpWire::kSuccessValue)) {
            log(LOG_WARNING, HttpWire::kErrorAnswer, answer.Answer, kFailureDelayMs);
            return answer;
        }
        const QString coded = ExtractValueStr(answer.Answer, QString::fromLatin1(HttpWire::kPayloadTag));
        const QString payload =
            QString::fromUtf8(DecodePayload(coded.toLatin1(), exchange.Key, exchange.Zlib));
        QStringList values;
        for (const QString& tag : exchange.Wanted)
            values << ExtractValueStr(payload, tag);
        answer.Payload = payload;
        answer.Values = values;
        answer.Result = HttpAnswered;
    } catch (const ExceptionEx& e) {
        log(LOG_WARNING, HttpWire::kErrorAnswer, e.Message + QStringLiteral(": ") + answer.Answer,
            kFailureDelayMs);
    }
    return answer;
}
