/*
 * Checks a scan's tab button: its caption and size, the progress strip, hover and press pictures,
 * clicks and closing, the popup items, the caption's top and the wrapping of buttons into rows.
 * SetUp swaps the theme's tab font and fills both picture lists with three plain colours.
 * BackgroundIndex and CloseIndex then name exactly the picture in use. TearDown puts the saved
 * theme back, so later tests see the original values. Scans come from MakePagedScan or AddScan
 * with an id that shows in the caption, and CreateTab must run before TabOf or PageOf is read.
 */
#include "ScanTabTestSupport.h"

#include "ui/look/ThemeValues.h"
#include "ui/scantab/Scan2TabRules.h"

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace scantabtest;

namespace {

class Scan2TabTest : public ScanTabFixture {
protected:
    void SetUp() override
    {
        ScanTabFixture::SetUp();
        // The copy is taken before anything below changes the global theme, so TearDown can assign
        // it back whole.
        saved = ThemeValues();
        // Three backgrounds and three close icons, told apart by colour.
        TThemeValues& theme = ThemeValues();
        // The caption's width, and through it the button's width, follows this font.
        theme.TabFont = ParseFontSpec(QStringLiteral("(DejaVu Sans, 10, 0x01, 0xFFFFFFFF)"));
        // Both lists are emptied so that indices 0, 1 and 2 are exactly the gray, blue and cyan
        // pictures added below.
        theme.ilTab.Clear();
        theme.ilTabClose.Clear();
        for (const QColor colour : {QColor(Qt::gray), QColor(Qt::blue), QColor(Qt::cyan)}) {
            // Each picture takes the list's own size, so Add accepts it.
            QImage image(theme.ilTab.Width(), theme.ilTab.Height(), QImage::Format_ARGB32);
            image.fill(colour);
            theme.ilTab.Add(image);
            QImage close(theme.ilTabClose.Width(), theme.ilTabClose.Height(), QImage::Format_ARGB32);
            close.fill(colour);
            theme.ilTabClose.Add(close);
        }
    }
    void TearDown() override
    {
        ThemeValues() = saved;
        ScanTabFixture::TearDown();
    }

    TThemeValues saved;
};

TEST_F(Scan2TabTest, CaptionAndStripFollowTheProgress)
{
    // The id 12 given here is what the caption shows in brackets.
    auto scan = MakePagedScan(scantest::IdenticalCriteria(), 12);
    CreateTab(*scan, context);
    TScanTab& tab = TabOf(*scan);
    EXPECT_EQ(tab.GetCaption(), QStringLiteral("Result [12]"));
    EXPECT_EQ(tab.lCaption->text(), QStringLiteral("Result [12]"));
    EXPECT_EQ(tab.Height(), 24);
    // The close picture sits 10 pixels right of the caption, and the button ends 2 pixels after
    // it. The strip spans the whole button and starts empty.
    EXPECT_EQ(tab.imClose->x(), tab.lCaption->x() + tab.lCaption->width() + 10);
    EXPECT_EQ(tab.Width(), tab.imClose->x() + tab.imClose->width() + 2);
    EXPECT_EQ(tab.pStrip->width(), tab.Width());
    EXPECT_EQ(tab.sStrip->width(), 0);

    tab.SetProgress(100);
    EXPECT_EQ(tab.sStrip->width(), tab.pStrip->width());
    tab.SetProgress(37);
    // The fill is the strip width × percent / 100 in integer division.
    EXPECT_EQ(tab.sStrip->width(), tab.pStrip->width() * 37 / 100);

    // A longer caption widens the button; the fill follows the stored
    // percentage.
    const int32_t before = tab.Width();
    QFont larger = tab.lCaption->font();
    larger.setPointSize(30);
    tab.lCaption->setFont(larger);
    // RefreshCaption lays the button out again for the new font. The fill is recomputed from the
    // stored 37, not reset.
    tab.RefreshCaption();
    EXPECT_GT(tab.Width(), before);
    EXPECT_EQ(tab.sStrip->width(), tab.pStrip->width() * 37 / 100);
}

TEST_F(Scan2TabTest, MouseOverTheButtonAndItsClosePicture)
{
    TScan* shown = AddScan(scantest::IdenticalCriteria(), 1);
    CreateTab(*shown, context);
    TScanTab& tab = TabOf(*shown);
    // The active scan's button uses background 1. Hovering over the button gives 2, and the close
    // picture goes 0 → 1 on hover, 2 on press and 0 on leave.
    List().Activate(shown);
    EXPECT_TRUE(tab.bActive);
    EXPECT_EQ(tab.BackgroundIndex(), 1);

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tab.imClose, &enter);
    EXPECT_EQ(tab.CloseIndex(), 1);
    EXPECT_EQ(tab.BackgroundIndex(), 2);
    QTest::mousePress(tab.imClose, Qt::LeftButton);
    EXPECT_EQ(tab.CloseIndex(), 2);
    QCoreApplication::sendEvent(tab.imClose, &leave);
    // The shown scan's button goes back to the selected background.
    EXPECT_EQ(tab.CloseIndex(), 0);
    EXPECT_EQ(tab.BackgroundIndex(), 1);

    QCoreApplication::sendEvent(tab.lCaption, &enter);
    EXPECT_EQ(tab.BackgroundIndex(), 2);
    // Once inactive, the button falls back to background 0 even while hovered.
    tab.SetInactive();
    EXPECT_EQ(tab.BackgroundIndex(), 0);
}

TEST_F(Scan2TabTest, ClickShowsTheScanAndCloseAsksToClose)
{
    TScan* first = AddScan(scantest::IdenticalCriteria(), 1);
    TScan* second = AddScan(scantest::IdenticalCriteria(), 2);
    CreateTab(*first, context);
    CreateTab(*second, context);
    List().Activate(first);
    // A click on another scan's caption shows that scan's page, hides the other one and moves
    // bActive with it.
    QTest::mouseClick(TabOf(*second).lCaption, Qt::LeftButton);
    EXPECT_TRUE(PageOf(*second).IsVisible());
    EXPECT_FALSE(PageOf(*first).IsVisible());
    EXPECT_TRUE(TabOf(*second).bActive);
    EXPECT_FALSE(TabOf(*first).bActive);

    // A scan still waiting asks before it is stopped; the answer is no.
    look.Answer = 7;
    QTest::mouseClick(TabOf(*first).imClose, Qt::LeftButton);
    EXPECT_EQ(look.Dialogs.size(), 1);
}

// Qt tells a widget freed under the mouse that the mouse left it, while it
// is half freed: neither the button's close picture nor the page's labels
// may answer with a new picture then.
TEST_F(Scan2TabTest, AScanClosedWithTheMouseOverItsButtonOrPageIsFreedQuietly)
{
    // The window must be shown and exposed for the mouse moves to set underMouse.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // One run per widget: the close picture, the caption and a label on the page. Each run makes,
    // activates and removes its own scan.
    for (const char* under : {"imClose", "lCaption", "imNumFiles2Scan"}) {
        SCOPED_TRACE(under);
        TScan* scan = AddScan(scantest::IdenticalCriteria(), 1);
        CreateTab(*scan, context);
        List().Activate(scan);
        scan->ScanStatus = ssEnded;
        QWidget* part = window->findChild<QWidget*>(QLatin1String(under));
        ASSERT_NE(part, nullptr);
        QTest::mouseMove(part, part->rect().center());
        QCoreApplication::processEvents();
        // The part must really be under the mouse, or freeing it would not bring the leave event
        // this test is about.
        ASSERT_TRUE(part->underMouse());
        List().Remove(scan, true);
        EXPECT_EQ(List().Count(true), 0);
        // The scan is gone from the list and its widget from the window, with no picture set
        // during the free.
        EXPECT_EQ(window->findChild<QWidget*>(QLatin1String(under)), nullptr);
    }
}

// ScanTabPopupState takes the status, whether this scan is ended and idle, and the number of idle
// scans. Close shows only for an ended scan. Close-completed needs an idle scan other than this
// one: 1 is enough for a running scan but 2 for an ended one. A pausing scan shows nothing. The
// text is a number, 0 when the item is hidden.
TEST_F(Scan2TabTest, PopupOffersWhatTheScanCanDo)
{
    struct Case {
        const char* name;
        int32_t status;
        bool endedIdle;
        int32_t countIdle;
        bool close, stop, closeCompleted, pauseRestart;
        int32_t text;
    };
    const Case cases[] = {
        {"running, two others completed", ssRun, false, 2, false, true, true, true, 11197},
        {"running, one other completed", ssRun, false, 1, false, true, true, true, 11197},
        {"the one completed scan", ssEnded, true, 1, true, false, false, false, 0},
        {"one of two completed", ssAboarted, true, 2, true, false, true, false, 0},
        {"paused, none completed", ssPause, false, 0, false, true, false, true, 11198},
        {"pausing", ssPausing, false, 0, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScanTabPopupState state = ScanTabPopupState(c.status, c.endedIdle, c.countIdle);
        EXPECT_EQ(state.CloseVisible, c.close);
        EXPECT_EQ(state.StopVisible, c.stop);
        EXPECT_EQ(state.CloseCompletedVisible, c.closeCompleted);
        EXPECT_EQ(state.PauseRestartVisible, c.pauseRestart);
        EXPECT_EQ(state.PauseRestartText, c.text);
    }

    // The menu itself, for a paused scan beside a completed one.
    TScan* paused = AddScan(scantest::IdenticalCriteria(), 1);
    TScan* done = AddScan(scantest::IdenticalCriteria(), 2);
    CreateTab(*paused, context);
    CreateTab(*done, context);
    paused->ScanStatus = ssPause;
    done->ScanStatus = ssEnded;
    TScanTab& tab = TabOf(*paused);
    // pmTabPopup is called directly, and the items' state is read back from the menu actions.
    tab.pmTabPopup();
    EXPECT_FALSE(tab.miClose->isVisible());
    EXPECT_TRUE(tab.miStop->isVisible());
    EXPECT_EQ(tab.miStop->text(), QStringLiteral("Stop the search"));
    EXPECT_TRUE(tab.miCloseCompleted->isVisible());
    EXPECT_EQ(tab.miCloseCompleted->text(), QStringLiteral("Close all the completed searches"));
    EXPECT_EQ(tab.miPauseRestart->text(), QStringLiteral("Restart the search"));
    TabOf(*done).pmTabPopup();
    EXPECT_TRUE(TabOf(*done).miClose->isVisible());
    // The done scan is the only completed one, so its own popup offers Close but not
    // Close-completed.
    EXPECT_FALSE(TabOf(*done).miCloseCompleted->isVisible());
}

TEST_F(Scan2TabTest, CaptionTopFollowsTheThemeFonts)
{
    struct Case {
        const char* tabFont;
        const char* defaultFont;
        int32_t top;
    };
    const Case cases[] = {{"Segoe Print", "Comic Sans MS", 1},
                          {"Arial", "Comic Sans MS", 3},
                          {"Arial", "Monotype Corsiva", 3},
                          {"segoe print", "comic sans ms", 4},
                          {"Arial", "Arial", 4}};
    // The last argument, 4, comes back when neither name matches. Matching is case-sensitive,
    // since the lower-case row falls back to 4.
    for (const Case& c : cases)
        EXPECT_EQ(ScanTabCaptionTop(QLatin1String(c.tabFont), QLatin1String(c.defaultFont), 4), c.top)
            << c.tabFont << " / " << c.defaultFont;

    ThemeValues().TabFont.Name = QStringLiteral("Segoe Print");
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    CreateTab(*scan, context);
    // Through the theme's tab font, the real caption takes the top from the first table row.
    EXPECT_EQ(TabOf(*scan).lCaption->y(), 1);
}

TEST_F(Scan2TabTest, ButtonsWrapIntoRowsInTheStrip)
{
    // Buttons start at y 1 and stand 3 pixels apart. Rows are 24 high with 2 pixels between them.
    // The assertions below pin that two buttons fit into 250 pixels and three do not.
    stripWidget->resize(250, 24);
    std::vector<TScan*> scans;
    for (int32_t id = 1; id <= 4; ++id) {
        scans.push_back(AddScan(scantest::IdenticalCriteria(), id));
        CreateTab(*scans.back(), context);
    }
    List().ArrangeTabs();
    const int32_t width = TabOf(*scans[0]).Width();
    ASSERT_LT(2 * width + 3, 250);
    ASSERT_GT(3 * width + 6, 250);
    EXPECT_EQ(TabOf(*scans[0]).Panel->pos(), QPoint(0, 1));
    EXPECT_EQ(TabOf(*scans[1]).Panel->pos(), QPoint(width + 3, 1));
    // The third button wraps to y 24 + 2 + 1 = 27. The strip then grows to two rows plus the gap,
    // 50.
    EXPECT_EQ(TabOf(*scans[2]).Panel->pos(), QPoint(0, 24 + 2 + 1));
    EXPECT_EQ(stripWidget->height(), 24 + 24 + 2);
    // A button made after the wrap keeps the one-row height.
    EXPECT_EQ(TabOf(*scans[3]).Height(), 24);
}

// The strip is laid out only once the results area shows: buttons placed
// before take their row again when the strip gets its width.
TEST_F(Scan2TabTest, ButtonsPlacedBeforeTheStripHasItsWidthMoveUpWhenItGetsIt)
{
    // At a width of 20 even the first button does not fit, so it is placed on the second row.
    window->show();
    stripWidget->setFixedWidth(20);
    window->layout()->activate();
    TScan* scan = AddScan(scantest::IdenticalCriteria(), 1);
    CreateTab(*scan, context);
    List().ArrangeTabs();
    ASSERT_EQ(TabOf(*scan).Panel->pos(), QPoint(0, 24 + 2 + 1));

    stripWidget->setFixedWidth(600);
    window->layout()->activate();
    // Widening the strip and running the layout places the button again: back on row one, with the
    // strip at one row's height.
    EXPECT_EQ(TabOf(*scan).Panel->pos(), QPoint(0, 1));
    EXPECT_EQ(stripWidget->height(), 24);
}

} // namespace
