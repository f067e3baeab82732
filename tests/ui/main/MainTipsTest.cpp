/*
 * Checks the tips and the hint window. MainTipOfKind gives the text and picture for kinds 0, 1, 2,
 * 4 and 5. Each kind has an atomic count-down reached through TipCounterOfKind: a tip shows when
 * its count-down comes round while hints are on, and ticking "hide this tip" parks it at -1.
 * SetTipExecHook replaces the tip dialog's run, so each shown tip can be recorded and answered.
 * TipMoments drives a real, shown window with posted WM_ShowTip messages, Enter events on the
 * start strip and real clicks on the show-hints box.
 */
#include "MainWindowFixture.h"

#include "engine/ScanViews.h"
#include "platform/Messages.h"
#include "settings/Lang.h"
#include "settings/SettingsTips.h"
#include "ui/look/Hint.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Tip.h"
#include "ui/main/MainEnglishTexts.h"
#include "ui/main/look/MainTips.h"
#include "ui/main/scans/MainMessagesOutside.h"
#include "ui/main/scans/MainScanStartScans.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

namespace {

// Kinds 0 and 1 start with a tab, and the others start with the "Did you know?" heading. Kind 3
// and any out-of-range kind give no tip.
TEST(MainTips, EachKindHasItsTextAndPicture)
{
    EnglishTexts english;
    const QString heading = QStringLiteral("[color=#097FA8][size=12]Did you know?[/size][/color]\r\n\r\n\r\n");
    const struct {
        int32_t kind;
        int32_t picture;
        QString starts;
        QString holds;
    } cases[] = {
        {0, 0, QStringLiteral("\tHow to carry out your first search?"), QStringLiteral("[b]Start[/b]")},
        {1, 1, QStringLiteral("\tTo manage your duplicates"), QStringLiteral("[b]Ctrl[/b]")},
        {2, 2, heading + QStringLiteral("To enlarge the display"), QString()},
        {4, 4, heading + QStringLiteral("You can manage each tab"), QStringLiteral("\"[b]Result [/b]\"")},
        {5, 5, heading + QStringLiteral("To compare photos"), QString()},
    };
    for (const auto& c : cases) {
        const std::optional<TMainTip> tip = MainTipOfKind(c.kind);
        ASSERT_TRUE(tip) << c.kind;
        EXPECT_EQ(tip->Picture, c.picture);
        EXPECT_TRUE(tip->Text.startsWith(c.starts)) << tip->Text.toStdString();
        EXPECT_TRUE(tip->Text.contains(c.holds)) << tip->Text.toStdString();
    }
    for (int32_t none : {-1, 3, 6, 1000})
        EXPECT_FALSE(MainTipOfKind(none)) << none;
}

using MainTipsWindow = MainWindowTest;

// With hints off, a call leaves a counter of 1 unchanged. With hints on, a counter of 2 drops to 1
// without a tip, and at 1 the tip shows. The hook then ticks "hide this tip", the counter becomes
// -1, and later calls show nothing; the show-hints box stays ticked throughout.
TEST_F(MainTipsWindow, TipsShowWhenTheirCounterComesRoundWhileHintsAreOn)
{
    EnglishTexts english;
    form = std::make_unique<TfMain>(TMainStartOptions{});
    auto* showHints = find<QAbstractButton>("cbShowHint");
    // This points into the global counter, so the test can set the count-down directly.
    std::atomic<int32_t>* counter = TipCounterOfKind(2);
    ASSERT_NE(counter, nullptr);
    QStringList shown;
    // Records the first line of the tip text, checks that the picture is visible, and ticks "hide
    // this tip" in place of a user.
    SetTipExecHook([&](TfTip& tip) {
        shown << tip.Text()->toPlainText().trimmed().section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(tip.Picture()->isVisible());
        tip.HideThisTip()->setChecked(true);
    });
    TMainOutsideProgram outside;

    showHints->setChecked(false);
    counter->store(1);
    outside.ShowTipOfKind(2);
    EXPECT_EQ(counter->load(), 1);

    showHints->setChecked(true);
    counter->store(2);
    outside.ShowTipOfKind(2);
    EXPECT_EQ(counter->load(), 1);
    EXPECT_TRUE(shown.isEmpty());
    outside.ShowTipOfKind(2);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Did you know?")});
    EXPECT_EQ(counter->load(), -1);
    outside.ShowTipOfKind(2);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(showHints->isChecked());
    // Clears the global hook so later tests get the real dialog run.
    SetTipExecHook({});
}

// fHint is created with the form as its parent and is back to null once the form is destroyed.
// ShowHintWindow arms the show/hide timer with the 1000 ms interval it is given. Firing the timer
// by hand places the window at the top-left of the given rectangle, (115, 100).
TEST_F(MainTipsWindow, TheHintWindowLivesWithTheMainWindowAndTakesTheScanPagesHints)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    ASSERT_NE(fHint, nullptr);
    EXPECT_EQ(fHint->parentWidget(), form.get());
    TMainScanLook look;
    look.ShowHintWindow(QStringLiteral("Files"), QRect(QPoint(115, 100), QPoint(885, 700)), -35, 1000, 20000, true);
    EXPECT_TRUE(fHint->Model().ShowHideTimer().Active);
    EXPECT_EQ(fHint->Model().ShowHideTimer().IntervalMs, 1000);
    // A fixed cursor source keeps the placement independent of the real mouse.
    fHint->SetCursorSource([] { return QPoint(120, 90); });
    fHint->tShowHideTimer();
    EXPECT_EQ(fHint->pos(), QPoint(115, 100));
    look.CancelHintWindow();
    EXPECT_FALSE(fHint->Model().ShowHideTimer().Active);
    form.reset();
    EXPECT_EQ(fHint, nullptr);
}

// The real window, shown off screen, receiving its tip messages as posted
// window messages; every tip shown is recorded by its kind and answered OK.
class TipMoments : public MainWindowTest {
protected:
    // Shows the window and waits until it is exposed, so that posted messages, Enter events and
    // mouse clicks reach visible widgets. Show hints is ticked so tips can appear.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->resize(1100, 700);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        find<QAbstractButton>("cbShowHint")->setChecked(true);
        SetTipExecHook([this](TfTip& tip) {
            shown << kindOf(tip.Text()->toPlainText());
            if (turnOff)
                tip.HideThisTip()->setChecked(true);
        });
    }
    void TearDown() override
    {
        SetTipExecHook({});
        SetMsgDlgUnattended(false);
        MainWindowTest::TearDown();
    }
    // Maps a tip's text to its kind by its opening phrase. It returns -1 for any other text, so a
    // wrong tip shows up in the expected lists.
    static int32_t kindOf(const QString& text)
    {
        const std::pair<int32_t, const char*> marks[] = {{0, "How to carry out your first search?"},
                                                         {1, "To manage your duplicates"},
                                                         {2, "To enlarge the display"},
                                                         {4, "You can manage each tab"},
                                                         {5, "To compare photos"}};
        for (const auto& [kind, mark] : marks)
            if (text.contains(QLatin1String(mark)))
                return kind;
        return -1;
    }
    // Posts WM_ShowTip with the kind as its first parameter, then processes events so the tip, and
    // with it the hook, has run before the call returns.
    void post(int32_t kind)
    {
        platform::postMessage(form->Handle(), WM_ShowTip, uintptr_t(kind), 0);
        QCoreApplication::processEvents();
    }
    // Sends one Enter event to the start strip; the strip test shows that kind 0 comes up on the
    // third entry.
    void enterStrip()
    {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(find<QWidget>("pbTipOnStarting1"), &enter);
        QCoreApplication::processEvents();
    }
    // Brings the pages that hold the control to the front, as a user would
    // before clicking it.
    static void reveal(QWidget* control)
    {
        // A tab page's parent is the tab widget's internal stacked widget, so the tab widget is
        // looked for one level higher. Each enclosing page is made current, from the inside out.
        for (QWidget* page = control; page && page->parentWidget(); page = page->parentWidget())
            if (auto* pages = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
                if (pages->indexOf(page) >= 0)
                    pages->setCurrentWidget(page);
        QCoreApplication::processEvents();
    }
    static void clickBox(QAbstractButton* box)
    {
        // Clicks 6 pixels from the left at mid-height, as a user ticking the box would.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCoreApplication::processEvents();
    }
    // The kinds shown by the occasions since the last call.
    QList<int32_t> takeShown() { return std::exchange(shown, {}); }

    EnglishTexts english;
    QList<int32_t> shown;
    bool turnOff = false;
};

// With counters reset to their start values, kind 1 first shows at occasion 1, kind 2 at 7, kind 4
// at 10 and kind 5 at 15. Each then shows again ten occasions later, e.g. 7 then 17.
TEST_F(TipMoments, EachKindShowsOnItsFirstDueOccasionThenEveryTenth)
{
    const struct {
        int32_t kind;
        QList<int32_t> showingOccasions;
    } cases[] = {
        {1, {1, 11, 21}},
        {2, {7, 17}},
        {4, {10, 20}},
        {5, {15, 25}},
    };
    for (const auto& c : cases) {
        ResetTipCounters(true);
        QList<int32_t> showings;
        for (int32_t occasion = 1; occasion <= 25; ++occasion) {
            post(c.kind);
            for (int32_t kind : takeShown()) {
                EXPECT_EQ(kind, c.kind);
                showings << occasion;
            }
        }
        EXPECT_EQ(showings, c.showingOccasions) << c.kind;
    }
}

// Posting kinds 2, 4 and 5 at each scan end brings them round at ends 7, 10 and 15. Setting the
// counters of kinds 2 and 5 to 1 makes both show at one end, in the order they were posted.
TEST_F(TipMoments, ScanEndsShowTheirTipsAndTwoCanBeDueAtOneEnd)
{
    std::map<int32_t, QList<int32_t>> byEnd;
    for (int32_t end = 1; end <= 15; ++end) {
        for (int32_t kind : {2, 4, 5})
            post(kind);
        if (const QList<int32_t> kinds = takeShown(); !kinds.isEmpty())
            byEnd[end] = kinds;
    }
    const std::map<int32_t, QList<int32_t>> expected = {{7, {2}}, {10, {4}}, {15, {5}}};
    EXPECT_EQ(byEnd, expected);
    // Stored count-downs can bring two tips round at the same end.
    TipCounterOfKind(2)->store(1);
    TipCounterOfKind(5)->store(1);
    for (int32_t kind : {2, 4, 5})
        post(kind);
    EXPECT_EQ(takeShown(), (QList<int32_t>{2, 5}));
}

// Kind 0 shows on the third entry and then sits at 10, so the other 22 entries of the same run
// show nothing.
TEST_F(TipMoments, TheFirstSearchTipShowsAtTheThirdEntryOfTheStripOnceARun)
{
    QList<int32_t> entriesShowing;
    for (int32_t entry = 1; entry <= 25; ++entry) {
        enterStrip();
        if (!takeShown().isEmpty())
            entriesShowing << entry;
    }
    EXPECT_EQ(entriesShowing, QList<int32_t>{3});
    EXPECT_EQ(TipCounterOfKind(0)->load(), 10);
}

// A tip turned off from its own dialog stays at -1 through twelve more posts. Ticking the box by
// keyboard, or unticking it by mouse, leaves it off. Only a mouse tick restarts every counter at
// its StartValue, and after that kind 1 shows again and the strip shows kind 0 on its third entry.
TEST_F(TipMoments, ATurnedOffTipStaysOffUntilTheShowHintsBoxIsTickedByMouse)
{
    auto* showHints = find<QAbstractButton>("cbShowHint");
    reveal(showHints);
    turnOff = true;
    post(1);
    EXPECT_EQ(takeShown(), QList<int32_t>{1});
    EXPECT_EQ(TipCounterOfKind(1)->load(), -1);
    turnOff = false;
    for (int32_t i = 0; i < 12; ++i)
        post(1);
    EXPECT_TRUE(takeShown().isEmpty());
    EXPECT_EQ(TipCounterOfKind(1)->load(), -1);

    // Ticked from the keyboard, the box turns nothing back on.
    showHints->setChecked(false);
    showHints->setFocus();
    QTest::keyClick(showHints, Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_TRUE(showHints->isChecked());
    EXPECT_EQ(TipCounterOfKind(1)->load(), -1);

    // Unticked by mouse, neither.
    clickBox(showHints);
    ASSERT_FALSE(showHints->isChecked());
    EXPECT_EQ(TipCounterOfKind(1)->load(), -1);

    // Ticked by mouse: every count-down starts again, and so does the strip.
    for (int32_t entry = 0; entry < 3; ++entry)
        enterStrip();
    // Strip entries made while the tips are off show nothing.
    EXPECT_EQ(takeShown(), QList<int32_t>{});
    clickBox(showHints);
    ASSERT_TRUE(showHints->isChecked());
    for (const TTipCounter& tip : TipCounters())
        EXPECT_EQ(tip.Field.load(), tip.StartValue) << tip.Name;
    post(1);
    EXPECT_EQ(takeShown(), QList<int32_t>{1});
    for (int32_t entry = 0; entry < 3; ++entry)
        enterStrip();
    EXPECT_EQ(takeShown(), QList<int32_t>{0});
}

// With hints off, or with message dialogs unattended, posting every kind shows no tip and leaves
// every counter at 1.
TEST_F(TipMoments, WithHintsOffOrNobodyThereNoTipShowsAndNoCountDownMoves)
{
    const struct {
        const char* situation;
        bool hintsOn;
        bool unattended;
    } cases[] = {{"hints off", false, false}, {"unattended", true, true}};
    for (const auto& c : cases) {
        find<QAbstractButton>("cbShowHint")->setChecked(c.hintsOn);
        SetMsgDlgUnattended(c.unattended);
        // Counters are set to 1 so any kind allowed to run would show at once.
        for (const TTipCounter& tip : TipCounters())
            tip.Field.store(1);
        for (int32_t kind : {0, 1, 2, 4, 5})
            post(kind);
        EXPECT_TRUE(takeShown().isEmpty()) << c.situation;
        for (const TTipCounter& tip : TipCounters())
            EXPECT_EQ(tip.Field.load(), 1) << c.situation << " " << tip.Name;
    }
}

} // namespace
