// A scan's tab closed by its close picture, clicked as a user clicks it, in
// each state where the scan, its grid, its page or a window of its own may
// still be at work or under the mouse; then the program closes as usual and
// keeps its settings. Run under the sanitizers, a use of freed memory or a
// leak on any of these paths fails the run.

#include "ComparisonHold.h"
#include "MainWindowSession.h"

#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanViewPage.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace endtoend {
namespace {

QMenu* OpenGridPopup(TScanDrawGrid& grid)
{
    const QPoint at = grid.viewport()->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid.viewport(), &request);
    return grid.findChild<QMenu*>(QStringLiteral("pmScanGrid"));
}

QMenu* OpenTabPopup(TScanTab& tab)
{
    const QPoint at = tab.lCaption->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tab.lCaption->mapToGlobal(at));
    QCoreApplication::sendEvent(tab.lCaption, &request);
    return tab.pmTab;
}

class ScanTabClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = session.Home() + QStringLiteral("/pictures");
        MakePictureTree(tree, 60, 84);
        session.Open(tree, QSize(1280, 720), smIdentical);
    }

    MainWindowSession session;
    QString tree;
};

// What is going on when the close picture is clicked, and whether the
// scan is still searching then (a question is asked first). A search that
// must still be searching is held by its comparison's workers from its
// start: its close cannot come after its end, however fast the machine.
struct CloseCase {
    const char* name;
    int32_t mode;
    bool toTheEnd;
    // Brings the page into the state; false when it could not.
    std::function<bool(MainWindowSession&, TScan&, ComparisonHold&)> prepare;
};

TEST_F(ScanTabClose, EachStateOfThePageClosesByItsCloseButtonAndTheProgramStillEndsWell)
{
    const CloseCase cases[] = {
        {"after the search ended", smIdentical, true, [](MainWindowSession&, TScan&, ComparisonHold&) { return true; }},
        {"while thumbnails and metadata are read", smIdentical, true,
         [](MainWindowSession& s, TScan& scan, ComparisonHold&) {
             TScanDrawGrid* grid = s.GridOf(scan);
             if (grid == nullptr || grid->Model().Groups().empty())
                 return false;
             grid->Model().SelectOnly(grid->Model().Groups().front()->Items().front(), false);
             grid->SelectionChanged(false);
             grid->viewport()->repaint();
             return true;
         }},
        {"with the selection assistant open", smIdentical, true,
         [](MainWindowSession& s, TScan& scan, ComparisonHold&) {
             TScanDrawGrid* grid = s.GridOf(scan);
             if (grid == nullptr)
                 return false;
             grid->setFocus();
             QTest::keyClick(grid, Qt::Key_S, Qt::ShiftModifier);
             return grid->SelectItemsForm() != nullptr;
         }},
        {"with the grid's popup menu open", smIdentical, true,
         [](MainWindowSession& s, TScan& scan, ComparisonHold&) {
             TScanDrawGrid* grid = s.GridOf(scan);
             QMenu* popup = grid != nullptr ? OpenGridPopup(*grid) : nullptr;
             return popup != nullptr && popup->isVisible();
         }},
        {"with the tab's popup menu open", smIdentical, true,
         [](MainWindowSession& s, TScan& scan, ComparisonHold&) {
             QMenu* popup = OpenTabPopup(*s.TabOf(scan));
             return popup->isVisible();
         }},
        {"while the search runs", smIdentical, false,
         [](MainWindowSession&, TScan& scan, ComparisonHold& hold) {
             return hold.WaitHeld() && scan.ScanStatus == ssRun;
         }},
        // The pause is asked for while a worker is held; let go, it stops at
        // its pause point, which a similar-media worker meets before each
        // file of the batch it holds.
        {"while the search is paused", smMediaSimilarContent, false,
         [](MainWindowSession&, TScan& scan, ComparisonHold& hold) {
             auto* page = dynamic_cast<TScanPage*>(scan.Page.get());
             if (page == nullptr || !hold.WaitHeld() || scan.ScanStatus != ssRun)
                 return false;
             QTest::mouseClick(page->sbPauseContinue, Qt::LeftButton);
             hold.Release();
             return RunUntil([&] { return scan.ScanStatus == ssPause || scan.ScanStatus >= ssAboarted; }, 120000) &&
                    scan.ScanStatus == ssPause;
         }},
    };
    ComparisonHold hold;
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        session.Choose(c.mode, tree);
        if (!c.toTheEnd)
            hold.Hold();
        ASSERT_TRUE(c.toTheEnd ? session.ScanToTheEnd()
                               : session.StartScan(true, [&hold](TScan& made) { hold.Install(made); }))
            << session.Shown().join(u'|').toStdString();
        TScan* scan = session.LastScan();
        EXPECT_TRUE(c.prepare(session, *scan, hold));
        session.Shown().clear();
        session.ClickClose(*scan);
        ASSERT_TRUE(session.WaitUntilClosed(scan));
        hold.Release();
        if (!c.toTheEnd)
            EXPECT_FALSE(session.Shown().isEmpty()) << "a running search closes only once the user agrees";
        Settle(100);
        EXPECT_EQ(session.OpenTabs(), 0);
        EXPECT_EQ(session.ShownScan(), nullptr);
    }
    session.TurnOverSetting();
    EXPECT_TRUE(session.CloseWindow());
    EXPECT_TRUE(session.SettingWritten());
}

// The popup's Close item, and the choice of another tab, take the same road
// as the picture; the tab shown before the closed one is shown after it.
TEST_F(ScanTabClose, ThePopupsCloseItemClosesItsOwnScanAndShowsTheOneBefore)
{
    ASSERT_TRUE(session.ScanToTheEnd());
    TScan* first = session.LastScan();
    ASSERT_TRUE(session.ScanToTheEnd());
    TScan* second = session.LastScan();
    EXPECT_EQ(session.ShownScan(), second);
    QTest::mouseClick(session.TabOf(*first)->lCaption, Qt::LeftButton);
    EXPECT_EQ(session.ShownScan(), first);
    QMenu* popup = OpenTabPopup(*session.TabOf(*second));
    ASSERT_TRUE(popup->isVisible());
    session.TabOf(*second)->miClose->trigger();
    popup->close();
    ASSERT_TRUE(session.WaitUntilClosed(second));
    EXPECT_EQ(session.ShownScan(), first);
    session.ClickClose(*first);
    ASSERT_TRUE(session.WaitUntilClosed(first));
    EXPECT_EQ(session.OpenTabs(), 0);
}

// A grid whose file task runs keeps its tab: the user is told, and the tab
// closes once the task is over.
TEST_F(ScanTabClose, AGridWithATaskRunningKeepsItsTabUntilTheTaskEnds)
{
    ASSERT_TRUE(session.ScanToTheEnd());
    TScan* scan = session.LastScan();
    TScanDrawGrid* grid = session.GridOf(*scan);
    ASSERT_NE(grid, nullptr);
    grid->Model().SetJobRunning(true);
    session.ClickClose(*scan);
    Settle(200);
    EXPECT_EQ(session.LastScan(), scan);
    EXPECT_EQ(session.Shown().size(), 1);
    // The program refuses to close over it too.
    EXPECT_FALSE(session.CloseWindow());
    grid->Model().SetJobRunning(false);
    session.ClickClose(*scan);
    ASSERT_TRUE(session.WaitUntilClosed(scan));
}

TEST_F(ScanTabClose, TheProgramClosesWithSeveralTabsOpenInEachState)
{
    ASSERT_TRUE(session.ScanToTheEnd());
    ASSERT_TRUE(session.ScanToTheEnd());
    TScanDrawGrid* assisted = session.GridOf(*session.LastScan());
    assisted->setFocus();
    QTest::keyClick(assisted, Qt::Key_S, Qt::ShiftModifier);
    ASSERT_NE(assisted->SelectItemsForm(), nullptr);
    ASSERT_TRUE(session.ScanToTheEnd());
    TScanDrawGrid* grid = session.GridOf(*session.LastScan());
    grid->Model().SelectOnly(grid->Model().Groups().front()->Items().front(), false);
    grid->SelectionChanged(false);
    ASSERT_TRUE(OpenGridPopup(*grid)->isVisible());
    EXPECT_EQ(session.OpenTabs(), 3);
    session.TurnOverSetting();
    session.Shown().clear();
    EXPECT_TRUE(session.CloseWindow()) << session.Shown().join(u'|').toStdString();
    EXPECT_TRUE(session.SettingWritten());
}

} // namespace
} // namespace endtoend
