#include "HttpTestSupport.h"
#include "app/Http.h"
#include "app/HttpCoding.h"
#include "app/HttpWire.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/BoundedRun.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttp.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace webtest;
using zt::test::HttpReply;
using zt::test::LoopbackHttpServer;

namespace {

const QByteArray kKey = "Zentrovo-report-13";

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings(true);
        Settings.S2S.store(1);
        Settings.ProxyON.store(0);
    }
    void TearDown() override { SetDefaultSettings(true); }

    std::unique_ptr<THttpRequest> client(const QString& base, int32_t timeoutMs = 5000)
    {
        return std::make_unique<THttpRequest>(base, THttpOptions{timeoutMs, log.Sink()});
    }
    THttpExchange versionAsk(QByteArray key = {}, bool zlib = false)
    {
        return THttpExchange{QStringLiteral("version"), key, zlib, {}, {QStringLiteral("<a>"), QStringLiteral("<b>")}, {}};
    }

    LoopbackHttpServer server;
    LogRecorder log;
};

// The encoded values were made by python3 from the same texts:
//   b = text.encode('utf-8'); b = zlib.compress(b, 9) if zlib else b
//   b = bytes(c ^ key[i % len(key)] for i, c in enumerate(b))
//   base64.b64encode(b).decode().replace('+','-').replace('/','_').replace('=','')
TEST(HttpCoding, ParametersAgreeWithPython)
{
    struct Case {
        const char* text;
        QByteArray key;
        bool zlib;
        const char* encoded;
    };
    const Case cases[] = {
        {"Zentrovo 13.004", "", false, "WmVudHJvdm8gMTMuMDA0"},
        {"Zentrovo 13.004", kKey, false, "AAAAAAAAAAANQ1ZeX0JA"},
        {"<v>13.004</v><a>x64</a>", kKey, true, "Ir_dXcFcQrkeQlXBvl3HnniH8VVtxmCCdilId5g"},
        {"é/€?&=", "k", false, "qMJEienHVE1W"},
        {"", "key", true, "E796a2V5a2Q"},
        {"ÿþ>>>???", "", false, "w7_Dvj4-Pj8_Pw"},
    };
    for (const Case& c : cases) {
        const QByteArray encoded = EncodeParameter(QByteArray(c.text), c.key, c.zlib);
        EXPECT_EQ(encoded, QByteArray(c.encoded)) << c.text;
        EXPECT_FALSE(encoded.contains('+') || encoded.contains('/') || encoded.contains('=')) << c.text;
    }
    EXPECT_EQ(BuildQuery({}, kKey, true), QString());
    EXPECT_EQ(BuildQuery({QStringLiteral("Zentrovo 13.004"), QString::fromUtf8("é/€?&=")}, "k", false),
              QStringLiteral("&P0=") + QString::fromLatin1(EncodeParameter("Zentrovo 13.004", "k", false)) +
                  QStringLiteral("&P1=qMJEienHVE1W"));
    EXPECT_EQ(BuildQuery({QStringLiteral("<v>13.004</v><a>x64</a>")}, kKey, true),
              QStringLiteral("&PZ0=Ir_dXcFcQrkeQlXBvl3HnniH8VVtxmCCdilId5g"));
}

TEST_F(HttpTest, TheRequestCarriesPathQueryAndUserAgentOnly)
{
    server.Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a><b>13.5</b>"))});
    server.Answer("t=install", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a>", kKey, true))});
    auto web = client(server.Url() + QStringLiteral("/ws"));

    const THttpAnswer plain = web->Exchange(versionAsk());
    EXPECT_EQ(plain.Result, HttpAnswered);
    EXPECT_EQ(plain.Url, server.Url() + QStringLiteral("/ws/ztv.php?t=version"));
    const THttpAnswer reported = web->Exchange(THttpExchange{QStringLiteral("install"), kKey, true,
                                                             {QStringLiteral("first"), QStringLiteral("second")},
                                                             {QStringLiteral("<a>")}, {}});
    EXPECT_EQ(reported.Result, HttpAnswered);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].RequestLine, "GET /ws/ztv.php?t=version HTTP/1.1");
    EXPECT_EQ(requests[0].Headers.value("user-agent"), QByteArray(HttpWire::kUserAgent));
    EXPECT_FALSE(requests[0].Headers.contains("cookie"));
    EXPECT_EQ(parameterOf(requests[1].Target, 0, kKey, true), QStringLiteral("first"));
    EXPECT_EQ(parameterOf(requests[1].Target, 1, kKey, true), QStringLiteral("second"));
    EXPECT_TRUE(requests[1].Target.startsWith("/ws/ztv.php?t=install&PZ0="));
}

TEST_F(HttpTest, AnswersAreReadByTheirFields)
{
    const QByteArray values = "<a>1</a><b>13.5</b>";
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QByteArray key;
        bool zlib;
        int32_t result;
        QStringList values;
    };
    const QStringList both{QStringLiteral("1"), QStringLiteral("13.5")};
    const Case cases[] = {
        {"plain", 200, bodyOf("OK", payloadOf(values)), {}, false, HttpAnswered, both},
        {"keyed and compressed", 200, bodyOf("OK", payloadOf(values, kKey, true)), kKey, true, HttpAnswered, both},
        {"keyed", 200, bodyOf("OK", payloadOf(values, kKey)), kKey, false, HttpAnswered, both},
        {"status 500 with the fields", 500, bodyOf("OK", payloadOf(values)), {}, false, HttpAnswered, both},
        {"byte-order mark", 200, "\xEF\xBB\xBF" + bodyOf("OK", payloadOf(values)), {}, false, HttpAnswered, both},
        {"wrong status", 200, bodyOf("NO", payloadOf(values)), {}, false, HttpErrorAnswer, {}},
        {"no status", 200, "<zp>" + payloadOf(values) + "</zp>", {}, false, HttpErrorAnswer, {}},
        {"unclosed status", 200, "<zs>OK<zp>" + payloadOf(values) + "</zp>", {}, false, HttpErrorAnswer, {}},
        {"no payload", 200, "<zs>OK</zs>", {}, false, HttpErrorAnswer, {}},
        {"value missing", 200, bodyOf("OK", payloadOf("<a>1</a>")), {}, false, HttpErrorAnswer, {}},
        {"cut at a URL-safe character", 200, bodyOf("OK", payloadOf("<a>1</a>x") + "-" + payloadOf("<b>13.5</b>")),
         {}, false, HttpErrorAnswer, {}},
        {"not zlib", 200, bodyOf("OK", payloadOf(values)), {}, true, HttpErrorAnswer, {}},
        {"not Base64", 200, bodyOf("OK", "!!!!"), {}, true, HttpErrorAnswer, {}},
        {"inflates past 4 MiB", 200, bodyOf("OK", payloadOf(QByteArray(5 << 20, 'a'), {}, true)), {}, true,
         HttpErrorAnswer, {}},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer site;
        site.Answer("t=version", {HttpReply::Canned, c.status, c.body});
        auto web = client(site.Url());
        const THttpAnswer answer = web->Exchange(versionAsk(c.key, c.zlib));
        EXPECT_EQ(answer.Result, c.result) << c.name;
        EXPECT_EQ(answer.Values, c.values) << c.name;
        if (c.result != HttpAnswered) {
            EXPECT_TRUE(answer.Payload.isEmpty()) << c.name;
        }
    }
}

TEST_F(HttpTest, APayloadStopsAtTheFirstUrlSafeCharacter)
{
    server.Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a>x") + "_" +
                                                                          payloadOf("<b>2</b>"))});
    auto web = client(server.Url());
    const THttpAnswer answer =
        web->Exchange(THttpExchange{QStringLiteral("version"), {}, false, {}, {QStringLiteral("<a>")}, {}});
    EXPECT_EQ(answer.Result, HttpAnswered);
    EXPECT_EQ(answer.Payload, QStringLiteral("<a>1</a>x"));
}

TEST_F(HttpTest, OverlongAnswersAreRefusedWithoutWaitingForTheTimeOut)
{
    struct Case {
        const char* name;
        HttpReply reply;
    };
    const Case cases[] = {
        {"2 MiB body", {HttpReply::Canned, 200, bodyOf("OK", QByteArray(2 << 20, 'A'))}},
        {"endless body", {HttpReply::Endless, 200, {}}},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer site;
        site.Answer("t=version", c.reply);
        auto web = client(site.Url(), 20000);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpErrorAnswer) << c.name;
        EXPECT_LT(clock.elapsed(), 10000) << c.name;
        // Closing does not wait on a connection that still floods in.
        web.reset();
        EXPECT_LT(clock.elapsed(), 10000) << c.name;
    }
}

// Answers that never end in ways a body cap alone does not see: the head,
// one line of it, the chunk framing, and the proxy's answer to CONNECT. Each
// is refused as too long, without waiting for the time-out; each row runs in
// a child under a time limit and a memory bound.
TEST_F(HttpTest, FloodedAnswersAreRefusedWithinTheirBounds)
{
    struct Case {
        const char* name;
        HttpReply::TKind kind;
        bool throughProxy; // the default https address, through a proxy's tunnel
    };
    const Case cases[] = {
        {"header lines without end", HttpReply::HeaderFlood, false},
        {"one header line without end", HttpReply::HeaderLineFlood, false},
        {"chunks without end", HttpReply::ChunkFlood, false},
        {"the proxy's answer to CONNECT", HttpReply::HeaderFlood, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer site;
        site.Answer(c.throughProxy ? ":443" : "t=version", {c.kind, 200, {}});
        if (c.throughProxy) {
            Settings.ProxyON.store(1);
            Settings.ProxyHost.set(QStringLiteral("127.0.0.1"));
            Settings.ProxyPort.store(site.Port());
        }
        const QString base = c.throughProxy ? QStringLiteral("https://service.zentrovo.invalid/ws") : site.Url();
        const zt::test::BoundedOutcome outcome = zt::test::runBounded(
            [&] {
                auto web = client(base, 15000);
                const int32_t result = web->Exchange(versionAsk()).Result;
                return result == HttpErrorAnswer ? 0 : 10 + result;
            },
            zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
        EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
        Settings.ProxyON.store(0);
    }
}

TEST_F(HttpTest, BrokenTransfersFail)
{
    struct Case {
        const char* name;
        HttpReply reply;
    };
    const Case cases[] = {
        {"not HTTP", {HttpReply::NotHttp, 0, "SSH-2.0-OpenSSH\r\nnothing here\r\n\r\n"}},
        {"closed half-way", {HttpReply::CutShort, 200, bodyOf("OK", payloadOf("<a>1</a><b>2</b>"))}},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer site;
        site.Answer("t=version", c.reply);
        auto web = client(site.Url());
        EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpFailed) << c.name;
    }

    // A port nobody listens on: the server's own, once it is gone.
    QString refused;
    {
        LoopbackHttpServer gone;
        refused = gone.Url();
    }
    EXPECT_EQ(client(refused)->Exchange(versionAsk()).Result, HttpFailed);
}

TEST_F(HttpTest, AServerThatNeverAnswersFailsAtTheTimeOut)
{
    server.Answer("t=version", {HttpReply::Silent, 200, {}});
    auto web = client(server.Url(), 1500);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpFailed);
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_LT(clock.elapsed(), 6000);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().Message, QLatin1String(HttpWire::kTransferFailed));
}

// A TLS server in a thread of its own that shows a self-signed certificate.
class SelfSignedServer : public QThread {
public:
    SelfSignedServer()
    {
        start();
        std::unique_lock lock(m_lock);
        m_ready.wait(lock, [this] { return m_port != 0; });
    }
    ~SelfSignedServer() override
    {
        quit();
        wait();
    }
    quint16 Port() const { return m_port; }

protected:
    void run() override
    {
        class Server : public QTcpServer {
        protected:
            void incomingConnection(qintptr descriptor) override
            {
                auto* socket = new QSslSocket(this);
                socket->setSocketDescriptor(descriptor);
                socket->setLocalCertificate(QSslCertificate::fromPath(
                                                zt::test::testDataPath(QStringLiteral("web/selfsigned.crt")))
                                                .value(0));
                QFile key(zt::test::testDataPath(QStringLiteral("web/selfsigned.key")));
                key.open(QIODevice::ReadOnly);
                socket->setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
                socket->startServerEncryption();
            }
        } server;
        server.listen(QHostAddress::LocalHost, 0);
        {
            std::lock_guard guard(m_lock);
            m_port = server.serverPort();
        }
        m_ready.notify_all();
        exec();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    quint16 m_port = 0;
};

TEST_F(HttpTest, UntrustedAndUnresolvableHostsFail)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    SelfSignedServer tls;
    zt::test::LogCapture capture;
    EXPECT_EQ(client(QStringLiteral("https://127.0.0.1:%1").arg(tls.Port()))->Exchange(versionAsk()).Result,
              HttpFailed);
    // The refused certificate is named in the log; the refusal stands.
    EXPECT_TRUE(capture.text().contains(QStringLiteral("tNetHTTPClientValidateServerCertificate")))
        << capture.text().toStdString();

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client(QStringLiteral("http://service.zentrovo.invalid/ws"))->Exchange(versionAsk()).Result, HttpFailed);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(log.Lines().back().Detail.contains(QStringLiteral("service.zentrovo.invalid")));
}

TEST_F(HttpTest, NothingIsSentWhileSendingIsOff)
{
    zt::test::LogCapture capture;
    server.Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a><b>2</b>"))});
    Settings.S2S.store(0);
    auto web = client(server.Url());
    THttpExchange exchange = versionAsk();
    exchange.Parameters = {QStringLiteral("kept back")};
    EXPECT_EQ(web->Exchange(exchange).Result, HttpFailed);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(capture.text().count(QStringLiteral("Http Send blocked for debugging!")), 1);
    EXPECT_EQ(capture.text().count(QStringLiteral("[Warning]")), 1);

    // The next exchange starts from its own parameters alone.
    Settings.S2S.store(1);
    EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpAnswered);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(server.Requests()[0].Target.contains("&P"));
}

TEST_F(HttpTest, LogLinesCarryTheirLevelsAndDelays)
{
    server.Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a><b>2</b>"))});
    server.Answer("t=refused", {HttpReply::Canned, 200, bodyOf("NO", "")});
    auto web = client(server.Url());
    web->Exchange(versionAsk());
    THttpExchange refused = versionAsk();
    refused.Path = QStringLiteral("refused");
    web->Exchange(refused);
    QString gone;
    {
        LoopbackHttpServer closed;
        gone = closed.Url();
    }
    client(gone)->Exchange(versionAsk());

    struct Expected {
        int32_t level;
        const char* message;
        int32_t delay;
    };
    const Expected expected[] = {
        {LOG_INFO, HttpWire::kRequestLine, 2030},  {LOG_INFO, HttpWire::kAnswerLine, 2060},
        {LOG_INFO, HttpWire::kRequestLine, 2030},  {LOG_INFO, HttpWire::kAnswerLine, 2060},
        {LOG_WARNING, HttpWire::kErrorAnswer, 2090}, {LOG_INFO, HttpWire::kRequestLine, 2030},
        {LOG_WARNING, HttpWire::kTransferFailed, 2090},
    };
    const std::vector<LogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Level, expected[i].level) << i;
        EXPECT_EQ(lines[i].Message, QLatin1String(expected[i].message)) << i;
        EXPECT_EQ(lines[i].DelayMs, expected[i].delay) << i;
    }
    EXPECT_EQ(lines[0].Detail, server.Url() + QStringLiteral("/ztv.php?t=version"));
    EXPECT_TRUE(lines[1].Detail.contains(QStringLiteral("<zs>OK</zs>")));
}

TEST_F(HttpTest, AProxyGetsTheTargetAndTheStoredCredentials)
{
    LoopbackHttpServer proxy;
    proxy.RequireProxyCredentials("me", "s3cret:x");
    proxy.Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a><b>2</b>"))});
    const QString target = QStringLiteral("http://service.test.invalid/ws");

    // Off: the unresolvable target fails at once and the proxy sees nothing.
    Settings.ProxyHost.set(QStringLiteral("127.0.0.1"));
    Settings.ProxyPort.store(proxy.Port());
    Settings.ProxyUsername.set(QStringLiteral("me"));
    Settings.ProxyPassword.set(QStringLiteral("s3cret:x"));
    auto web = client(target);
    EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpFailed);
    EXPECT_TRUE(proxy.Requests().empty());

    // On, read at the send: a 407 first, then the request with the credentials.
    Settings.ProxyON.store(1);
    EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpAnswered);
    const auto requests = proxy.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_FALSE(requests.front().Headers.contains("proxy-authorization"));
    EXPECT_EQ(requests.back().Headers.value("proxy-authorization"),
              "Basic " + QByteArray("me:s3cret:x").toBase64());
    EXPECT_EQ(requests.back().Target, "http://service.test.invalid/ws/ztv.php?t=version");

    Settings.ProxyPassword.set(QStringLiteral("wrong"));
    EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpFailed);
}

// A stored proxy port beyond 16 bits is refused, never cut: 65536 more than
// the proxy's port would otherwise reach the proxy itself.
TEST_F(HttpTest, AProxyPortOutOfRangeIsRefusedNeverWrapped)
{
    LoopbackHttpServer proxy;
    proxy.Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<a>1</a><b>2</b>"))});
    Settings.ProxyON.store(1);
    Settings.ProxyHost.set(QStringLiteral("127.0.0.1"));
    auto web = client(QStringLiteral("http://service.test.invalid/ws"));
    for (const int32_t port : {int32_t(proxy.Port()) + 65536, int32_t(proxy.Port()) - 65536, 0}) {
        Settings.ProxyPort.store(port);
        EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpFailed) << port;
    }
    EXPECT_TRUE(proxy.Requests().empty());
    Settings.ProxyPort.store(proxy.Port());
    EXPECT_EQ(web->Exchange(versionAsk()).Result, HttpAnswered);
}

TEST_F(HttpTest, ThreadsExchangingAtOnceKeepTheirOwnParameters)
{
    server.Answer("t=alpha", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<x>alpha</x>", kKey))});
    server.Answer("t=beta", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("<x>beta</x>", kKey))});
    auto web = client(server.Url());
    std::atomic<int> mixed{0};
    auto exchanges = [&](const QString& name) {
        for (int i = 0; i < 10; ++i) {
            const THttpAnswer answer = web->Exchange(
                THttpExchange{name, kKey, false, {name + QString::number(i)}, {QStringLiteral("<x>")}, {}});
            if (answer.Result != HttpAnswered || answer.Values != QStringList{name})
                ++mixed;
        }
    };
    std::thread alpha(exchanges, QStringLiteral("alpha"));
    std::thread beta(exchanges, QStringLiteral("beta"));
    alpha.join();
    beta.join();
    EXPECT_EQ(mixed.load(), 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 20u);
    for (const auto& request : requests) {
        const QString name = request.Target.contains("t=alpha") ? QStringLiteral("alpha") : QStringLiteral("beta");
        EXPECT_TRUE(parameterOf(request.Target, 0, kKey, false).startsWith(name)) << request.Target.constData();
        EXPECT_EQ(parameterOf(request.Target, 1, kKey, false), QStringLiteral("<missing>"));
    }
}

TEST_F(HttpTest, AQueuedReportNeverWaitsAndClosingAbortsIt)
{
    zt::test::LogCapture capture;
    server.Answer("t=threadcrash", {HttpReply::Held, 200, bodyOf("OK", "")});
    auto web = client(server.Url(), 20000);
    QElapsedTimer clock;
    clock.start();
    web->Queue(THttpExchange{QStringLiteral("threadcrash"), kKey, true, {QStringLiteral("crash")}, {}, {}});
    web->Queue(THttpExchange{QStringLiteral("threadcrash"), kKey, true, {QStringLiteral("another")}, {}, {}});
    // Far below the held answer's time-out, which a wait would run into.
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_TRUE(server.WaitForRequests(1, 60000));

    clock.restart();
    web.reset();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(capture.text().count(QStringLiteral("Web exchanges dropped at closing")), 1);
}

} // namespace
