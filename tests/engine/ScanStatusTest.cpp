/*
 * Tests the scan's status machine and its page through the fixture's doubles: scripted pools, a
 * fake page and grid, a main window that records requests, a journal of calls and a settable clock
 * in `now`. Each test starts a scan, pushes its pools by hand with `Finish`, `ReachPause` or a
 * forced `Status`, and calls `Deliver` so the scan handles the messages that pools and scan post.
 * It then checks the statuses, the buttons, the log lines and the journal. Calls must follow the
 * scan's order: `Start`, then a `Deliver` before the chosen pool runs, then a pool's end and
 * another `Deliver` before the next step shows.
 */
#include "engine/Scan.h"

#include "ScanTestSupport.h"
#include "engine/ScanDispatcher.h"
#include "model/ScanGroupItemsUpdate.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace scantest;

namespace {

// Adds two helpers on top of the shared fixture: one reads the status changes back from the log,
// one runs a scan through all its pools.
class ScanStatusTest : public ScanFixture {
protected:
    // The status changes the log shows, as "old=>new".
    static QStringList StatusChanges(const zt::test::LogCapture& log)
    {
        QStringList changes;
        const QString marker = QStringLiteral("Scan Status: ");
        QString text = log.text();
        // Each search starts one character past the last hit. For a log holding "Scan Status:
        // Run=>Pausing]", the text kept runs from just after the marker up to the closing bracket:
        // "Run=>Pausing".
        for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
            const qsizetype start = at + marker.size();
            changes.append(text.mid(start, text.indexOf(u']', start) - start));
        }
        return changes;
    }

    // Runs the started scan to its end, finishing each pool once it runs.
    void FinishEachPoolInTurn(TScan& scan)
    {
        // The cap of 8 rounds keeps a scan that never leaves ssRun from hanging the test. Each
        // round first delivers so the next chosen pool starts, then finishes every pool now
        // running, then delivers their end messages.
        for (int round = 0; round < 8 && scan.ScanStatus == ssRun; ++round) {
            Deliver();
            for (int32_t kind = 0; kind < 4; ++kind)
                if (Pool(scan, kind).Status == ssRun)
                    Pool(scan, kind).Finish();
            Deliver();
        }
    }

    // Pool doubles write "poolN.start" to the journal when they really start, so this list gives
    // the pools that ran, in the order they ran.
    QStringList Starts() const { return journal.With(QStringLiteral("pool")).filter(QStringLiteral(".start")); }
};

} // namespace

// The whole way of a scan through pause, resume and stop, each step reached
// through the messages the pools and the scan post.
TEST_F(ScanStatusTest, WalksThroughPauseResumeAndAbort)
{
    zt::test::LogCapture log;
    // Three items make pool 0 one that is started; a pool without items is skipped.
    makers.Scripts[0].Items = 3;
    auto scan = MakeScan(IdenticalCriteria());
    BuildPage(*scan);
    ScriptedPool& pool = Pool(*scan, 0);

    scan->Start(false);
    EXPECT_EQ(scan->ScanStatus, ssRun);
    // The pool starts on the main thread, when the message window gets to it.
    EXPECT_EQ(pool.Status, ssWaitingRun);
    Deliver();
    EXPECT_EQ(pool.Status, ssRun);
    EXPECT_EQ(scan->CurrentPool.load(), static_cast<TGroupPool*>(&pool));
    EXPECT_TRUE(Page->IsButtonEnabled(eScanButton::Stop));
    EXPECT_TRUE(Page->IsButtonEnabled(eScanButton::Pause));
    EXPECT_TRUE(Grid->WaitTimer);

    scan->PauseResume();
    EXPECT_EQ(scan->ScanStatus, ssPausing);
    EXPECT_EQ(pool.Status, ssPausing);
    EXPECT_TRUE(mainWindow.Busy);
    EXPECT_FALSE(Page->IsButtonEnabled(eScanButton::Pause));
    EXPECT_TRUE(Page->IsButtonDown(eScanButton::Pause));
    EXPECT_TRUE(Page->PauseProgressVisible);
    EXPECT_EQ(Page->PauseProgressPosition, 0);

    // The fake clock is read when the pause is reached, so PauseTick records 20000.
    now = 20000;
    pool.ReachPause();
    Deliver();
    EXPECT_EQ(scan->ScanStatus, ssPause);
    EXPECT_EQ(scan->PauseTick, 20000u);
    EXPECT_FALSE(mainWindow.Busy);
    EXPECT_TRUE(Page->IsButtonEnabled(eScanButton::Pause));
    EXPECT_FALSE(Page->PauseProgressVisible);
    EXPECT_FALSE(Grid->WaitTimer);

    // Resuming at 25000 adds 25000 - 20000 = 5000 to PausedTime and clears PauseTick.
    now = 25000;
    scan->PauseResume();
    EXPECT_EQ(scan->ScanStatus, ssRun);
    EXPECT_EQ(pool.Status, ssRun);
    EXPECT_EQ(scan->PausedTime, 5000u);
    EXPECT_EQ(scan->PauseTick, 0u);

    scan->Stop(false);
    EXPECT_EQ(scan->ScanStatus, ssAborting);
    EXPECT_EQ(pool.Status, ssAborting);
    EXPECT_FALSE(Page->IsButtonEnabled(eScanButton::Stop));
    // The aborting pool reports its end, and only the delivered end message moves the scan to
    // ssAboarted.
    pool.Finish();
    Deliver();
    EXPECT_EQ(scan->ScanStatus, ssAboarted);
    EXPECT_TRUE(scan->IsEnded(true));
    EXPECT_FALSE(Page->IsButtonEnabled(eScanButton::Folders));
    // Requests go out only for the Pausing and Aborting steps, not for each change in between.
    EXPECT_EQ(mainWindow.StatusRequests(), std::vector<intptr_t>({ssPausing, ssAborting}));
    // Every call that sets the status is logged, including the one at the start that leaves
    // WaitingRun as it was.
    EXPECT_EQ(StatusChanges(log),
              QStringList({QStringLiteral("WaitingRun=>WaitingRun"), QStringLiteral("WaitingRun=>Run"),
                           QStringLiteral("Run=>Pausing"), QStringLiteral("Pausing=>Pause"),
                           QStringLiteral("Pause=>Run"), QStringLiteral("Run=>Aborting"),
                           QStringLiteral("Aborting=>Aboarted")}));
    EXPECT_EQ(log.count(QStringLiteral("ScanId=7 ScanSStatus=Aborting GroupPoolSStatus=Ended "
                                       "Search4DuplicateFolders=Off")),
              1);
    // An aborted scan never runs the automation.
    EXPECT_TRUE(journal.With(QStringLiteral("automation")).isEmpty());
}

// The pools run one after another in kind order; in an identical-files
// search only pool 0 counts, and a pool without items is never started. The
// scan needs no page for that.
TEST_F(ScanStatusTest, RunsThePoolsInKindOrderThenEnds)
{
    struct Case {
        const char* Name;
        TScanCriteria Criteria;
        std::array<int32_t, 4> Items;
        QStringList Starts;
    };
    // The identical search ignores pools 1 to 3 even though they have items. The media search with
    // {5, 2, 0, 1} skips pool 0 as not counted and pool 2 as empty, so it starts pool1 and then
    // pool3.
    const Case cases[] = {
        {"identical", IdenticalCriteria(), {3, 5, 5, 5}, {QStringLiteral("pool0.start")}},
        {"identical without items", IdenticalCriteria(), {0, 5, 5, 5}, {}},
        {"media", MediaCriteria(true, true, true), {5, 2, 0, 1},
         {QStringLiteral("pool1.start"), QStringLiteral("pool3.start")}},
        {"videos only", MediaCriteria(false, true, false), {4, 4, 4, 4}, {QStringLiteral("pool2.start")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture and its doubles live across cases, so the journal and the received messages
        // are cleared before each case.
        journal.Clear();
        mainWindow.Received.clear();
        for (size_t kind = 0; kind < 4; ++kind)
            makers.Scripts[kind].Items = c.Items[kind];
        auto scan = MakeScan(c.Criteria);
        scan->Start(false);
        FinishEachPoolInTurn(*scan);
        EXPECT_EQ(scan->ScanStatus, ssEnded);
        EXPECT_EQ(Starts(), c.Starts);
        // A scan that ends normally sends only the Ending request and runs the automation exactly
        // once.
        EXPECT_EQ(mainWindow.StatusRequests(), std::vector<intptr_t>({ssEnding}));
        EXPECT_EQ(journal.With(QStringLiteral("automation")).size(), 1);
    }
}

// At the end the folders button is offered unless the scan compared a list
// of files or was started early; the tips follow after 500 ms when hints
// are on; a pending close replaces tips and automation.
TEST_F(ScanStatusTest, EndedOffersFoldersTipsAndAutomation)
{
    struct Case {
        const char* Name;
        bool CompareFilesMode;
        bool StartedEarly;
        bool CloseAfterStop;
        bool FoldersOn;
        int32_t Tips;
        int32_t Automations;
        int32_t Closes;
    };
    // Only "close after stop" gives no tips and no automation and asks for one close. The folders
    // button stays off for a compared file list or an early start.
    const Case cases[] = {
        {"plain", false, false, false, true, 3, 1, 0},
        {"compare files", true, false, false, false, 3, 1, 0},
        {"started early", false, true, false, false, 3, 1, 0},
        {"close after stop", false, false, true, true, 0, 0, 1},
    };
    // Tips are shown only when hints are on.
    mainWindow.ShowHint = true;
    mainWindow.MovesStatus = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        journal.Clear();
        mainWindow.Received.clear();
        ScanParams params;
        params.CompareFilesMode = c.CompareFilesMode;
        auto scan = MakeScan(IdenticalCriteria(), params);
        BuildPage(*scan);
        scan->Start(c.StartedEarly);
        scan->bCloseAfterStop = c.CloseAfterStop;
        // The status is set straight to ssEnded, with no pools run, to test only what the end
        // does.
        scan->SetScanStatus(ssEnded);
        EXPECT_EQ(Page->IsButtonEnabled(eScanButton::Folders), c.FoldersOn);
        EXPECT_EQ(journal.With(QStringLiteral("tab.ended")).size(), 1);
        Deliver();
        EXPECT_EQ(mainWindow.CountOf(WM_ShowTip), 0) << "tips wait 500 ms";
        if (c.Tips > 0) {
            EXPECT_TRUE(DeliverUntil([&] { return mainWindow.CountOf(WM_ShowTip) == c.Tips; }));
        }
        EXPECT_EQ(journal.With(QStringLiteral("automation")).size(), c.Automations);
        EXPECT_EQ(mainWindow.CountOf(WM_ScanClose), c.Closes);
    }
}

// A pool that ends while the scan pauses, with another one waiting, leaves
// the scan paused; the pause button then starts the waiting pool. When no
// pool is left the scan ends instead.
TEST_F(ScanStatusTest, PoolEndingWhilePausing)
{
    // With every media kind checked, pool 0 does not count and pool 3 has no items, so only pools
    // 1 and 2 run.
    makers.Scripts = {PoolScript{0}, PoolScript{2}, PoolScript{3}, PoolScript{0}};
    auto scan = MakeScan(MediaCriteria(true, true, true));
    BuildPage(*scan);
    scan->Start(false);
    Deliver();
    scan->PauseResume();
    Pool(*scan, 1).Status = ssRun; // its workers finished before they saw the pause
    Pool(*scan, 1).Finish();
    Deliver();
    // The pool that ended during the pause does not start pool 2, and the scan settles in Pause.
    EXPECT_EQ(scan->ScanStatus, ssPause);
    EXPECT_EQ(Pool(*scan, 2).Status, ssWaitingRun);

    // Resuming is what starts the waiting pool.
    scan->PauseResume();
    Deliver();
    EXPECT_EQ(scan->ScanStatus, ssRun);
    EXPECT_EQ(Pool(*scan, 2).Status, ssRun);

    // After pool 2 no pool is left, so its end during a pause ends the scan instead of leaving it
    // paused.
    scan->PauseResume();
    Pool(*scan, 2).Status = ssRun;
    Pool(*scan, 2).Finish();
    Deliver();
    EXPECT_EQ(scan->ScanStatus, ssEnded);
    EXPECT_EQ(mainWindow.StatusRequests(), std::vector<intptr_t>({ssPausing, ssEnding}));
}

// A pause or a stop that comes after a pool was chosen but before its start
// leaves the pool unstarted, and the scan still reaches Pause or Aboarted.
TEST_F(ScanStatusTest, PauseOrStopBeforeAChosenPoolStarts)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "pause");
        makers.Scripts = {PoolScript{0}, PoolScript{2}, PoolScript{3}, PoolScript{0}};
        // Audio and videos are checked, so pools 1 and 2 run and pool 2 comes second.
        auto scan = MakeScan(MediaCriteria(true, true, false));
        BuildPage(*scan);
        scan->Start(false);
        Deliver();
        Pool(*scan, 1).Finish(); // posts the start of pool 2
        if (stop)
            scan->Stop(false);
        else
            scan->PauseResume();
        Deliver();
        // After a stop, pool 2 is marked Aborting without ever starting; after a pause it still
        // waits to run.
        EXPECT_EQ(Pool(*scan, 2).Status, stop ? ssAborting : ssWaitingRun);
        EXPECT_EQ(scan->ScanStatus, stop ? ssAboarted : ssPause);
        if (!stop) {
            scan->PauseResume();
            Deliver();
            EXPECT_EQ(Pool(*scan, 2).Status, ssRun);
            Pool(*scan, 2).Finish();
            Deliver();
            EXPECT_EQ(scan->ScanStatus, ssEnded);
        }
    }
}

// Stopped while paused between two pools, no pool runs that could report
// its end: the scan reports it itself instead of staying Aborting.
TEST_F(ScanStatusTest, StopWhilePausedBetweenPoolsReachesAboarted)
{
    // Same setup as above: pool 1 ends during a pause and leaves pool 2 waiting.
    makers.Scripts = {PoolScript{0}, PoolScript{2}, PoolScript{3}, PoolScript{0}};
    auto scan = MakeScan(MediaCriteria(true, true, false));
    BuildPage(*scan);
    scan->Start(false);
    Deliver();
    scan->PauseResume();
    Pool(*scan, 1).Status = ssRun;
    Pool(*scan, 1).Finish();
    Deliver();
    ASSERT_EQ(scan->ScanStatus, ssPause);
    // No pool is running that could post its end, so the scan must move to ssAboarted by itself.
    scan->Stop(false);
    Deliver();
    EXPECT_EQ(scan->ScanStatus, ssAboarted);
    EXPECT_EQ(Pool(*scan, 2).Status, ssAborting);
    // Pool 2 was never started, even though it is now marked Aborting.
    EXPECT_TRUE(Starts().filter(QStringLiteral("pool2")).isEmpty());
}

TEST_F(ScanStatusTest, UnexpectedStatusesAreLoggedAndChangeNothingElse)
{
    zt::test::LogCapture log;
    auto scan = MakeScan(IdenticalCriteria());
    BuildPage(*scan);
    // A pool status arrives for a scan that was never started and is still WaitingRun. It is only
    // logged, and nothing reaches the main window.
    scan->OnGroupPoolChangeStatus(ssEnded);
    Deliver();
    EXPECT_TRUE(mainWindow.Received.empty());
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Unexpected case"), QStringLiteral("eScanSStatus=WaitingRun"))), 1);

    // Clearing the record of enabled buttons shows that the unexpected status below touches no
    // button.
    Page->Enabled.clear();
    // ssEnding is stored as given, but it is not a status the scan sets this way, so it is only
    // logged.
    scan->SetScanStatus(ssEnding);
    EXPECT_EQ(scan->ScanStatus, ssEnding);
    EXPECT_TRUE(Page->Enabled.empty());
    EXPECT_EQ(log.count(LogRecord(QStringLiteral("Unexpected case"), QStringLiteral("eScanSStatus=6"))), 1);
}

// Closing a scan: at once when it has ended and its grid is idle, refused
// while a job runs, after a confirmed stop while it searches.
TEST_F(ScanStatusTest, RequestClose)
{
    struct Case {
        const char* Name;
        bool Ended;
        bool JobRunning;
        int32_t Answer;
        QStringList Dialogs;
        int32_t Closes;
        bool CloseAfterStop;
    };
    const QString warning = QStringLiteral("0 A task is already in progress.\r\n\r\n"
                                           "Please wait for it to complete before continuing.");
    const QString confirmation = QStringLiteral("3 Do you really want to stop searching?");
    // Answer 7 stands for any answer other than kModalResultYes. A running job shows only the
    // warning, whatever the scan's state.
    const Case cases[] = {
        {"ended, grid idle", true, false, kModalResultYes, {}, 1, false},
        {"ended, job running", true, true, kModalResultYes, {warning}, 0, false},
        {"searching, job running", false, true, kModalResultYes, {warning}, 0, false},
        {"searching, answered no", false, false, 7, {confirmation}, 0, false},
        {"searching, answered yes", false, false, kModalResultYes, {confirmation}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        mainWindow.Received.clear();
        look.Dialogs.clear();
        look.Answer = c.Answer;
        // Two items make pool 0 start, so the scan is searching until pool 0 finishes.
        makers.Scripts[0].Items = 2;
        auto scan = MakeScan(IdenticalCriteria());
        BuildPage(*scan);
        scan->Start(false);
        Deliver();
        if (c.Ended) {
            Pool(*scan, 0).Finish();
            Deliver();
        }
        Grid->JobRunning = c.JobRunning;
        scan->RequestClose();
        EXPECT_EQ(look.Dialogs, c.Dialogs);
        EXPECT_EQ(scan->bCloseAfterStop, c.CloseAfterStop);
        // A confirmed stop only marks the close and aborts. The close is asked for once the
        // aborting pool finishes and its end is delivered.
        if (c.CloseAfterStop) {
            // Closed as soon as the stop is complete.
            EXPECT_EQ(scan->ScanStatus, ssAborting);
            Pool(*scan, 0).Finish();
        }
        Deliver();
        EXPECT_EQ(mainWindow.CountOf(WM_ScanClose), c.Closes);
    }
}

TEST_F(ScanStatusTest, MessageWindowShowsPauseProgressAndHandsOverResults)
{
    auto scan = MakeScan(IdenticalCriteria());
    BuildPage(*scan);
    Page->PauseProgressVisible = false;
    // Progress of 1 out of 4 shows the pause progress bar; reaching 4 out of 4 hides it again.
    scan->PostToDispatcher(WM_SCAN_PROGRESS, 4, 1);
    Deliver();
    EXPECT_TRUE(Page->PauseProgressVisible);
    EXPECT_EQ(Page->PauseProgressMax, 4);
    EXPECT_EQ(Page->PauseProgressPosition, 1);
    scan->PostToDispatcher(WM_SCAN_PROGRESS, 4, 4);
    Deliver();
    EXPECT_FALSE(Page->PauseProgressVisible);

    // A batch for kind 2 holding no groups reaches the grid as one "grid.batch" line.
    auto batch = std::make_unique<TGroupsUpdate>();
    batch->Init(2);
    ASSERT_TRUE(PostGroupsUpdate(scan->Dispatcher(), std::move(batch)));
    // A null batch is posted without error but reaches no grid. Both posts refresh the counters,
    // hence the rise of 2.
    ASSERT_TRUE(PostGroupsUpdate(scan->Dispatcher(), nullptr));
    const int32_t refreshes = Page->CounterRefreshes;
    Deliver();
    EXPECT_EQ(journal.With(QStringLiteral("grid.batch")), QStringList({QStringLiteral("grid.batch kind=2 groups=0")}));
    EXPECT_EQ(Page->CounterRefreshes, refreshes + 2);
}

// WM_SCAN_TOGGLE presses the folders button of an identical-files search,
// which runs pool 0 again for the duplicate folders; a media search ignores it.
TEST_F(ScanStatusTest, ToggleRunsTheDuplicateFoldersSearchOnce)
{
    for (const bool identical : {true, false}) {
        SCOPED_TRACE(identical ? "identical" : "media");
        journal.Clear();
        // Pools 0 and 1 have items: the identical search runs pool 0, and the media search with
        // only its first kind runs pool 1.
        makers.Scripts = {PoolScript{2}, PoolScript{2}, PoolScript{0}, PoolScript{0}};
        auto scan = MakeScan(identical ? IdenticalCriteria() : MediaCriteria(true, false, false));
        BuildPage(*scan);
        scan->Start(false);
        FinishEachPoolInTurn(*scan);
        ASSERT_EQ(scan->ScanStatus, ssEnded);
        ASSERT_TRUE(Page->IsButtonEnabled(eScanButton::Folders));
        journal.Clear();
        // The clock is set so that FoldersStartTick can be checked against the moment of the
        // toggle.
        now = 90000;
        scan->PostToDispatcher(WM_SCAN_TOGGLE, 0, 0);
        Deliver();
        if (!identical) {
            EXPECT_EQ(scan->ScanStatus, ssEnded);
            EXPECT_TRUE(journal.Lines().isEmpty());
            continue;
        }
        EXPECT_EQ(scan->ScanStatus, ssRun);
        EXPECT_TRUE(scan->Search4DuplicateFolders);
        EXPECT_EQ(scan->FoldersStartTick, 90000u);
        EXPECT_TRUE(Page->IsButtonDown(eScanButton::Folders));
        EXPECT_EQ(journal.Lines(), QStringList({QStringLiteral("main.running"), QStringLiteral("tab.run"),
                                                QStringLiteral("grid.showhide 0 0 1"),
                                                QStringLiteral("pool0.start")}));
        // The search delivers its groups and ends; the button then only shows
        // or hides the folder groups.
        static_cast<FakeFinder&>(*scan->FoldersFinder).Done = true;
        Pool(*scan, 0).Finish();
        Deliver();
        EXPECT_EQ(scan->ScanStatus, ssEnded);
        Page->SetButtonDown(eScanButton::Folders, false);
        // With the search done, raising the button hides the folder groups, which brings pool 0 to
        // 2 hidden groups, and starts nothing.
        scan->OnFoldersButtonClick();
        EXPECT_EQ(scan->Pools[0]->HiddenGroups, 2u);
        EXPECT_EQ(journal.With(QStringLiteral("grid.showhide")).last(), QStringLiteral("grid.showhide 0 1 1"));
        // The journal was cleared after the first run, so the one start counted is the folders
        // rerun.
        EXPECT_EQ(Starts().size(), 1);
    }
}

TEST_F(ScanStatusTest, KindAndFilesButtonsHideGroups)
{
    auto scan = MakeScan(IdenticalCriteria());
    BuildPage(*scan);
    // Raising the files button adds one hidden group, 2 to 3, and pressing it again removes it,
    // back to 2.
    scan->Pools[0]->HiddenGroups = 2;
    Page->SetButtonDown(eScanButton::Files, false);
    scan->OnFilesButtonClick();
    EXPECT_EQ(scan->Pools[0]->HiddenGroups, 3u);
    Page->SetButtonDown(eScanButton::Files, true);
    scan->OnFilesButtonClick();
    EXPECT_EQ(scan->Pools[0]->HiddenGroups, 2u);

    // The videos button does the same for pool 2: 0 to 1 and back to 0, each click writing one
    // show/hide line.
    Page->SetButtonDown(eScanButton::Videos, false);
    scan->OnKindButtonClick(2);
    EXPECT_EQ(scan->Pools[2]->HiddenGroups, 1u);
    Page->SetButtonDown(eScanButton::Videos, true);
    scan->OnKindButtonClick(2);
    EXPECT_EQ(scan->Pools[2]->HiddenGroups, 0u);
    EXPECT_EQ(journal.With(QStringLiteral("grid.showhide")),
              QStringList({QStringLiteral("grid.showhide 0 1 0"), QStringLiteral("grid.showhide 0 0 0"),
                           QStringLiteral("grid.showhide 2 1 0"), QStringLiteral("grid.showhide 2 0 0")}));
}

TEST_F(ScanStatusTest, SidePanelAndZoom)
{
    auto scan = MakeScan(IdenticalCriteria());
    BuildPage(*scan);
    // Each toggle switches between the narrow width of 10 with the "Enlarge" caption and the width
    // of 250 with the "Reduce" caption.
    scan->TogglePanel();
    EXPECT_EQ(Page->SideWidth, 10);
    EXPECT_EQ(Page->PanelSizeCaption, QStringLiteral("Enlarge the panel"));
    scan->TogglePanel();
    EXPECT_EQ(Page->SideWidth, 250);
    EXPECT_EQ(Page->PanelSizeCaption, QStringLiteral("Reduce the panel"));

    // Zoom 3 gives cells of size 7 and zoom 0 gives cells of size 2.
    scan->ChangeZoom(3);
    EXPECT_EQ(Page->CellSize, 7);
    scan->ChangeZoom(0);
    EXPECT_EQ(Page->CellSize, 2);
}
