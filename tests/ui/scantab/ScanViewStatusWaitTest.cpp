// The page's status bar, metadata list and wait panel.

#include "ScanTabTestSupport.h"

#include "model/ScanItemRefs.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/scantab/ScanViewExifGrid.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <thread>

using namespace scantabtest;

namespace {

// Unlike the refresh fixture, this one builds its page only once, so repeated Page() calls in a
// test return the same page.
class ScanViewStatusWaitTest : public ScanTabFixture {
protected:
    TScanPage& Page()
    {
        if (scan == nullptr) {
            scan = MakePagedScan(ByContentCriteria(true));
            CreateTab(*scan, context);
        }
        return PageOf(*scan);
    }

    std::unique_ptr<TScan> scan;
};

TEST_F(ScanViewStatusWaitTest, StatusBarShowsTheItemAndTheSelection)
{
    auto plain = Make(QStringLiteral("/data"), QStringLiteral("a.bin"));
    auto link = Make(QStringLiteral("/data"), QStringLiteral("l.bin"));
    // The link is attached through Extras() and its target is then read back through Link().
    link->Extras().Link = std::make_unique<TItemLink>();
    link->Link()->TargetPath = QStringLiteral("/target/t.bin");
    auto failed = Make(QStringLiteral("/data"), QStringLiteral("f.bin"));
    failed->GroupState = std::make_unique<TGroupItemState>();
    // State 1 with error code 5 appends Err="Permission denied." to the path.
    failed->GroupState->State = 1;
    failed->GroupState->ErrorCode = 5;
    // Why a job left a file, in Linux words; an errno code as the system
    // words it.
    auto failedWith = [&](const QString& name, uint16_t code) {
        // Each failed item gets state 1 and the given code; the expected texts in the table show
        // how each code is worded.
        auto item = Make(QStringLiteral("/data"), name);
        item->GroupState = std::make_unique<TGroupItemState>();
        item->GroupState->State = 1;
        item->GroupState->ErrorCode = code;
        return item;
    };
    auto changed = failedWith(QStringLiteral("c.bin"), 1006);
    auto trashless = failedWith(QStringLiteral("t.bin"), 17);
    // 0xE000 plus an errno value is expected to read as the system's own wording of that errno,
    // here without the closing full stop of the program's messages.
    auto full = failedWith(QStringLiteral("n.bin"), 0xE000 + ENOSPC);
    const std::shared_ptr<TLang> before = GetLang();
    QTemporaryDir langFolder;
    // A language from an empty temporary folder is current while the item texts are built; the
    // expected messages stay in English.
    auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    SetLang(std::move(lang));
    // A failed state without an error code shows the bare path.
    auto failedWithoutCode = Make(QStringLiteral("/data"), QStringLiteral("g.bin"));
    failedWithoutCode->GroupState = std::make_unique<TGroupItemState>();
    failedWithoutCode->GroupState->State = 1;
    // A name that is not UTF-8: its escaped byte shows as U+FFFD.
    auto foreign = Make(QStringLiteral("/data"), QStringLiteral("x") + QChar(0xDCE9) + QStringLiteral(".bin"));

    // A null item must clear the item panel.
    const struct {
        const TScanItem* item;
        QString text;
    } cases[] = {
        {nullptr, QString()},
        {plain.get(), QStringLiteral("/data/a.bin")},
        {link.get(), QStringLiteral("/data/l.bin -> /target/t.bin")},
        {failed.get(), QStringLiteral("/data/f.bin  Err=\"Permission denied.\"")},
        {changed.get(), QStringLiteral("/data/c.bin  Err=\"The file has changed since the search.\"")},
        {trashless.get(), QStringLiteral("/data/t.bin  Err=\"The trash of this drive cannot be used, or the target "
                                         "is on another drive.\"")},
        {full.get(), QStringLiteral("/data/n.bin  Err=\"No space left on device\"")},
        {failedWithoutCode.get(), QStringLiteral("/data/g.bin")},
        {foreign.get(), QStringLiteral("/data/x") + QChar(0xFFFD) + QStringLiteral(".bin")},
    };
    TScanPage& page = Page();
    for (const auto& c : cases) {
        page.SetStatusBarItem(c.item);
        // Panel 1 holds the item text; panel 0 holds the selection.
        EXPECT_EQ(page.StatusPanels[1]->text(), c.text);
    }
    EXPECT_FALSE(page.sb->isHidden());

    SetLang(before);

    // 1572864 bytes is 1.5 × 1048576, shown as "1.50 MB" followed by the count in parentheses. A
    // count of 0 empties the panel even when a size is given.
    page.SetStatusBarSelection(3, 1572864);
    EXPECT_EQ(page.StatusPanels[0]->text(), QStringLiteral("1.50 MB (3)"));
    page.SetStatusBarSelection(0, 1572864);
    EXPECT_EQ(page.StatusPanels[0]->text(), QString());
}

// Two names give three rows. The second pair sits in row 2, where Cell's first argument chooses
// the name or the value.
TEST_F(ScanViewStatusWaitTest, MetadataListShowsForNamesAndHidesOtherwise)
{
    TScanPage& page = Page();
    page.ShowMetadataGrid({"Width", "Height"}, {"640", "480"}, {});
    EXPECT_FALSE(page.sgExif->isHidden());
    ASSERT_EQ(page.sgExif->RowCount(), 3);
    EXPECT_EQ(page.sgExif->Cell(0, 2), QStringLiteral("Height"));
    EXPECT_EQ(page.sgExif->Cell(1, 2), QStringLiteral("480"));
    page.HideMetadataGrid();
    EXPECT_TRUE(page.sgExif->isHidden());

    page.ShowMetadataGrid({"Model"}, {"X100"}, {});
    EXPECT_FALSE(page.sgExif->isHidden());
    // Empty name lists hide the grid just as HideMetadataGrid does.
    page.ShowMetadataGrid({}, {}, {});
    EXPECT_TRUE(page.sgExif->isHidden());
}

// With dgScan at 700x500, the 297x83 panel goes to ((700-297)/2, (500-83)/2) = (201, 208). With a
// cancel flag, the bar is 210 - 2 - 14 - 2 = 192 wide; without one, it is 208. The fill starts one
// pixel inside the bar, 0 wide and 10 high.
TEST_F(ScanViewStatusWaitTest, WaitPanelCentresAndSizesItsBarByTheCancelFlag)
{
    TScanPage& page = Page();
    page.dgScan->resize(700, 500);
    std::atomic<bool> cancel{false};
    const struct {
        std::atomic<bool>* flag;
        QRect back;
    } cases[] = {
        // The bar leaves room for the button: 210 - 2 - 14 - 2 wide, 2 below
        // the button's top and 2 less high.
        {&cancel, QRect(1, 65, 192, 12)},
        // The whole right part less 2; top and height as they were.
        {nullptr, QRect(1, 65, 208, 12)},
    };
    for (const auto& c : cases) {
        page.ShowWaitPanel(true, QStringLiteral("Collecting data"), c.flag);
        // Accepts either test, since the page itself may not be shown on screen.
        EXPECT_TRUE(page.pJobRunning->isVisible() || !page.pJobRunning->isHidden());
        EXPECT_EQ(page.lJobRunning->text(), QStringLiteral("Collecting data"));
        EXPECT_EQ(page.pJobRunning->pos(), QPoint((700 - 297) / 2, (500 - 83) / 2));
        EXPECT_EQ(page.bJobRunning->isHidden(), c.flag == nullptr);
        EXPECT_EQ(page.JobCancelFlag, c.flag);
        // The bar stays hidden until the first progress value arrives.
        EXPECT_TRUE(page.sJobRunningBack->isHidden());
        EXPECT_EQ(page.sJobRunningBack->geometry(), c.back);
        EXPECT_EQ(page.sJobRunningFront->geometry(), QRect(c.back.x() + 1, c.back.y() + 1, 0, c.back.height() - 2));
        EXPECT_TRUE(page.tJobRunning->isActive());
        EXPECT_EQ(page.tJobRunning->interval(), ThemeValues().AnimSearchingTimer);
    }
    page.ShowWaitPanel(false, QString(), nullptr);
    EXPECT_TRUE(page.pJobRunning->isHidden());
}

// With the cancel flag the bar is 192 wide, so inner is 190. Then 10 of 40 gives 190*10/40 = 47,
// and one step of 5 gives int(15/40 × 190) = 71.
TEST_F(ScanViewStatusWaitTest, ProgressFillsItsShareOfTheBar)
{
    TScanPage& page = Page();
    std::atomic<bool> cancel{false};
    page.ShowWaitPanel(true, QStringLiteral("Sorting"), &cancel);
    const int32_t inner = page.sJobRunningBack->width() - 2;
    page.SetWaitProgress(10, 40);
    EXPECT_FALSE(page.sJobRunningBack->isHidden());
    EXPECT_EQ(page.sJobRunningFront->width(), inner * 10 / 40);
    page.StepWaitProgress(5);
    EXPECT_EQ(page.sJobRunningFront->width(), int(15.0 / 40.0 * inner));
    // No total: nothing to measure, the fill stays empty.
    page.SetWaitProgress(7, 0);
    EXPECT_EQ(page.sJobRunningFront->width(), 0);
    page.StepWaitProgress(3);
    EXPECT_EQ(page.sJobRunningFront->width(), 0);
    // A new showing starts empty again.
    page.ShowWaitPanel(true, QStringLiteral("Sorting"), &cancel);
    page.StepWaitProgress(1);
    EXPECT_EQ(page.sJobRunningFront->width(), 0);
}

// With no frames, a tick shows nothing and leaves Tag at 0. Once frames exist, the tick counter
// goes on across hiding and showing: two ticks, a new showing, then one more tick give 3.
TEST_F(ScanViewStatusWaitTest, AnimationGoesOnAcrossShowingsAndNeedsPictures)
{
    TScanPage& page = Page();
    TThemeImageList& frames = ThemeValues().ilProgressCell;
    const TThemeImageList kept = frames;
    frames.Clear();
    page.ShowWaitPanel(true, QStringLiteral("Task running"), nullptr);
    page.WaitTimerTick();
    EXPECT_TRUE(page.imJobRunning->pixmap().isNull());
    EXPECT_EQ(page.tJobRunning->property("Tag").toInt(), 0);

    // A 198x66 strip added as one picture splits into three 66-pixel frames.
    QImage picture(66 * 3, 66, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    frames.AddStrip(picture);
    ASSERT_EQ(frames.Count(), 3);
    page.WaitTimerTick();
    page.WaitTimerTick();
    page.ShowWaitPanel(false, QString(), nullptr);
    page.ShowWaitPanel(true, QStringLiteral("Task running"), nullptr);
    page.WaitTimerTick();
    EXPECT_EQ(page.tJobRunning->property("Tag").toInt(), 3);
    EXPECT_FALSE(page.imJobRunning->pixmap().isNull());
    frames = kept;
}

// Without a flag, the cancel click changes nothing. With one, the click sets it and the panel
// stays. After hiding, the page no longer reaches the task's flag.
TEST_F(ScanViewStatusWaitTest, CancelButtonRaisesTheTasksFlagOnly)
{
    TScanPage& page = Page();
    std::atomic<bool> cancel{false};
    page.ShowWaitPanel(true, QStringLiteral("Collecting data"), nullptr);
    page.WaitCancelClick();
    EXPECT_FALSE(cancel);
    page.ShowWaitPanel(true, QStringLiteral("Collecting data"), &cancel);
    QTest::mouseClick(page.bJobRunning, Qt::LeftButton);
    EXPECT_TRUE(cancel);
    // The panel stays until the task hides it.
    EXPECT_FALSE(page.pJobRunning->isHidden());
    // Hidden, the flag goes with the task.
    cancel = false;
    page.ShowWaitPanel(false, QString(), nullptr);
    page.WaitCancelClick();
    EXPECT_FALSE(cancel);
}

// A worker thread posts progress to the page's handle, and processEvents on the main thread
// delivers it. 10 of 40 plus four steps of 5 gives 30, so the fill is int(30/40 × inner) wide.
// Grabbing the window checks that the page still paints.
TEST_F(ScanViewStatusWaitTest, ProgressPostedByAWorkerMovesTheBarWhileThePagePaints)
{
    TScanPage& page = Page();
    page.Show();
    window->show();
    std::atomic<bool> cancel{false};
    page.ShowWaitPanel(true, QStringLiteral("Collecting data"), &cancel);
    const platform::WindowHandle target = page.WaitProgressHandle();
    std::thread worker([target] {
        platform::postMessage(target, WM_WaitSetProgress, 10, 40);
        for (int i = 0; i < 4; ++i)
            platform::postMessage(target, WM_WaitStepProgress, 0, 5);
    });
    // Joining first ensures all five messages are queued before processEvents handles them.
    worker.join();
    const int32_t inner = page.sJobRunningBack->width() - 2;
    QCoreApplication::processEvents();
    EXPECT_EQ(page.sJobRunningFront->property("Tag").toInt(), 30);
    EXPECT_EQ(page.sJobRunningFront->width(), int(30.0 / 40.0 * inner));
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
