#include "engine/ScanList.h"

#include "ScanTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// An identification window; its destructor may remove its scan, as a
// cancelled identification does.
class FakeWindow : public TIdentificationWindow {
public:
    FakeWindow(Journal& journal, QString name)
        : journal_(journal)
        , name_(std::move(name))
    {
    }
    ~FakeWindow() override
    {
        journal_.Add(name_ + QStringLiteral(".delete"));
        if (RemovesScan != nullptr)
            List->Remove(RemovesScan, false);
    }

    ScanList* List = nullptr;
    TScan* RemovesScan = nullptr;

private:
    Journal& journal_;
    QString name_;
};

class ScanListTest : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        list = std::make_unique<ScanList>(nullptr, &strip, services);
        mainWindow.List = list.get();
    }

    void TearDown() override
    {
        mainWindow.List = nullptr;
        list.reset();
        ScanFixture::TearDown();
    }

    // A scan whose identification has reported: its window is closed.
    TScan* AddScan(TScanCriteria criteria = IdenticalCriteria(), bool withPage = true)
    {
        TScan* scan = list->Add(nullptr, {}, std::move(criteria), {}, false);
        list->RemoveForm(nullptr);
        if (withPage)
            BuildPage(*scan);
        return scan;
    }

    // A scan that has run and ended.
    TScan* AddEndedScan()
    {
        TScan* scan = AddScan();
        scan->Start(false);
        Deliver();
        return scan;
    }

    static FakePage& PageOf(TScan* scan) { return static_cast<FakePage&>(*scan->Page); }
    static FakeTab& TabOf(TScan* scan) { return static_cast<FakeTab&>(*scan->ScanTab); }
    static FakeGrid& GridOf(TScan* scan) { return static_cast<FakeGrid&>(*scan->Grid); }

    FakeStrip strip;
    std::unique_ptr<ScanList> list;
};

} // namespace

// Buttons stand 3 pixels apart and rows 2 pixels apart, one pixel below the
// row's top; a button that does not fit opens a row, even the first one.
TEST_F(ScanListTest, ArrangeTabsFlowsButtonsIntoRows)
{
    struct Case {
        const char* Name;
        int32_t Buttons;
        int32_t Width;
        std::vector<std::pair<int32_t, int32_t>> Positions;
        int32_t StripHeight;
    };
    const Case cases[] = {
        {"five in 320", 5, 100, {{0, 1}, {103, 1}, {206, 1}, {0, 23}, {103, 23}}, 24 + 22},
        {"wider than the strip", 1, 400, {{0, 23}}, 24 + 22},
        {"none", 0, 100, {}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<FakeTab*> tabs;
        for (int32_t i = 0; i < c.Buttons; ++i) {
            TScan* scan = AddScan(IdenticalCriteria(), false);
            auto tab = std::make_unique<FakeTab>(journal, c.Width, 20);
            tabs.push_back(tab.get());
            scan->ScanTab = std::move(tab);
        }
        // A scan without a tab button takes no place.
        AddScan(IdenticalCriteria(), false);
        list->ArrangeTabs();
        for (size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i]->Left, c.Positions[i].first) << i;
            EXPECT_EQ(tabs[i]->Top, c.Positions[i].second) << i;
        }
        EXPECT_EQ(strip.Height, c.StripHeight);
        while (!list->Scans.empty())
            list->Remove(list->Scans.front().get(), false);
    }
}

TEST_F(ScanListTest, AddKeepsTheWindowUntilItReports)
{
    FakeWindow first(journal, QStringLiteral("w1"));
    auto second = new FakeWindow(journal, QStringLiteral("w2")); // the list destroys it
    TScan* scan1 = list->Add(&first, {}, IdenticalCriteria(), {QStringLiteral("/a")}, true);
    list->Add(second, {}, IdenticalCriteria(), {}, false);
    EXPECT_EQ(list->AddedCount, 2);
    EXPECT_EQ(list->Count(true), 2);
    EXPECT_EQ(list->Count(false), 0);
    EXPECT_TRUE(scan1->bAutoStarted);
    EXPECT_EQ(scan1->Paths, QStringList({QStringLiteral("/a")}));
    list->RemoveForm(&first);
    EXPECT_EQ(list->Count(false), 1);
    EXPECT_EQ(list->GetScan(0), scan1);
    EXPECT_EQ(list->GetScan(2), nullptr);
    list->Remove(scan1, false);
    list->RemoveFormAndScan(second);
    EXPECT_TRUE(list->Scans.empty());
    EXPECT_TRUE(list->Forms.empty());
    EXPECT_EQ(list->AddedCount, 2);
}

// Removing a scan shows the one before it (the new first when the first
// went), or the start page when no scan with results is left.
TEST_F(ScanListTest, RemoveActivatesAnotherScan)
{
    for (const int32_t removed : {0, 2}) {
        SCOPED_TRACE(removed);
        TScan* scans[3] = {AddScan(), AddScan(), AddScan()};
        list->Activate(scans[removed]);
        list->Remove(scans[removed], true);
        // The new first one, or the one before the third.
        TScan* expected = scans[1];
        EXPECT_EQ(list->GetActive(), expected);
        EXPECT_EQ(list->Scans.front().get(), removed == 0 ? scans[1] : scans[0]);
        EXPECT_TRUE(TabOf(expected).Active);
        list->Remove(list->Scans.front().get(), false);
        list->Remove(list->Scans.front().get(), false);
    }

    journal.Clear();
    TScan* withResults = AddScan();
    list->Add(new FakeWindow(journal, QStringLiteral("w")), {}, IdenticalCriteria(), {}, false);
    list->Remove(withResults, true);
    EXPECT_EQ(journal.With(QStringLiteral("main.")), QStringList({QStringLiteral("main.startpage")}));

    // A scan that is no longer listed is left alone.
    list->Remove(withResults, true);
    EXPECT_EQ(list->Scans.size(), 1u);
}

TEST_F(ScanListTest, ActivateShowsOneScanAtATime)
{
    TScan* first = AddScan();
    TScan* second = AddScan();
    list->Activate(first);
    EXPECT_TRUE(GridOf(first).SelectFormShown);
    list->Activate(second);
    EXPECT_FALSE(PageOf(first).Visible);
    EXPECT_FALSE(TabOf(first).Active);
    EXPECT_FALSE(GridOf(first).SelectFormShown);
    EXPECT_TRUE(PageOf(second).Visible);
    EXPECT_TRUE(TabOf(second).Active);
    EXPECT_TRUE(GridOf(second).SelectFormShown);
    EXPECT_EQ(list->GetActive(), second);
    Deliver();
    EXPECT_EQ(GridOf(second).Received, std::vector<uint32_t>({WM_GridSetFocus}));
    EXPECT_EQ(journal.With(QStringLiteral("main.")).last(), QStringLiteral("main.resultspage"));
}

// The menu's "close all completed" leaves searching scans and scans whose
// grid runs a job open, and keeps the visible scan visible.
TEST_F(ScanListTest, CloseAllCompletedLeavesBusyScans)
{
    TScan* ended = AddEndedScan();
    TScan* busyGrid = AddEndedScan();
    makers.Scripts[0].Items = 1;
    TScan* running = AddScan();
    running->Start(false);
    Deliver();
    GridOf(busyGrid).JobRunning = true;
    list->Activate(running);
    ASSERT_EQ(ended->ScanStatus, ssEnded);
    EXPECT_EQ(list->CountBusy(), 2);
    EXPECT_EQ(list->CountIdle(), 1);
    EXPECT_EQ(list->CountBusyGrids(), 1);

    list->CloseAll(true, false);
    ASSERT_EQ(list->Scans.size(), 2u);
    EXPECT_EQ(list->GetScan(0), busyGrid);
    EXPECT_EQ(list->GetScan(1), running);
    EXPECT_EQ(list->GetActive(), running);

    // Nothing open: the start page.
    GridOf(busyGrid).JobRunning = false;
    running->Stop(false);
    Pool(*running, 0).Finish();
    Deliver();
    journal.Clear();
    list->CloseAll(true, false);
    EXPECT_TRUE(list->Scans.empty());
    EXPECT_EQ(journal.With(QStringLiteral("main.")), QStringList({QStringLiteral("main.startpage")}));
}

// At exit every scan is stopped and closed in bounded time, whether it runs,
// is pausing or is paused between two pools.
TEST_F(ScanListTest, CloseAllWithWaitStopsRunningPausingAndPausedScans)
{
    zt::test::LogCapture log;
    makers.Scripts = {PoolScript{4, 2, 1000000}, PoolScript{0}, PoolScript{0}, PoolScript{0}};
    TScan* running = AddScan();
    TScan* pausing = AddScan();
    running->Start(false);
    pausing->Start(false);
    Deliver();
    pausing->PauseResume();
    ASSERT_EQ(pausing->ScanStatus, ssPausing);

    makers.Scripts = {PoolScript{0}, PoolScript{2}, PoolScript{3}, PoolScript{0}};
    TScan* paused = AddScan(MediaCriteria(true, true, false));
    paused->Start(false);
    Deliver();
    paused->PauseResume();
    Pool(*paused, 1).Status = ssRun;
    Pool(*paused, 1).Finish();
    Deliver();
    ASSERT_EQ(paused->ScanStatus, ssPause);

    // Bounded: no scan waited out the limit (a hang shows as the test's
    // time-out).
    list->CloseAll(false, true);
    EXPECT_TRUE(list->Scans.empty());
    EXPECT_EQ(log.count(QStringLiteral("did not end in time")), 0);
    // Every pool was stopped; the one waiting behind the pause never started.
    EXPECT_EQ(journal.With(QStringLiteral("pool0.stop")).size(), 3);
    EXPECT_EQ(journal.With(QStringLiteral("pool2.start")).size(), 0);
}

// A scan whose pool never reports its end is given up after the time limit
// with a log line, and stays open; a scan that never started comparing and
// has no identification left is closed at once.
TEST_F(ScanListTest, CloseAllWithWaitGivesUpAfterItsLimit)
{
    zt::test::LogCapture log;
    SetScanTickSource(nullptr);
    makers.Scripts[0].Items = 1;
    TScan* stuck = AddScan();
    stuck->Start(false);
    Deliver();
    AddScan();
    list->CloseWaitLimitMs = 300;
    list->CloseAll(false, true);
    ASSERT_EQ(list->Scans.size(), 1u);
    EXPECT_EQ(list->GetScan(0), stuck);
    EXPECT_EQ(stuck->ScanStatus, ssAborting);
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Scan did not end in time"),
                                  QStringLiteral("ScanId=0 eScanSStatus=Aborting"))),
              1);
    Pool(*stuck, 0).Finish();
    Deliver();
}

// At exit the open identification windows go first, each before its scan;
// a window that removes its own scan on the way leaves nothing twice.
TEST_F(ScanListTest, ExitClosesWindowsThenScans)
{
    auto first = new FakeWindow(journal, QStringLiteral("form1"));
    auto second = new FakeWindow(journal, QStringLiteral("form2"));
    list->Add(first, {}, IdenticalCriteria(), {}, false);
    TScan* cancelled = list->Add(second, {}, MediaCriteria(true, false, false), {}, false);
    second->List = list.get();
    second->RemovesScan = cancelled;
    AddEndedScan();
    journal.Clear();
    list.reset();
    mainWindow.List = nullptr;
    EXPECT_EQ(journal.With(QStringLiteral("form")), QStringList({QStringLiteral("form1.delete"), QStringLiteral("form2.delete")}));
    EXPECT_EQ(journal.With(QStringLiteral("pool0.delete")).size(), 3);
    const QStringList lines = journal.Lines();
    EXPECT_LT(lines.indexOf(QStringLiteral("form1.delete")), lines.indexOf(QStringLiteral("pool0.delete")));
}

// The option that hides the groups emptied by file jobs reaches every open
// grid at once, and a scan without a grid yet is passed over.
TEST_F(ScanListTest, FilterAllGridsReachesEveryOpenGrid)
{
    TScan* first = AddEndedScan();
    TScan* second = AddEndedScan();
    TScan* withoutPage = AddScan(IdenticalCriteria(), false);
    ASSERT_EQ(withoutPage->Grid, nullptr);
    for (bool hide : {true, false, true}) {
        list->FilterAllGrids(hide);
        EXPECT_EQ(GridOf(first).HideEmptied, hide);
        EXPECT_EQ(GridOf(second).HideEmptied, hide);
    }
}
