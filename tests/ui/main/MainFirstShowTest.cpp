#include "settings/Settings.h"
#include "ui/main/MainFirstShow.h"
#include "ui/main/MainMessages.h"
#include "ui/main/MainMessagesOutside.h"
#include "ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

namespace {

// A window that counts the discovery ticks it is sent.
class TTickedMain : public TfMain {
public:
    using TfMain::TfMain;
    int32_t Ticks = 0;

protected:
    void OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == WM_NetworkDiscoveryTick) {
            ++Ticks;
            return;
        }
        TfMain::OnMessage(message, wParam, lParam);
    }
};

class MainFirstShowTest : public MainWindowTest {
protected:
    TTickedMain* window = nullptr;
    TMainOutsideStandIn* outside = nullptr;

    void make(TMainStartOptions options = {})
    {
        auto made = std::make_unique<TTickedMain>(options);
        window = made.get();
        form = std::move(made);
        auto recorded = std::make_unique<TMainOutsideStandIn>();
        outside = recorded.get();
        form->SetOutside(std::move(recorded));
    }
    static void setNetServ(int32_t as2s, int32_t scanOnStart, int32_t period)
    {
        Settings.AS2S.store(as2s);
        Settings.ScanOnStart.store(scanOnStart);
        Settings.PeriodDiscov.store(period);
    }
};

TEST(DiscoveryTickPlanTest, AFirstTickAfterFourSecondsAndAPeriodInSixtyFourBits)
{
    struct Case {
        int32_t scanOnStart;
        int32_t period;
        int32_t firstMs;
        int64_t periodMs;
    };
    const Case cases[] = {
        {1, 0, 4000, 0},
        {0, 0, -1, 0},
        {1, 600, 4000, 600000},
        {0, 3000000, -1, 3000000000LL},
    };
    for (const Case& c : cases) {
        Settings.ScanOnStart.store(c.scanOnStart);
        Settings.PeriodDiscov.store(c.period);
        const TDiscoveryTickPlan plan = DiscoveryTickPlan();
        EXPECT_EQ(plan.FirstTickMs, c.firstMs) << c.scanOnStart << ' ' << c.period;
        EXPECT_EQ(plan.PeriodMs, c.periodMs) << c.scanOnStart << ' ' << c.period;
    }
}

TEST(Ready4ReleaseTextTest, EachConditionAddsItsMarkInOrder)
{
    EXPECT_EQ(Ready4ReleaseText(false, false, false, false), QString());
    EXPECT_EQ(Ready4ReleaseText(true, true, false, false), QStringLiteral("<ztv.ini file present (And valid)> "));
    EXPECT_EQ(Ready4ReleaseText(true, false, true, true),
              QStringLiteral("<ztv.ini file present (but invalid!!!)> <Debug mode enabled> <Verbose mode enabled> "));
    EXPECT_EQ(Ready4ReleaseText(false, true, false, true), QStringLiteral("<Verbose mode enabled> "));
}

TEST_F(MainFirstShowTest, WithoutServiceContactNoActivationDoesAnything)
{
    setNetServ(0, 1, 600);
    make();
    form->FormActivate(form.get());
    form->FormActivate(form.get());
    EXPECT_FALSE(form->bFirstActivationDone);
    EXPECT_TRUE(outside->Calls.isEmpty());
    EXPECT_EQ(form->TimerExNetwork, nullptr);
}

TEST_F(MainFirstShowTest, TheFirstActivationChecksOnceAndSchedulesDiscovery)
{
    setNetServ(1, 1, 600);
    make();
    form->FormActivate(form.get());
    form->FormActivate(form.get());
    EXPECT_EQ(outside->Calls, (QStringList{QStringLiteral("CheckNewVersion(0)"),
                                           QStringLiteral("StatNewZtvInstall(0,0)")}));
    EXPECT_NE(form->TimerExNetwork, nullptr);
    EXPECT_GE(log.count(QStringLiteral("PrepareNetServStep2")), 1);

    // The first tick comes on its own, once; the periodic one is ten minutes off.
    QDeadlineTimer deadline(30000);
    while (window->Ticks == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window->Ticks, 1);
}

TEST_F(MainFirstShowTest, TheCreationLogsItsReportsAndShowsTheReleaseLineOnlyWhenDue)
{
    MainCreateHooks().PrepareLogsStep3 = [](TfMain& f) { PrepareLogsStep3(f, QStringLiteral("no thumbnails")); };
    MainCreateHooks().ConfigIssues = [](TfMain& f) { ConfigIssues(f); };
    MainCreateHooks().CheckReady4Release = [](TfMain& f) { ShowReady4ReleaseText(f, false, false); };
    gLogs.load()->SetLogLevel(2); // warnings in, not verbose
    make();
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Computer")));
    EXPECT_TRUE(text.contains(QStringLiteral("Thumbnail windows cache")));
    EXPECT_TRUE(text.contains(QStringLiteral("Configuration Issues")));
    EXPECT_TRUE(text.contains(QStringLiteral("No issues detected")));
    EXPECT_TRUE(find<QLabel>("lReady4Release")->isHidden());
    form.reset();

    // A listed issue is logged with its remedy in place of the all-clear.
    MainCreateHooks().ConfigIssues = [](TfMain& f) {
        AddConfigIssue(f, QStringLiteral("Thumbnails are off!"), QStringLiteral("Turn them on"));
        ConfigIssues(f);
    };
    const qsizetype before = log.text().size();
    make();
    const QString issues = log.text().mid(before);
    EXPECT_TRUE(issues.contains(QStringLiteral("Thumbnails are off!\nTurn them on"))) << issues.toStdString();
    EXPECT_FALSE(issues.contains(QStringLiteral("No issues detected")));
    form.reset();
    MainCreateHooks().ConfigIssues = nullptr;

    struct Case {
        bool debug;
        bool startFile;
        const char* shown;
    };
    const Case cases[] = {
        {true, false, "<Debug mode enabled> <Verbose mode enabled> "},
        {false, true, "<ztv.ini file present (And valid)> "},
    };
    for (const Case& c : cases) {
        const bool startFile = c.startFile;
        MainCreateHooks().CheckReady4Release = [startFile](TfMain& f) {
            ShowReady4ReleaseText(f, startFile, startFile);
        };
        TMainStartOptions options;
        options.DebugMode = c.debug;
        make(options);
        auto* label = find<QLabel>("lReady4Release");
        EXPECT_FALSE(label->isHidden()) << c.shown;
        EXPECT_EQ(label->text(), QString::fromLatin1(c.shown));
        form.reset();
        gLogs.load()->SetLogLevel(2);
    }
}

} // namespace
