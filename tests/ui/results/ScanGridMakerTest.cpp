/*
 * Builds an identical-files scan with its page, through a fixture whose context carries a
 * TScanGridResultsMaker, then hands the scan groups of made-up items in TGroupsUpdate batches and
 * checks what the grid, its model, the page's counters, status panels, popup and file jobs do.
 * Items and groups live in the fixture's stores, and each test's scan is a local that is destroyed
 * first, so every pointer the scan holds stays valid while it exists. File jobs end through the
 * main thread's event loop, so those tests pump events until IsJobRunning turns false. Every hook
 * or service a test replaces is put back before the test ends.
 */
#include "ui/scantab/ScanTabTestSupport.h"

#include "engine/ScanEnd.h"
#include "engine/ScanEndAutomation.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "platform/FileFacts.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridCellLayout.h"
#include "ui/results/ScanGridCommandSite.h"
#include "ui/results/ScanGridDesktop.h"
#include "ui/results/ScanGridDistribution.h"
#include "ui/results/ScanGridMaker.h"
#include "ui/results/ScanGridSelectItems.h"
#include "ui/scantab/ScanStatsChart.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QSlider>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

class ScanGridMakerTest : public scantabtest::ScanTabFixture {
protected:
    void SetUp() override
    {
        ScanTabFixture::SetUp();
        // Set after the base setup and before any tab is made, because MakeIdenticalScan passes
        // this context to CreateTab.
        context.GridMaker = &maker;
    }

    TScanItem* Item(uint64_t size)
    {
        // Each item is named "f" plus the store's size, so names never repeat: f0, f1, f2 and so
        // on, all in folder /d. SelectInFolder and the CSV row in later tests depend on both.
        itemStore.push_back(Make(QStringLiteral("/d"), QStringLiteral("f%1").arg(itemStore.size()), size));
        return itemStore.back().get();
    }

    std::unique_ptr<TScan> MakeIdenticalScan()
    {
        TScanCriteria criteria;
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = true;
        criteria.Update();
        auto scan = MakePagedScan(criteria);
        CreateTab(*scan, context);
        return scan;
    }

    // The first test asserts that this cast is not null; every other use dereferences it directly.
    static TScanDrawGrid& DrawGrid(TScan& scan) { return *qobject_cast<TScanDrawGrid*>(PageOf(scan).dgScan); }

    // Hands the scan a batch of new groups of the given file counts.
    std::vector<TGroupItems*> Hand(TScan& scan, std::initializer_list<int> counts, int32_t type = kGroupFound)
    {
        auto batch = std::make_unique<TGroupsUpdate>();
        batch->Init(0);
        std::vector<TGroupItems*> made;
        for (int count : counts) {
            // Each group starts from two items and the loop adds count-2 more. With counts {2, 3}
            // that makes 2 groups and 5 files of 1024 bytes each, with the first of each group as
            // master, so the masters' volume is 2048.
            groupStore.push_back(std::make_unique<TGroupItems>(nullptr, Item(1024), Item(1024), type));
            for (int i = 2; i < count; ++i)
                groupStore.back()->AddItem(Item(1024));
            batch->AddNewGroup(groupStore.back().get());
            made.push_back(groupStore.back().get());
        }
        // The batch itself moves to the scan, while the groups it names stay owned by groupStore.
        scan.AddResultGroups(std::move(batch));
        return made;
    }

    // Two files of the same bytes made in `folder` and handed to the scan as
    // one group, each with what a walk records of it; the second one rests
    // under the mouse.
    std::vector<TScanItem*> HandPairUnderTheMouse(TScan& scan, const QString& folder, const char* first,
                                                  const char* second)
    {
        std::vector<TScanItem*> files;
        for (const char* name : {first, second}) {
            QFile file(folder + u'/' + QString::fromLatin1(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // Both files get the same 4 bytes, which matches the size of 4 given to Make below.
            file.write("same");
            file.close();
            itemStore.push_back(Make(folder, QString::fromLatin1(name), 4));
            files.push_back(itemStore.back().get());
        }
        groupStore.push_back(std::make_unique<TGroupItems>(nullptr, files[0], files[1], kGroupFound));
        auto batch = std::make_unique<TGroupsUpdate>();
        batch->Init(0);
        batch->AddNewGroup(groupStore.back().get());
        scan.AddResultGroups(std::move(batch));

        TScanDrawGrid& grid = DrawGrid(scan);
        // The helper's own comment makes column 2 of row 1 the cell of the second file. The click
        // followed by a buttonless move leaves the mouse resting on that cell.
        const QPoint cell = grid.CellRect(2, 1).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
        // The global position is mapped from the viewport, so the move looks like a real pointer
        // resting on the cell.
        QMouseEvent rest(QEvent::MouseMove, QPointF(cell), grid.viewport()->mapToGlobal(QPointF(cell)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.viewport(), &rest);
        return files;
    }

    // CreateTab reaches this maker through the context pointer set in SetUp.
    TScanGridResultsMaker maker;
    std::vector<std::unique_ptr<TScanItem>> itemStore;
    std::vector<std::unique_ptr<TGroupItems>> groupStore;
};

TEST_F(ScanGridMakerTest, PageShowsTheResultsGridAndItsCounters)
{
    auto scan = MakeIdenticalScan();
    ASSERT_NE(qobject_cast<TScanDrawGrid*>(PageOf(*scan).dgScan), nullptr);
    Hand(*scan, {2, 3});
    EXPECT_EQ(scan->Grid->GroupsAdded(), 2u);
    EXPECT_EQ(scan->Grid->FilesInGroups(), 5u);
    EXPECT_EQ(scan->Grid->VolumeOfMasters(), 2048u);
    EXPECT_EQ(PageOf(*scan).lNumGroupsFilesValue->text(), QStringLiteral("2"));
    // The row count is one more than the number of groups, as FolderGroupsGoToTheTop also shows (3
    // groups, 4 rows). There are 4 columns while the largest group holds 3 files.
    EXPECT_EQ(DrawGrid(*scan).Model().RowCount(), 3);
    EXPECT_EQ(DrawGrid(*scan).Model().ColCount(), 4);

    // The grid goes with the scan, its workers first.
    scan.reset();
}

TEST_F(ScanGridMakerTest, EndOfScanCountsAndSelectsThroughTheGrid)
{
    auto scan = MakeIdenticalScan();
    ASSERT_NE(scan->Results, nullptr);
    Hand(*scan, {2, 3});
    TScanResultsGrid& results = *scan->Results;
    EXPECT_EQ(results.GroupCounter(), 2);
    EXPECT_EQ(results.ShownGroupCount(), 2);
    EXPECT_EQ(results.ShownFileCount(), 5);
    // All 5 shown files count toward the volume, 5 × 1024 bytes, whereas VolumeOfMasters counts
    // only the 2 masters.
    EXPECT_EQ(results.ShownVolume(), 5u * 1024);

    // Each step runs one command on the same selection in turn, so each expected count follows
    // from the one before it. SelectAll gives 5, UnselectAll gives 0, all but the masters gives
    // 5-2=3, and inverting that leaves the 2 masters.
    const struct {
        void (TScanResultsGrid::*command)();
        int32_t selected;
        bool wholeGroup;
    } steps[] = {
        {&TScanResultsGrid::SelectAll, 5, true},
        {&TScanResultsGrid::UnselectAll, 0, false},
        {&TScanResultsGrid::SelectAllExceptMaster, 3, false},
        {&TScanResultsGrid::InvertSelection, 2, false},
    };
    for (const auto& step : steps) {
        (results.*step.command)();
        EXPECT_EQ(DrawGrid(*scan).Model().SelectedCount(), step.selected);
        EXPECT_EQ(results.IsWholeGroupSelected(), step.wholeGroup);
        // The selection panel is compared with the text made from the count and that count × 1024
        // bytes, since every file weighs 1024.
        EXPECT_EQ(PageOf(*scan).StatusPanels[0]->text(), StatusBarSelectionText(step.selected, step.selected * 1024));
    }
    // Every item lives in /d, so selecting that folder takes the selection from the 2 masters back
    // up to all 5 files.
    results.SelectInFolder(QStringLiteral("/d"), false);
    EXPECT_EQ(DrawGrid(*scan).Model().SelectedCount(), 5);
}

TEST_F(ScanGridMakerTest, TheDuplicateTypesChartCountsTheGroupsTheGridShows)
{
    auto scan = MakeIdenticalScan();
    Hand(*scan, {2, 3});
    TScanPage& page = PageOf(*scan);
    page.pcStats->setCurrentWidget(page.tsStatsHisto2);
    ASSERT_NE(page.StatsChart2, nullptr);
    // Five files without an extension, by volume.
    EXPECT_EQ(page.StatsChart2->GetText(), QStringLiteral("\t5120"));

    // The unique files of the ended scan are counted again.
    scan->ScanStatus = ssEnded;
    // The counter must grow by exactly one, so showing unique files on an ended scan triggers a
    // single recomputation, not zero or two.
    const int32_t before = page.StatsChart2->Computations();
    ASSERT_TRUE(DrawGrid(*scan).ShowUniqueFiles(true));
    EXPECT_EQ(page.StatsChart2->Computations(), before + 1);
}

// The scan's grid carries the popup and the keys: the menu is the page's
// grid popup, and the keys change the scan's own order.
TEST_F(ScanGridMakerTest, ThePopupAndTheKeysReachTheScansGrid)
{
    auto scan = MakeIdenticalScan();
    Hand(*scan, {2, 3});
    TScanDrawGrid& grid = DrawGrid(*scan);
    auto* popup = grid.findChild<QMenu*>(QStringLiteral("pmScanGrid"));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->findChild<QAction*>(QStringLiteral("miDupBySize")), nullptr);
    EXPECT_TRUE(PageOf(*scan).PagePopupMenus.contains(popup));

    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.Model().SelectedCount(), 5);
    QTest::keyClick(&grid, Qt::Key_S, Qt::ControlModifier);
    // -4 is the same order that OrderByFileSize(false) yields in
    // CommandLineOrdersAndExportsThroughTheGrid, where the 30-byte file comes first.
    EXPECT_EQ(scan->ItemOrder.load(), -4);
    // A new scan orders its groups by media type, descending.
    EXPECT_EQ(grid.Model().GroupsOrder(), -5);
}

TEST_F(ScanGridMakerTest, AFileJobRunsOnItsThreadAndEndsOnTheMainThread)
{
    auto scan = MakeIdenticalScan();
    QTemporaryDir dir;
    auto batch = std::make_unique<TGroupsUpdate>();
    batch->Init(0);
    for (int g = 0; g < 2; ++g) {
        std::vector<TScanItem*> files;
        for (int n = 0; n < 2; ++n) {
            const QString name = QStringLiteral("g%1f%2").arg(g).arg(n);
            QFile file(dir.path() + u'/' + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("same");
            file.close();
            itemStore.push_back(Make(dir.path(), name, 4));
            // The file's real last-write time is stored on the item, so the deletion finds the
            // file unchanged since the search. AfterAMove's sibling test shows a changed file
            // being refused.
            platform::FileFacts facts;
            // readFileFacts returns 0 on success.
            ASSERT_EQ(platform::readFileFacts(file.fileName(), facts), 0u);
            itemStore.back()->LastWrite = facts.lastWriteTime;
            files.push_back(itemStore.back().get());
        }
        groupStore.push_back(std::make_unique<TGroupItems>(nullptr, files[0], files[1], kGroupFound));
        batch->AddNewGroup(groupStore.back().get());
    }
    scan->AddResultGroups(std::move(batch));
    int32_t questions = 0;
    SetMsgDlgExecHook([&questions](TfMsgDlg&) {
        ++questions;
        return kModalResultYes;
    });
    // Selects the second file of each group, so one file per group is deleted and each master
    // stays.
    scan->Results->SelectAllExceptMaster();
    scan->Results->DeleteSelectedItems(false, true);
    // The job's end comes through the main thread's event loop.
    for (int i = 0; i < 10000 && scan->Grid->IsJobRunning(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    SetMsgDlgExecHook(nullptr);

    EXPECT_FALSE(scan->Grid->IsJobRunning());
    EXPECT_EQ(questions, 1); // the confirmation; a deletion without fault reports nothing
    for (const auto& group : groupStore) {
        // The masters keep state 0, and the selected files are marked deleted and are gone from
        // disk.
        EXPECT_EQ(group->Items()[0]->GroupState->State, 0);
        EXPECT_EQ(group->Items()[1]->GroupState->State, kItemDeleted);
        EXPECT_FALSE(QFile::exists(*group->Items()[1]->Folder + u'/' + *group->Items()[1]->Name));
    }
    EXPECT_TRUE(PageOf(*scan).pJobRunning->isHidden());
}

// A file job works on the grid's items: a site that goes while one runs
// cancels it and waits for its thread to end, so that nothing of the job
// still runs once the grid is gone.
TEST_F(ScanGridMakerTest, AJobStillRunningIsCancelledAndEndedWhenItsSiteGoes)
{
    auto scan = MakeIdenticalScan();
    // Held through a shared_ptr that the thread's lambda copies, so the state outlives whichever
    // side finishes last.
    struct JobState {
        std::atomic<bool> Cancelled{false};
        std::atomic<bool> Ended{false};
    };
    auto state = std::make_shared<JobState>();
    {
        TScanGridCommandSite site(*scan, DrawGrid(*scan));
        // The flag belongs to the site. The thread reads it through this pointer, so it must stay
        // valid until the thread ends, and the site's destruction has to wait for that.
        const std::atomic<bool>* cancel = site.CancelFlag();
        // The second callable, run at the job's end, does nothing here.
        site.StartThread(
            [state, cancel] {
                // As the real jobs do: the cancel flag is looked at between
                // steps; the bound only keeps a faulty run from hanging.
                const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!cancel->load() && std::chrono::steady_clock::now() < bound)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                state->Cancelled = cancel->load();
                state->Ended = true;
            },
            [] {});
    }
    // The site was destroyed at the closing brace. Ended shows that the destructor waited for the
    // thread, and Cancelled shows that the flag was set rather than the 30-second bound running
    // out.
    EXPECT_TRUE(state->Ended);
    EXPECT_TRUE(state->Cancelled);
}

// The status bar names the file under the resting mouse: what a command or a
// job did to that file shows at once, not when the mouse moves on.
TEST_F(ScanGridMakerTest, TheStatusBarFollowsWhatACommandDidToTheFileUnderTheMouse)
{
    auto scan = MakeIdenticalScan();
    QTemporaryDir dir;
    const std::vector<TScanItem*> files = HandPairUnderTheMouse(*scan, dir.path(), "kept", "hovered");
    TScanDrawGrid& grid = DrawGrid(*scan);
    // Panel 1 names the file under the mouse; panel 0, used elsewhere, shows the selection.
    const QLabel& panel = *PageOf(*scan).StatusPanels[1];
    EXPECT_EQ(panel.text(), dir.filePath(QStringLiteral("hovered")));
    // Each dialog below takes the mouse from the grid while it is open.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&grid, &leave);

    // Renamed through the popup, as the renaming dialog does.
    TGridDesktopServices& services = GridDesktopServices();
    // Maps RenameFile's result of 0 to 1 and anything else to 2.
    services.RenameItem = [](TScan&, TScanItem& item) {
        return item.RenameFile(QStringLiteral("renamed")) == 0 ? 1 : 2;
    };
    // A do-nothing stub for renaming many files; this test only uses single renames.
    services.RenameItems = [](TScan&, const std::vector<TGroupItems*>&, const std::function<void()>&) {};
    auto* popup = grid.findChild<QMenu*>(QStringLiteral("pmScanGrid"));
    ASSERT_NE(popup, nullptr);
    popup->findChild<QAction*>(QStringLiteral("miRenameItem"))->trigger();
    // Restores the default services so that the stubs do not reach later tests.
    services = TGridDesktopServices();
    EXPECT_EQ(panel.text(), dir.filePath(QStringLiteral("renamed")));

    // A deletion refused because the file changed since the search: the
    // reason joins the name.
    QFile changed(dir.filePath(QStringLiteral("renamed")));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write("other bytes");
    changed.close();
    SetMsgDlgExecHook([](TfMsgDlg&) { return kModalResultYes; });
    scan->Results->SelectAllExceptMaster();
    scan->Results->DeleteSelectedItems(false, true);
    for (int i = 0; i < 10000 && scan->Grid->IsJobRunning(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    SetMsgDlgExecHook(nullptr);
    ASSERT_EQ(files[1]->GroupState->State, kItemInFault);
    // The expected text is the file's path, then two spaces, then "Err=". The stream prints the
    // actual text if the check fails.
    EXPECT_TRUE(panel.text().startsWith(dir.filePath(QStringLiteral("renamed")) + QStringLiteral("  Err=")))
        << panel.text().toStdString();
}

// After a move, the bar says the file under the mouse is gone from where it
// names it, and the selection it was part of is no more.
TEST_F(ScanGridMakerTest, AfterAMoveTheStatusBarSaysSoAndDropsTheSelection)
{
    auto scan = MakeIdenticalScan();
    QTemporaryDir dir;
    const std::vector<TScanItem*> files = HandPairUnderTheMouse(*scan, dir.path(), "kept", "moving");
    TScanDrawGrid& grid = DrawGrid(*scan);
    scan->Results->SelectAllExceptMaster();
    const QLabel& selection = *PageOf(*scan).StatusPanels[0];
    const QLabel& file = *PageOf(*scan).StatusPanels[1];
    EXPECT_FALSE(selection.text().isEmpty());
    EXPECT_EQ(file.text(), dir.filePath(QStringLiteral("moving")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&grid, &leave);

    // The target folder must exist before the move, because the stub below only names it.
    const QString away = dir.filePath(QStringLiteral("away"));
    ASSERT_TRUE(QDir().mkpath(away));
    // Moved through the popup to a folder of the group's own, as the
    // distribution dialog answers.
    SetDistributionMaker([&away](const TDistributionRequest&, QStringList& names, QString& folder) {
        names = QStringList{QStringLiteral("one")};
        folder = away;
        return true;
    });
    SetMsgDlgExecHook([](TfMsgDlg&) { return kModalResultYes; });
    auto* popup = grid.findChild<QMenu*>(QStringLiteral("pmScanGrid"));
    ASSERT_NE(popup, nullptr);
    popup->findChild<QAction*>(QStringLiteral("miMoveToSeparateFolders"))->trigger();
    for (int i = 0; i < 10000 && scan->Grid->IsJobRunning(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    SetMsgDlgExecHook(nullptr);
    // Both hooks are cleared so that the answers do not reach later tests.
    SetDistributionMaker(nullptr);
    ASSERT_EQ(files[1]->GroupState->State, kItemMoved);
    ASSERT_TRUE(QFile::exists(away + QStringLiteral("/one/moving")));
    // After the move the selection panel is empty, not merely changed.
    EXPECT_EQ(selection.text(), QString());
    EXPECT_EQ(file.text(), dir.filePath(QStringLiteral("moving")) + QStringLiteral("  (Duplicate moved)"));
}

TEST_F(ScanGridMakerTest, GridTakesTheStepOfThePagesTrackBar)
{
    // A new page takes its step from this reference slider, so it must be set before the scan is
    // made.
    refsRoot->findChild<QSlider*>(QStringLiteral("tbCellsSizeRef"))->setValue(4);
    auto scan = MakeIdenticalScan();
    EXPECT_EQ(PageOf(*scan).tbCellsSize->value(), 4);
    EXPECT_EQ(DrawGrid(*scan).Model().CellsSizeIndex(), 4);
    PageOf(*scan).tbCellsSize->setValue(1);
    EXPECT_EQ(DrawGrid(*scan).Model().CellsSizeIndex(), 1);
    // Traced here, ChangeZoom(0) moves the index from 1 to 2.
    scan->ChangeZoom(0);
    EXPECT_EQ(DrawGrid(*scan).Model().CellsSizeIndex(), 2);
}

TEST_F(ScanGridMakerTest, FolderGroupsGoToTheTop)
{
    auto scan = MakeIdenticalScan();
    const std::vector<TGroupItems*> files = Hand(*scan, {2});
    // These two folder groups are handed after the file group, yet they come first in the model in
    // reverse order: folders[1], then folders[0], then the file group.
    const std::vector<TGroupItems*> folders = Hand(*scan, {2, 2}, kGroupFolders);
    const TScanGridModel& model = DrawGrid(*scan).Model();
    ASSERT_EQ(model.Groups().size(), 3u);
    EXPECT_EQ(model.Groups()[0], folders[1]);
    EXPECT_EQ(model.Groups()[1], folders[0]);
    EXPECT_EQ(model.Groups()[2], files[0]);
    EXPECT_EQ(folders[1]->GroupNo, 2);
    EXPECT_EQ(model.RowCount(), 4);
}

TEST_F(ScanGridMakerTest, ShownWaitPanelMakesTheGridBusyAndRefusesChanges)
{
    auto scan = MakeIdenticalScan();
    Hand(*scan, {2, 2});
    scan->Results->SelectAll();
    int32_t warnings = 0;
    SetMsgDlgExecHook([&warnings](TfMsgDlg&) {
        ++warnings;
        return kModalResultYes;
    });
    // Showing the wait panel alone makes the grid count as busy; no job is started.
    PageOf(*scan).pJobRunning->show();
    EXPECT_TRUE(scan->Grid->IsJobRunning());
    EXPECT_FALSE(scan->IsEnded(true));
    TScanGridModel& model = DrawGrid(*scan).Model();
    // Refused while busy: both groups and all 4 selected files stay, and the refusal shows exactly
    // one dialog.
    EXPECT_FALSE(model.HideGroupsWithSelection());
    EXPECT_EQ(model.Groups().size(), 2u);
    EXPECT_EQ(model.SelectedCount(), 4);
    EXPECT_EQ(warnings, 1);

    PageOf(*scan).pJobRunning->hide();
    EXPECT_FALSE(scan->Grid->IsJobRunning());
    // Once the panel is hidden, the same call succeeds. Every file was selected, so both groups
    // are hidden.
    EXPECT_TRUE(model.HideGroupsWithSelection());
    EXPECT_TRUE(model.Groups().empty());
    SetMsgDlgExecHook(nullptr);
}

TEST_F(ScanGridMakerTest, CellHintFollowsTheMainWindowsOption)
{
    // Made before the scan as a child of the window, under the name the grid's option is looked up
    // by. It starts unchecked.
    auto* option = new QCheckBox(window.get());
    option->setObjectName(QStringLiteral("cbShowCellHint"));
    auto scan = MakeIdenticalScan();
    Hand(*scan, {2});
    TScanDrawGrid& grid = DrawGrid(*scan);
    grid.resize(800, 600);
    const QRect block = CellTextBlock(grid.CellRect(1, 1), grid.Model().CellsSizeIndex(), 0, grid.LineHeight());
    auto moveTo = [&grid](const QPoint& point) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(grid.viewport(), &move);
    };
    moveTo(block.center());
    EXPECT_FALSE(grid.IsCellHintTimerRunning());
    option->setChecked(true);
    // The move goes to a new position one pixel to the right, so the grid receives another move
    // after the option has changed.
    moveTo(block.center() + QPoint(1, 0));
    EXPECT_TRUE(grid.IsCellHintTimerRunning());
}

TEST_F(ScanGridMakerTest, SearchingStopsWhenTheScanIsAborted)
{
    auto scan = MakeIdenticalScan();
    scan->SetScanStatus(ssRun);
    EXPECT_TRUE(DrawGrid(*scan).IsSearchingAnimationRunning());
    // The status name is spelled as the enum declares it.
    scan->SetScanStatus(ssAboarted);
    EXPECT_FALSE(DrawGrid(*scan).IsSearchingAnimationRunning());
}

// The end-of-scan automation orders and exports through the grid: no
// dialog for a command-line scan, the masters' volume following the order.
TEST_F(ScanGridMakerTest, CommandLineOrdersAndExportsThroughTheGrid)
{
    auto scan = MakeIdenticalScan();
    auto batch = std::make_unique<TGroupsUpdate>();
    batch->Init(0);
    // Made in the order 10, 30, 20 bytes and named f0, f1, f2. The first item is the master, hence
    // the masters' volume of 10.
    TScanItem* first = Item(10);
    TScanItem* second = Item(30);
    groupStore.push_back(std::make_unique<TGroupItems>(nullptr, first, second, kGroupFound));
    groupStore.back()->AddItem(Item(20));
    TGroupItems* group = groupStore.back().get();
    batch->AddNewGroup(group);
    scan->AddResultGroups(std::move(batch));
    EXPECT_EQ(scan->Grid->VolumeOfMasters(), 10u);

    TScanResultsGrid& results = *scan->Results;
    results.OrderByFileSize(false);
    EXPECT_EQ(scan->ItemOrder.load(), -4);
    EXPECT_EQ(group->Items().front()->Size, 30u);
    // After ordering, the 30-byte file is in front and the masters' volume follows it to 30.
    EXPECT_EQ(scan->Grid->VolumeOfMasters(), 30u);
    results.OrderByFilename(true);
    EXPECT_EQ(scan->ItemOrder.load(), 2);
    // Ordering by name ascending puts f0 back in front, with ItemOrder 2.
    EXPECT_EQ(*group->Items().front()->Name, QStringLiteral("f0"));

    // A non-empty profile marks a command-line scan, so the export shows no dialog. It is cleared
    // at the end of the test.
    ScanCommandLine().Profile = QStringLiteral("profile");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    results.SelectAll();
    results.ExportCSV(dir.filePath("all.csv"));
    QFile csv(dir.filePath("all.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    // Skips the file's first two bytes and reads the rest as UTF-16 code units, two bytes each.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Four line breaks are expected while the scan holds three selected files.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n1,/d,f0,,,,10,,\r\n")));
    // A folder that does not exist: nothing is written and nothing shown.
    results.ExportJSON(dir.filePath("no/such.json"));
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such.json")));
    ScanCommandLine().Profile.clear();
}

// The assistant as the grid sees it: each call it hears, and its end.
class RecordingSelectItemsForm : public TSelectItemsForm {
public:
    // Keeps a reference to the caller's list, which must outlive the form because the destructor
    // still writes "gone" to it.
    explicit RecordingSelectItemsForm(QStringList& calls)
        : m_calls(calls)
    {
    }
    ~RecordingSelectItemsForm() override { m_calls << QStringLiteral("gone"); }
    void UpdateNumSelected() override { m_calls << QStringLiteral("count"); }
    void HideForm() override { m_calls << QStringLiteral("hide"); }
    void ShowForm() override { m_calls << QStringLiteral("show"); }

private:
    QStringList& m_calls;
};

TEST_F(ScanGridMakerTest, TheSelectionAssistantOpensOnceFollowsThePageAndGoesWithTheGrid)
{
    // The expected sequence is one "show" at the first open, "count" after SelectAll, "hide" from
    // HideSelectItemsForm, "show" from ShowPage and "gone" when the scan goes. The second open
    // with empty strings adds nothing and makes no second form.
    QStringList calls;
    TSelectItemsRequest made;
    SetSelectItemsFormMaker([&calls, &made](const TSelectItemsRequest& request) -> TSelectItemsForm* {
        made = request;
        return new RecordingSelectItemsForm(calls);
    });
    auto scan = MakeIdenticalScan();
    Hand(*scan, {2});
    TScanGridCommandSite site(*scan, DrawGrid(*scan));
    const TScanItem* clicked = groupStore.front()->Items()[1];
    site.OpenSelectItemsForm(*clicked->Name, *clicked->Folder);
    // The request recorded below stays the first one, with the clicked file's name and folder,
    // since this call makes no new form.
    site.OpenSelectItemsForm(QString(), QString());
    EXPECT_EQ(made.Grid, &DrawGrid(*scan));
    EXPECT_EQ(made.FileName, *clicked->Name);
    EXPECT_EQ(made.Folder, QStringLiteral("/d"));
    EXPECT_FALSE(made.bSimilarMedia);

    scan->Results->SelectAll();
    scan->Grid->HideSelectItemsForm();
    scan->ShowPage();
    scan.reset();
    EXPECT_EQ(calls.join(u' '), QStringLiteral("show count hide show gone"));
    // Cleared after the scan is gone, so later tests build their own forms.
    SetSelectItemsFormMaker(nullptr);
}

} // namespace
