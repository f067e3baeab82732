#include "HttpTestSupport.h"
#include "app/Http.h"
#include "app/NewVersion.h"
#include "app/NewVersionWindow.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace webtest;
using zt::test::HttpReply;
using zt::test::LoopbackHttpServer;

namespace {

constexpr int64_t kNow = 1800000000;

class NewVersionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings(true);
        Settings.S2S.store(1);
        Settings.NumStarts.store(5);
        Settings.LastCheckUpdate.store(int32_t(kNow - 432001));
        host.NowUtcSeconds = [this] { return now; };
        host.CheckBoxOn = [this] { return checkBox; };
        host.Unattended = [this] { return unattended; };
        host.ShowNewVersion = [this](const QString& version) { shown << version; };
    }
    void TearDown() override { SetDefaultSettings(true); }

    void announce(const QByteArray& payload)
    {
        server = std::make_unique<LoopbackHttpServer>();
        server->Answer("t=version", {HttpReply::Canned, 200, bodyOf("OK", payloadOf(payload))});
        web = std::make_unique<THttpRequest>(server->Url(), THttpOptions{5000, log.Sink()});
    }
    size_t asked() const { return server->Requests().size(); }

    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<THttpRequest> web;
    LogRecorder log;
    TNewVersionHost host;
    int64_t now = kNow;
    bool checkBox = true;
    bool unattended = false;
    QStringList shown;
};

TEST_F(NewVersionTest, AsksOnlyWhenDue)
{
    struct Case {
        const char* name;
        int32_t starts;
        bool checkBox;
        int64_t lastCheck;
        bool asks;
    };
    const Case cases[] = {
        {"first start", 1, true, kNow - 999999, false},
        {"second start", 2, true, kNow - 999999, false},
        {"box unchecked", 5, false, kNow - 999999, false},
        {"exactly five days", 5, true, kNow - 432000, false},
        {"a second more", 5, true, kNow - 432001, true},
        {"last check in the future", 5, true, kNow + 3600, true},
    };
    for (const Case& c : cases) {
        announce("<nvf>1</nvf><nvv>13.5</nvv>");
        Settings.LastCheckUpdateVersion.set(QString());
        Settings.NumStarts.store(c.starts);
        Settings.LastCheckUpdate.store(int32_t(c.lastCheck));
        checkBox = c.checkBox;
        CheckNewVersion(*web, false, host);
        EXPECT_EQ(asked(), c.asks ? 1u : 0u) << c.name;
        EXPECT_EQ(Settings.LastCheckUpdate.load(), int32_t(c.asks ? kNow : c.lastCheck)) << c.name;
    }
    // Forced, it asks whatever the counters say.
    announce("<nvf>1</nvf><nvv>13.5</nvv>");
    Settings.NumStarts.store(1);
    CheckNewVersion(*web, true, host);
    EXPECT_EQ(asked(), 1u);
}

TEST_F(NewVersionTest, AnnouncesANewerVersionOnce)
{
    struct Case {
        const char* payload;
        const char* lastShown;
        bool shown;
    };
    const Case cases[] = {
        {"<nvf>0</nvf><nvv>14.0</nvv>", "", false},
        {"<nvf>1</nvf><nvv>13.004</nvv>", "", false},
        {"<nvf>1</nvf><nvv>12.999</nvv>", "", false},
        {"<nvf>1</nvf><nvv>14.0</nvv>", "15.0", false},
        {"<nvf>1</nvf><nvv>13</nvv>", "", false},
        {"<nvf>1</nvf><nvv>abc.def</nvv>", "", false},
        {"<nvf>1</nvf>", "", false},
        {"<nvf>1</nvf><nvv>13.5</nvv>", "", true},
    };
    for (const Case& c : cases) {
        zt::test::LogCapture capture;
        announce(c.payload);
        shown.clear();
        Settings.LastCheckUpdateVersion.set(QString::fromLatin1(c.lastShown));
        Settings.LastCheckUpdate.store(int32_t(kNow - 500000));
        CheckNewVersion(*web, false, host);
        EXPECT_EQ(asked(), 1u) << c.payload;
        EXPECT_EQ(shown.size(), c.shown ? 1 : 0) << c.payload;
        EXPECT_EQ(Settings.LastCheckUpdateVersion.get(),
                  c.shown ? QStringLiteral("13.5") : QString::fromLatin1(c.lastShown))
            << c.payload;
        // Every way out closes the step it began.
        EXPECT_EQ(capture.text().count(QStringLiteral("Begin Step")), 1) << c.payload;
        EXPECT_EQ(capture.text().count(QStringLiteral("End Step")), 1) << c.payload;
    }

    // Five days on, the same answer shows nothing.
    now = kNow + 500001;
    CheckNewVersion(*web, false, host);
    EXPECT_EQ(asked(), 2u);
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(NewVersionTest, AFailedCheckStillWaitsFiveDays)
{
    QString gone;
    {
        LoopbackHttpServer closed;
        gone = closed.Url();
    }
    THttpRequest refused(gone, THttpOptions{5000, log.Sink()});
    CheckNewVersion(refused, false, host);
    EXPECT_EQ(Settings.LastCheckUpdate.load(), int32_t(kNow));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(NewVersionTest, AnUnattendedRunLogsTheVersionAndLeavesItToAnnounce)
{
    zt::test::LogCapture capture;
    announce("<nvf>1</nvf><nvv>13.5</nvv>");
    unattended = true;
    CheckNewVersion(*web, false, host);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(Settings.LastCheckUpdateVersion.get().isEmpty());
    EXPECT_TRUE(capture.text().contains(QStringLiteral("A new version is available")));
    EXPECT_TRUE(capture.text().contains(QStringLiteral("13.5")));

    unattended = false;
    now = kNow + 432001;
    CheckNewVersion(*web, false, host);
    EXPECT_EQ(shown, QStringList{QStringLiteral("13.5")});
}

// The window's check queues its request and returns: the answer reaches the
// host later, as a task for the main thread.
TEST_F(NewVersionTest, TheWindowsCheckNeverWaitsForTheAnswer)
{
    server = std::make_unique<LoopbackHttpServer>();
    server->Answer("t=version", {HttpReply::Held, 200, bodyOf("OK", payloadOf("<nvf>1</nvf><nvv>13.5</nvv>"))});
    web = std::make_unique<THttpRequest>(server->Url(), THttpOptions{5000, log.Sink()});
    std::mutex lock;
    std::vector<std::function<void()>> posted;
    CheckNewVersionLater(*web, false, host, [&](std::function<void()> task) {
        std::lock_guard guard(lock);
        posted.push_back(std::move(task));
    });
    ASSERT_TRUE(server->WaitForRequests(1, 60000));
    EXPECT_EQ(Settings.LastCheckUpdate.load(), int32_t(kNow)) << "marked before the answer";
    EXPECT_TRUE(shown.isEmpty());

    server->Release();
    web->Exchange(THttpExchange{QStringLiteral("settle"), {}, false, {}, {}, {}});
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard guard(lock);
        tasks.swap(posted);
    }
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_TRUE(shown.isEmpty()) << "shown only by the main thread's task";
    tasks.front()();
    EXPECT_EQ(shown, QStringList{QStringLiteral("13.5")});

    // Closed before the answer: the request is dropped, nothing is posted.
    Settings.LastCheckUpdate.store(int32_t(kNow - 500000));
    server = std::make_unique<LoopbackHttpServer>();
    server->Answer("t=version", {HttpReply::Silent, 200, QByteArray()});
    web = std::make_unique<THttpRequest>(server->Url(), THttpOptions{5000, log.Sink()});
    CheckNewVersionLater(*web, false, host, [&](std::function<void()> task) {
        std::lock_guard guard(lock);
        posted.push_back(std::move(task));
    });
    ASSERT_TRUE(server->WaitForRequests(1, 60000));
    web.reset();
    EXPECT_TRUE(posted.empty());
}

TEST(NewVersionWindow, ShowsTheVersionAsTypedAndOpensWebLinksOnly)
{
    EnglishTexts english;
    QList<QUrl> opened;
    TfNewVersion::SetOpener([&](const QUrl& url) { opened << url; });
    TfNewVersion form(nullptr, QStringLiteral("<b>14.1</b>"));
    EXPECT_EQ(form.windowTitle(), GetLangText1(12150, QStringLiteral("Zentrovo")));
    EXPECT_EQ(form.NewVersionLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.NewVersionLabel()->text(),
              GetLangText2(12152, QStringLiteral("Zentrovo"), QStringLiteral("<b>14.1</b>")));
    EXPECT_TRUE(form.NewVersionLabel()->text().contains(QStringLiteral("<b>14.1</b>")));
    const QString download = form.UrlLabel()->text();
    EXPECT_TRUE(download.startsWith(GetLangText(12158).left(20))) << download.toStdString();
    EXPECT_TRUE(download.contains(QStringLiteral(">") + GetLangText(12164) + QStringLiteral("</a>")));
    EXPECT_TRUE(form.ReleaseNoteLabel()->text().contains(GetLangText(61600)));
    EXPECT_EQ(form.OkButton()->text(), GetLangText(123));

    for (const char* link : {"https://www.example.invalid/download", "http://www.example.invalid/notes",
                             "file:///etc/passwd", "javascript:alert(1)", "ftp://example.invalid/x"})
        form.llURLLinkClick(QString::fromLatin1(link));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://www.example.invalid/download")),
                                   QUrl(QStringLiteral("http://www.example.invalid/notes"))}));
    // The labels' own anchors go through the same handler.
    emit form.UrlLabel()->linkActivated(QStringLiteral("https://www.example.invalid/other"));
    EXPECT_EQ(opened.size(), 3);
    TfNewVersion::SetOpener({});
}

} // namespace
