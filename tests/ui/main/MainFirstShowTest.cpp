#include "settings/Settings.h"
#include "ui/main/lifecycle/MainFirstShow.h"
#include "ui/main/scans/MainMessages.h"
#include "support/MainOutsideStandIn.h"
#include "ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>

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
                                           QStringLiteral("StatNewZtvInstall(0)")}));
    EXPECT_NE(form->TimerExNetwork, nullptr);
    EXPECT_GE(log.count(QStringLiteral("PrepareNetServStep2")), 1);
}

// A clock the test moves: what the first activation schedules is posted
// when its time comes.
class FakeDiscoveryClock {
public:
    FakeDiscoveryClock()
    {
        DiscoveryClock().Once = [this](platform::WindowHandle window, uint32_t message, int32_t delayMs) {
            m_entries.push_back({window, message, m_now + delayMs, 0});
        };
        DiscoveryClock().Periodic = [this](platform::WindowHandle window, uint32_t message,
                                           int64_t periodMs) -> TTimerEx* {
            m_entries.push_back({window, message, m_now + periodMs, periodMs});
            return nullptr;
        };
    }
    ~FakeDiscoveryClock() { DiscoveryClock() = {}; }

    void Advance(int64_t ms)
    {
        const int64_t end = m_now + ms;
        for (;;) {
            auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                         [](const Entry& a, const Entry& b) { return a.Due < b.Due; });
            if (next == m_entries.end() || next->Due > end)
                break;
            m_now = next->Due;
            platform::postMessage(next->Window, next->Message, 0, 0);
            if (next->Period > 0)
                next->Due += next->Period;
            else
                m_entries.erase(next);
        }
        m_now = end;
        QCoreApplication::sendPostedEvents();
    }

private:
    struct Entry {
        platform::WindowHandle Window;
        uint32_t Message;
        int64_t Due;
        int64_t Period;
    };
    int64_t m_now = 0;
    std::vector<Entry> m_entries;
};

TEST_F(MainFirstShowTest, DiscoveryTicksComeAfterFourSecondsThenEveryPeriodOnTheClock)
{
    const struct {
        int32_t as2s;
        int32_t scanOnStart;
        int32_t period;
        // Ticks seen at 3,999 ms, 4,000 ms, 599,999 ms, 600,000 ms and 1,200,000 ms.
        std::array<int32_t, 5> ticks;
    } rows[] = {
        {1, 1, 600, {0, 1, 1, 2, 3}},
        {1, 1, 0, {0, 1, 1, 1, 1}},
        {1, 0, 600, {0, 0, 0, 1, 2}},
        {0, 1, 600, {0, 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.as2s * 100 + row.scanOnStart * 10 + (row.period != 0));
        FakeDiscoveryClock clock;
        setNetServ(row.as2s, row.scanOnStart, row.period);
        make();
        form->FormActivate(form.get());
        form->FormActivate(form.get());
        const int64_t steps[] = {3999, 1, 595999, 1, 600000};
        for (size_t i = 0; i < std::size(steps); ++i) {
            clock.Advance(steps[i]);
            EXPECT_EQ(window->Ticks, row.ticks[i]) << i;
        }
        form.reset();
    }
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
    // The all-clear is no warning; a listed issue is.
    static const QRegularExpression issuesRecord(QStringLiteral("\\[(\\w+)\\]  Id:[^\r\n]*Fct:\"ConfigIssues\""));
    EXPECT_EQ(issuesRecord.match(text).captured(1), QStringLiteral("Info"));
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
    EXPECT_EQ(issuesRecord.match(issues).captured(1), QStringLiteral("Warning"));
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
