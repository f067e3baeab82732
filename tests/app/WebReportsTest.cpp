#include "HttpTestSupport.h"
#include "app/Http.h"
#include "app/HttpWire.h"
#include "app/WebReports.h"
#include "foundation/Crashfiles.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

#include <QThread>

#include <memory>

using namespace webtest;
using zt::test::HttpReply;
using zt::test::LoopbackHttpServer;

namespace {

const QByteArray kKey = HttpWire::kReportKey;
const QString kCrashText = QStringLiteral("/home/u/Pictures/photo.jpg");

int32_t storedThreadCrashes()
{
    Registry registry(Registry::Access::All);
    if (!registry.openKey(ProgramSubKey(QStringLiteral("Stats")), false))
        return -1;
    return registry.readInt32(QStringLiteral("NumThreadCr"));
}

// The crash files of a run that died during a scan, with one crash file.
std::unique_ptr<TCrashFiles> crashedRun()
{
    {
        TCrashFiles previous(ProgramRegistryKey());
        previous.ClearLists(TCrashFiles::AllLists);
        previous.MarkScanRunning(QStringLiteral("Mode=1 Paths=/home/u"));
        previous.AddCrashFile(QStringLiteral("/home/u/bad.mp4"));
    }
    return std::make_unique<TCrashFiles>(ProgramRegistryKey());
}

class WebReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings(true);
        Settings.S2S.store(1);
        SetSupportSummarySource([] { return QStringLiteral("Summary\r\nNumStarts=3"); });
        server.Answer("t=", {HttpReply::Canned, 200, bodyOf("OK", payloadOf("", kKey, true))});
        web = std::make_unique<THttpRequest>(server.Url(), THttpOptions{5000, log.Sink()});
    }
    void TearDown() override
    {
        web.reset();
        SetSupportSummarySource({});
        SetDefaultSettings(true);
    }
    // What reached the service since the last call, once `expected` requests
    // came (and a little longer, for any more): path name and decoded
    // parameter, per request.
    QStringList received(size_t expected)
    {
        server.WaitForRequests(m_seen + expected, 60000);
        QThread::msleep(200);
        QStringList seen;
        const auto requests = server.Requests();
        for (size_t i = m_seen; i < requests.size(); ++i) {
            const auto& request = requests[i];
            const bool zlib = request.Target.contains("&PZ0=");
            const QByteArray path = request.Target.mid(request.Target.indexOf("t=") + 2).split('&').value(0);
            seen << QString::fromLatin1(path) + (zlib ? QStringLiteral(" z ") : QStringLiteral(" ")) +
                        parameterOf(request.Target, 0, kKey, zlib);
        }
        m_seen = requests.size();
        return seen;
    }
    // Waits until every exchange queued so far has ended and its outcome
    // has been logged: the sender runs them in order, so one more exchange
    // that is waited for comes back after them.
    void settle()
    {
        web->Exchange(THttpExchange{QStringLiteral("settle"), {}, false, {}, {}, {}});
        m_seen = server.Requests().size();
    }
    size_t m_seen = 0;

    LoopbackHttpServer server;
    std::unique_ptr<THttpRequest> web;
    LogRecorder log;
};

TEST_F(WebReportsTest, EachReportGoesAsTheSettingsAllow)
{
    const QString head = QStringLiteral("<v>13.004</v><a>x64</a><s>Summary\r\nNumStarts=3</s>");
    struct Case {
        const char* name;
        int32_t as2s, sc2s, starts;
        bool forced;
        QStringList sent;
        int eventLines;
    };
    const Case cases[] = {
        {"all off", 0, 1, 3, false, {}, 0},
        {"crash reports off", 1, 0, 3, false, {QStringLiteral("install <iv>13.004</iv>")}, 0},
        {"reduced detail", 1, 2, 4, false,
         {QStringLiteral("applicrash z ") + head + QStringLiteral("<lsp>Mode=1 Paths=/home/u</lsp>"),
          QStringLiteral("threadcrash z ") + head + QStringLiteral("<cd>.jpg</cd>")},
         4},
        {"full detail", 1, 1, 2, true,
         {QStringLiteral("install <iv>13.004</iv>"),
          QStringLiteral("applicrash z ") + head + QStringLiteral("<lsp>Mode=1 Paths=/home/u</lsp><cl>"),
          QStringLiteral("threadcrash z ") + head + QStringLiteral("<cd>") + kCrashText + QStringLiteral("</cd>")},
         4},
    };
    for (const Case& c : cases) {
        zt::test::LogCapture capture;
        Settings.AS2S.store(c.as2s);
        Settings.SC2S.store(c.sc2s);
        Settings.NumStarts.store(c.starts);
        const int32_t threadCrashes = Settings.NumThreadCr.load();
        std::unique_ptr<TCrashFiles> crashFiles = crashedRun();

        StatNewZtvInstall(*web, c.forced);
        SendAppliCrashEventToServer(*web, *crashFiles);
        SendThreadCrashEventToServer(*web, kCrashText);
        const QStringList sent = received(size_t(c.sent.size()));
        settle();

        ASSERT_EQ(sent.size(), c.sent.size()) << c.name << "\n" << sent.join(u'\n').toStdString();
        for (qsizetype i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(sent[i].startsWith(c.sent[i])) << c.name << "\n" << sent[i].toStdString();
        if (c.sc2s == 1 && c.as2s != 0) {
            // The list's short form: file names without their folders.
            EXPECT_TRUE(sent[1].contains(QStringLiteral("bad.mp4"))) << "the crash list";
            EXPECT_FALSE(sent[1].contains(QStringLiteral("/home/u/bad.mp4")));
            EXPECT_TRUE(sent[1].endsWith(QStringLiteral("</cl>")));
        }
        const QString text = capture.text();
        EXPECT_EQ(text.count(QStringLiteral("An event will be sent to Server!")) +
                      text.count(QStringLiteral("An event has been sent to Server!")),
                  c.eventLines)
            << c.name;
        EXPECT_EQ(text.contains(QStringLiteral("StatNewZtvInstall")), c.as2s != 0) << c.name;
        // The dead worker counts, on disk, whatever is sent.
        EXPECT_EQ(Settings.NumThreadCr.load(), threadCrashes + 1) << c.name;
        EXPECT_EQ(storedThreadCrashes(), threadCrashes + 1) << c.name;
    }
}

TEST_F(WebReportsTest, InstallStatisticsGoAtTheThirdStartOnly)
{
    for (int32_t starts : {1, 2, 3, 4, 12}) {
        Settings.NumStarts.store(starts);
        StatNewZtvInstall(*web, false);
        EXPECT_EQ(received(starts == 3 ? 1 : 0).size(), starts == 3 ? 1 : 0) << starts;
    }
}

TEST_F(WebReportsTest, CountersAreStoredWhenTheSendFails)
{
    QString gone;
    {
        LoopbackHttpServer closed;
        gone = closed.Url();
    }
    THttpRequest refused(gone, THttpOptions{5000, log.Sink()});
    Settings.SC2S.store(1);
    const int32_t before = Settings.NumThreadCr.load();
    SendThreadCrashEventToServer(refused, kCrashText);
    SendThreadCrashEventToServer(refused, kCrashText);
    EXPECT_EQ(storedThreadCrashes(), before + 2);
}

// A crash report says it has been sent only once the service answered it,
// and says it could not be when the transfer fails; neither waits for it.
TEST_F(WebReportsTest, CrashReportsLogTheirOutcomeWhenItComes)
{
    Settings.SC2S.store(1);
    LoopbackHttpServer held;
    held.Answer("t=", {HttpReply::Held, 200, bodyOf("OK", payloadOf("", kKey, true))});
    web = std::make_unique<THttpRequest>(held.Url(), THttpOptions{5000, log.Sink()});
    zt::test::LogCapture capture;
    std::unique_ptr<TCrashFiles> crashFiles = crashedRun();
    SendAppliCrashEventToServer(*web, *crashFiles);
    SendThreadCrashEventToServer(*web, kCrashText);
    ASSERT_TRUE(held.WaitForRequests(1, 60000));
    EXPECT_EQ(capture.text().count(QStringLiteral("An event will be sent to Server!")), 2);
    EXPECT_EQ(capture.text().count(QStringLiteral("An event has been sent to Server!")), 0)
        << "the first report's answer is still held";

    held.Release();
    web->Exchange(THttpExchange{QStringLiteral("settle"), {}, false, {}, {}, {}});
    EXPECT_EQ(capture.text().count(QStringLiteral("An event has been sent to Server!")), 2);
    EXPECT_EQ(capture.text().count(QStringLiteral("An event could not be sent to Server!")), 0);

    // A service that is gone: the failure, never "has been sent".
    QString gone;
    {
        LoopbackHttpServer closed;
        gone = closed.Url();
    }
    THttpRequest refused(gone, THttpOptions{5000, log.Sink()});
    SendThreadCrashEventToServer(refused, kCrashText);
    refused.Exchange(THttpExchange{QStringLiteral("settle"), {}, false, {}, {}, {}});
    EXPECT_EQ(capture.text().count(QStringLiteral("An event has been sent to Server!")), 2);
    EXPECT_EQ(capture.text().count(QStringLiteral("An event could not be sent to Server!")), 1);
}

} // namespace
