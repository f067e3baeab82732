/*
 * Widget tests for the scan results grid. The fixture sets known theme colours and opens a
 * 1300x900 grid on the fake host from GridFixture. It feeds the grid groups through one
 * TGroupsUpdate batch. Each test then sends synthetic mouse, wheel, key and context-menu events,
 * and checks painted pixels, the model's selection, scroll positions, column widths and timer
 * states. Pixel checks convert the theme's 0x00BBGGRR colours to QRgb and look for any pixel that
 * differs from a background. Timers are stepped by calling their tick methods directly, so only
 * the worker test waits on real events.
 */
#include "ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "engine/ScanTestSupport.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"

#include "model/ScanGroup.h"
#include "model/ScanItemGroupState.h"
#include "ui/look/ThemeValues.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridCellLayout.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using scangridtest::GridFixture;

// Colours as the theme stores them (0x00BBGGRR).
constexpr TColor kCellBack = 0xFFFFFF;
// The background colours are all distinct, so a sampled pixel tells which fill painted it.
constexpr TColor kTopBack = 0xEEEEEE;
constexpr TColor kSelected = 0xFF0000; // blue
constexpr TColor kDataBack = 0xDDDDDD;
constexpr TColor kInk = 0x000000;

// Holds every decode of the grid's thumbnail thread until the test lets them
// go or the thread is told to stop, so that the cells stay as they are while
// their thumbnails are being made, however fast the thread would be.
class DecodeHold {
public:
    // The hook captures the shared hold by value, so the hold lives as long as the worker's hook
    // does. It also keeps the worker's address, so the wait ends when the worker is told to stop
    // and the grid's teardown can join a thread that was never released.
    static void Install(TStackExtractThumbnailTh& worker, const std::shared_ptr<DecodeHold>& hold)
    {
        worker.BeforeDecode = [hold, thread = &worker](const TThumbnailJob&) {
            std::unique_lock lock(hold->m_lock);
            // The loop uses a timed wait because termination is not signalled through m_changed;
            // Terminated() is rechecked every 10 ms.
            while (!hold->m_released && !thread->Terminated())
                hold->m_changed.wait_for(lock, std::chrono::milliseconds(10));
        };
    }
    void Release()
    {
        // The flag is set under the lock before notifying, so a waiter between its check and its
        // wait cannot miss the release.
        const std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // This flag only ever goes from false to true: once released, every later decode passes
    // straight through.
    bool m_released = false;
};

class ScanGridWidgetTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // The whole theme is copied before any change and copied back in TearDown, so colour and
        // icon changes made here or in a test do not reach other tests.
        saved = ThemeValues();
        TThemeValues& theme = ThemeValues();
        theme.ColorCellBack = kCellBack;
        theme.ColorTopBack = kTopBack;
        theme.ColorCellSelectedBack = kSelected;
        theme.ColorDataBack = kDataBack;
        theme.ColorCellFixedBack = 0xC0C0C0;
        theme.ColorFixedBorder = 0x808080;
        theme.ColorCellBorder = 0x808080;
        theme.ColorDataFilenameFont = theme.ColorDataPathFont = theme.ColorDataSizeFont = kInk;
        theme.ColorDataDateFont = theme.ColorDataExtraFont = kInk;
        theme.MessageFont.Colour = kInk;
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2);
        grid->resize(1300, 900);
        grid->show();
        // A failed exposure stops the test here, because grab() on a window that never showed
        // would not hold painted cells.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }
    void TearDown() override
    {
        // The grid is destroyed before the theme is restored and the base fixture tears down,
        // since it was built on the fixture's host.
        grid.reset();
        ThemeValues() = saved;
        GridFixture::TearDown();
    }

    // Puts the groups into one batch in list order and hands it to the grid. The tests pass kind 0
    // with exact groups and kind 1 with image groups.
    void Take(std::vector<TGroupItems*> list, int8_t kind)
    {
        TGroupsUpdate batch;
        batch.Init(kind);
        for (TGroupItems* group : list)
            batch.AddNewGroup(group);
        grid->TakeBatch(batch);
    }

    // Grabs only the viewport, so image coordinates match those of CellRect and of the clicks.
    QImage Shot() { return grid->viewport()->grab().toImage(); }

    static QRgb Rgb(TColor colour)
    {
        // Swaps the byte order: for example, kSelected 0xFF0000 becomes qRgb(0, 0, 255).
        return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }

    // Some pixel of the area differs from `background`.
    static bool HasInk(const QImage& image, const QRect& area, QRgb background)
    {
        // Both bounds are inclusive, as QRect's right() and bottom() are. Alpha is masked off on
        // both sides. An empty area returns false.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                    return true;
            }
        }
        return false;
    }

    void Click(int32_t col, int32_t row, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the cell's centre in viewport coordinates.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->CellRect(col, row).center());
    }

    TThemeValues saved;
    std::unique_ptr<TScanDrawGrid> grid;
};

TEST_F(ScanGridWidgetTest, MouseSequencesSelectAsTheModelSays)
{
    TGroupItems* a = Group(exact, {1, 2, 3});
    TGroupItems* b = Group(exact, {10, 20});
    Take({a, b}, 0);
    // The clicks start on column 2 of row 1, the size-2 file. Shift extends to column 2 of row 2,
    // the size-20 file. Ctrl then adds column 1 of row 2, the size-10 file: 3 files, 2 + 20 + 10 =
    // 32.
    Click(2, 1);
    Click(2, 2, Qt::ShiftModifier);
    Click(1, 2, Qt::ControlModifier);
    const TScanGridModel& model = grid->Model();
    EXPECT_EQ(model.SelectedCount(), 3);
    EXPECT_EQ(model.SelectedVolume(), 32u);
    Click(0, 1); // the group cell: the whole row alone
    EXPECT_EQ(model.SelectedCount(), 3);
    // Row 1 alone holds files of 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(model.SelectedVolume(), 6u);
    Click(1, 1, Qt::ShiftModifier); // anchored on the group cell: nothing
    EXPECT_EQ(model.SelectedCount(), 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(1290, 890)); // below every row
    EXPECT_EQ(model.SelectedCount(), 0);
    // A point past every row maps to {-1, -1}.
    EXPECT_EQ(grid->CellAt(QPoint(1290, 890)), (TCell{-1, -1}));
}

TEST_F(ScanGridWidgetTest, SelectionInsideTheHighlightFrameAtEveryStep)
{
    TGroupItems* a = Group(exact, {1, 2});
    Take({a}, 0);
    // Item 1 sits in column 2 of row 1.
    TScanItem* item = a->Items()[1];
    State(item).HighlightNo = 13;
    grid->Model().SelectItem(item);
    // Alpha is set because image.pixel returns opaque ARGB values.
    const QRgb frame = HighlightColour(1) | 0xFF000000;
    for (int32_t step = 0; step < 5; ++step) {
        grid->SetCellsSize(step);
        const QImage image = Shot();
        const QRect cell = grid->CellRect(2, 1);
        const int32_t inset = CellLayout(step).SelectionInset;
        // At each of steps 0 to 4, the pixel just left of the inset, at mid-height, must be the
        // highlight frame. The first pixel inside the inset must be the selection colour.
        EXPECT_EQ(image.pixel(cell.left() + inset - 1, cell.top() + cell.height() / 2), frame) << step;
        EXPECT_EQ(image.pixel(cell.left() + inset, cell.top() + inset), Rgb(kSelected)) << step;
    }
    // Without a highlight the selection fills the cell to its edge.
    State(item).HighlightNo = kNoHighlight;
    const QImage image = Shot();
    EXPECT_EQ(image.pixel(grid->CellRect(2, 1).topLeft()), Rgb(kSelected));
}

TEST_F(ScanGridWidgetTest, TextLinesFollowTheStepAndRemovedFilesSayWhy)
{
    TGroupItems* a = Group(exact, {1000, 2000, 3000});
    Take({a}, 0);
    State(a->Items()[1]).State = kItemDeleted;
    State(a->Items()[2]).State = kItemMoved;
    // The three files are in three different situations: column 1 is in place with a failed
    // thumbnail, column 2 is deleted and column 3 is moved.
    State(a->Items()[0]).ThumbStatus = kThumbFailed;
    for (int32_t step = 0; step < 5; ++step) {
        grid->SetCellsSize(step);
        const QImage image = Shot();
        const TCellParts parts = CellParts(grid->CellRect(1, 1), step, 0, grid->LineHeight());
        // The number of text lines depends on the step. Every line band of the first file must
        // carry ink on the data background.
        const int32_t lines = CellTextLines(step, 0);
        for (int32_t i = 0; i < lines; ++i) {
            const QRect band(parts.TextX, parts.LineY(i), parts.TextWidth, parts.LineHeight);
            EXPECT_TRUE(HasInk(image, band, Rgb(kDataBack))) << "step " << step << " line " << i;
        }
        // Columns 2 and 3 hold the deleted and the moved file, and their picture area must not be
        // bare top background.
        for (int32_t col : {2, 3}) {
            const TCellParts removed = CellParts(grid->CellRect(col, 1), step, 0, grid->LineHeight());
            EXPECT_TRUE(HasInk(image, removed.Thumb, Rgb(kTopBack))) << "step " << step << " col " << col;
        }
        // A file in place without a thumbnail shows its type's icon.
        EXPECT_TRUE(HasInk(image, parts.Thumb.adjusted(1, 1, -1, -1), Rgb(kTopBack))) << step;
    }
}

// The job report says the failed files are marked: the mark is there from
// the step that shows the size line on, and only on those files.
TEST_F(ScanGridWidgetTest, AFileAJobFailedOnCarriesTheAnomalyMark)
{
    QImage mark(16, 16, QImage::Format_ARGB32);
    mark.fill(Qt::red);
    // The icon list is replaced by one solid red 16x16 image, so the mark is recognised by its
    // colour alone.
    ThemeValues().ilIconCells.Clear();
    ThemeValues().ilIconCells.Add(mark);
    TGroupItems* a = Group(exact, {1000, 2000});
    Take({a}, 0);
    State(a->Items()[1]).State = kItemInFault;
    for (int32_t step = 0; step < 5; ++step) {
        grid->SetCellsSize(step);
        const QImage image = Shot();
        const auto markAt = [&](int32_t col) {
            const TCellParts parts = CellParts(grid->CellRect(col, 1), step, 0, grid->LineHeight());
            // Samples the centre of the 16-pixel mark, 8 pixels into it, from the point (1, 10)
            // past the picture's top-left where the test expects the mark.
            return image.pixel(parts.Thumb.topLeft() + QPoint(1 + 8, 10 + 8)) == qRgb(255, 0, 0);
        };
        EXPECT_EQ(markAt(2), step >= 2) << step;
        // Column 1 holds a file in place, which never carries the mark.
        EXPECT_FALSE(markAt(1)) << step;
    }
}

TEST_F(ScanGridWidgetTest, LowRowsGrowUntilTheIconFits)
{
    grid->SetCellsSize(0);
    TGroupItems* a = Group(images, {1, 2});
    Take({a}, 1);
    // At step 0, an image row starts 45 pixels high.
    EXPECT_EQ(grid->Model().RowHeight(1), 45);
    // The shot is taken only so that painting runs, which can raise the row's height.
    Shot();
    const int32_t raised = grid->Model().RowHeight(1);
    // The raised height is fed back into CellParts to check that the icon box now gets its full 48
    // pixels.
    const TCellParts parts = CellParts(QRect(0, 0, 55, raised), 0, 1, grid->LineHeight());
    EXPECT_EQ(parts.ThumbBox.height(), 48);
}

TEST_F(ScanGridWidgetTest, EndMessageStaysOnceTheScanIsOver)
{
    host.Status = ssRun;
    // The grid is empty, so the running animation is what inks cell (1, 1).
    grid->StartWaitTimer();
    EXPECT_TRUE(grid->IsSearchingAnimationRunning());
    const QRect cell = grid->CellRect(1, 1);
    EXPECT_TRUE(HasInk(Shot(), cell, Rgb(kCellBack)));

    host.Status = ssEnded;
    // One tick after the scan ends stops the animation, yet the cell keeps ink: the end message
    // takes its place.
    grid->SearchingTick();
    EXPECT_FALSE(grid->IsSearchingAnimationRunning());
    EXPECT_TRUE(HasInk(Shot(), cell, Rgb(kCellBack)));

    // A scan that found something stops the animation with its first group.
    host.Status = ssRun;
    grid->StartWaitTimer();
    Take({Group(images, {1, 2})}, 1);
    // The group arrives without any tick, so the batch itself stops the animation.
    EXPECT_FALSE(grid->IsSearchingAnimationRunning());
}

TEST_F(ScanGridWidgetTest, DegreeOfSimilarityShowsAfterTheMasterOnly)
{
    device.Kind = 1;
    device.Crit.Sensibility = 6;
    TGroupItems* a = Group(images, {1, 2, 3});
    for (TScanItem* item : a->Items()) {
        // Every file gets the same 640x480 image information.
        item->RowImage.Set(kTfHasInfo, 1);
        item->RowImage.Set(kTfWidth, 640);
        item->RowImage.Set(kTfHeight, 480);
    }
    Take({a}, 1);
    auto halves = [this](int32_t col) {
        const TCellParts parts = CellParts(grid->CellRect(col, 1), 2, 1, grid->LineHeight());
        const QRect left(parts.TextX, parts.LineY(3), parts.TextWidth / 2, parts.LineHeight);
        // The shot is taken inside the lambda, so each call sees the grid after ShowSimilarity.
        const QImage shot = Shot();
        return std::make_pair(HasInk(shot, left, Rgb(kDataBack)),
                              HasInk(shot, left.translated(parts.TextWidth / 2, 0), Rgb(kDataBack)));
    };
    // Before ShowSimilarity, only the left half of the line has ink.
    EXPECT_EQ(halves(2), std::make_pair(true, false));
    grid->Model().ShowSimilarity(true);
    for (int32_t col : {1, 2, 3})
        EXPECT_EQ(halves(col), std::make_pair(true, col >= 2)) << col;
}

TEST_F(ScanGridWidgetTest, RefreshShowsFilesGoneFromDiskAsDeleted)
{
    const QString root = home.path() + QStringLiteral("/grid");
    QDir().mkpath(root);
    auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
    for (const char* name : {"a.jpg", "b.jpg"}) {
        // Each file is real and 3 bytes long. Its recorded last write time comes from disk, so a
        // later refresh can compare against it.
        QFile file(root + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        items.push_back(Make(root, QLatin1String(name), 3));
        platform::FileFacts facts;
        // readFileFacts must return 0 here, or the recorded time would be meaningless.
        ASSERT_EQ(platform::readFileFacts(file.fileName(), facts), 0u);
        items.back()->RowImage.Set(kTfLastWriteTime, facts.lastWriteTime);
        group->AddItem(items.back().get());
    }
    groups.push_back(std::move(group));
    // While its thumbnail is being made the file's picture box stays empty;
    // a finished attempt would draw the type's icon there.
    const auto hold = std::make_shared<DecodeHold>();
    // The hold is installed before the batch, so no thumbnail can finish before the checks.
    DecodeHold::Install(grid->ThumbnailTh(), hold);
    Take({groups.back().get()}, 1);
    // b.jpg is removed from disk without the grid being told.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/b.jpg")));
    const TCellParts parts = CellParts(grid->CellRect(2, 1), 2, 1, grid->LineHeight());
    EXPECT_FALSE(HasInk(Shot(), parts.ThumbBox, Rgb(kTopBack)));
    // The last item is b.jpg, whose thumbnail job is still queued behind the hold.
    EXPECT_EQ(State(items.back().get()).ThumbStatus.load(), kThumbQueued);
    host.WaitPanel = true;
    // While the wait panel is up, the refresh is refused and the state stays in place.
    EXPECT_FALSE(grid->RefreshDisplay());
    EXPECT_EQ(State(items.back().get()).State, kItemInPlace);
    host.WaitPanel = false;
    // With the panel gone, the refresh marks b.jpg deleted, leaves a.jpg in place, and hides the
    // metadata once.
    EXPECT_TRUE(grid->RefreshDisplay());
    EXPECT_EQ(State(items.back().get()).State, kItemDeleted);
    EXPECT_EQ(State(items[items.size() - 2].get()).State, kItemInPlace);
    EXPECT_TRUE(HasInk(Shot(), parts.ThumbBox, Rgb(kTopBack)));
    EXPECT_EQ(host.MetadataHides, 1);
    // Lets the held decodes go before the grid is destroyed in TearDown.
    hold->Release();

    // The unique files only once the scan is over.
    host.Status = ssRun;
    EXPECT_FALSE(grid->ShowUniqueFiles(true));
    host.Status = ssEnded;
    EXPECT_TRUE(grid->ShowUniqueFiles(true));
    EXPECT_TRUE(grid->Model().IsUniqueView());
}

TEST_F(ScanGridWidgetTest, SearchingShowsTheThemesFramesInTurn)
{
    // Two 66x66 frames, solid red and solid green, are added to the progress list so that each can
    // be found by its colour.
    const QRgb frameColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0)};
    for (QRgb colour : frameColours) {
        QImage frame(66, 66, QImage::Format_ARGB32);
        frame.fill(colour);
        ThemeValues().ilProgressCell.Add(frame);
    }
    auto shows = [this](QRgb colour) {
        const QImage shot = Shot();
        const QRect cell = grid->CellRect(1, 1);
        // Scans down the cell's centre column for any pixel of the given colour.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            if ((shot.pixel(cell.center().x(), y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
        return false;
    };
    host.Status = ssRun;
    grid->StartWaitTimer();
    EXPECT_TRUE(shows(frameColours[0]));
    EXPECT_FALSE(shows(frameColours[1]));
    // Each tick moves on one frame and wraps after the last: 0, then 1, then 0.
    grid->SearchingTick();
    EXPECT_TRUE(shows(frameColours[1]));
    grid->SearchingTick();
    EXPECT_TRUE(shows(frameColours[0]));
    host.Status = ssEnded;
    // One tick after the scan ends shows neither frame.
    grid->SearchingTick();
    EXPECT_FALSE(shows(frameColours[0]));
    EXPECT_FALSE(shows(frameColours[1]));
}

TEST_F(ScanGridWidgetTest, ScrollingIsByWholeCellsAndKeepsTheFixedOnes)
{
    std::vector<TGroupItems*> list;
    for (int i = 0; i < 30; ++i)
        list.push_back(Group(exact, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    Take(list, 0);
    grid->verticalScrollBar()->setValue(5);
    grid->horizontalScrollBar()->setValue(2);
    // Scroll value v makes v + 1 the first scrolled row or column past the fixed ones: 5 gives row
    // 6 and 2 gives column 3.
    EXPECT_EQ(grid->TopRow(), 6);
    EXPECT_EQ(grid->LeftCol(), 3);
    const QRect first = grid->CellRect(3, 6);
    // The first scrolled cell begins one pixel after the fixed column and row, at their one-pixel
    // grid line.
    EXPECT_EQ(first.left(), grid->Model().ColWidth(0) + 1);
    EXPECT_EQ(first.top(), grid->Model().RowHeight(0) + 1);
    EXPECT_EQ(grid->CellAt(first.center()), (TCell{3, 6}));
    // A point at x = 2 falls in the fixed group column 0.
    EXPECT_EQ(grid->CellAt(QPoint(2, first.center().y())), (TCell{0, 6}));
    // Column 2 is scrolled out of view, so its rect is empty.
    EXPECT_TRUE(grid->CellRect(2, 6).isEmpty());
    // Processing events lets pending layout updates run before the bar's visibility is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    // With 30 group rows, value 29 brings row 30, the last one, to the top.
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 29);

    // One wheel notch is one row, with Shift one column.
    auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(200, 200);
        // The delta is always vertical; the grid turns it into a column step when Shift is held.
        QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->viewport(), &event);
    };
    wheel(-120, {});
    EXPECT_EQ(grid->TopRow(), 7);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(grid->LeftCol(), 2);
    for (int i = 0; i < 10; ++i)
        wheel(120, {});
    // Ten notches up from row 7 stop at row 1, the first scrollable row.
    EXPECT_EQ(grid->TopRow(), 1);
}

// The horizontal bar reaches only as far as shows the last column whole:
// a grid whose columns all fit has none, and scrolling to the end of one
// that does not leaves no empty space after its last column.
TEST_F(ScanGridWidgetTest, ColumnsScrollOnlyAsFarAsTheLastColumn)
{
    const struct {
        const char* what;
        int files;
        int width;
    } cases[] = {
        {"every column fits", 3, 1300},
        {"at the widest screen", 9, 1920},
        {"too many columns", 9, 1300},
        {"a narrow grid", 9, 500},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh grid, which destroys the previous one.
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2);
        grid->resize(c.width, 600);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        Take({c.files == 3 ? Group(exact, {1, 2, 3}) : Group(exact, {1, 2, 3, 4, 5, 6, 7, 8, 9})}, 0);
        QCoreApplication::processEvents();
        const TScanGridModel& model = grid->Model();
        // The total counts each column plus its one-pixel line.
        int32_t all = model.ColWidth(0) + 1;
        for (int32_t col = 1; col < model.ColCount(); ++col)
            all += model.ColWidth(col) + 1;
        QScrollBar* bar = grid->horizontalScrollBar();
        const bool fits = all <= grid->viewport()->width();
        EXPECT_EQ(bar->maximum() == 0, fits) << c.what;
        EXPECT_EQ(bar->isVisible(), !fits) << c.what;
        // Scrolled to the end, the last column must be whole and inside the viewport.
        bar->setValue(bar->maximum());
        const QRect last = grid->CellRect(model.ColCount() - 1, 1);
        EXPECT_FALSE(last.isEmpty()) << c.what;
        EXPECT_LE(last.right(), grid->viewport()->width()) << c.what;
        // One column further left would have hidden the last one.
        if (!fits) {
            const int32_t left = grid->LeftCol() - 1;
            // Sums the widths from one column left of the current first column, with the fixed
            // column included.
            int32_t span = model.ColWidth(0) + 1;
            for (int32_t col = left; col < model.ColCount(); ++col)
                span += model.ColWidth(col) + 1;
            EXPECT_GT(span, grid->viewport()->width()) << c.what;
        }
    }
}

} // namespace

namespace {

class ScanGridColumnTest : public ScanGridWidgetTest {
protected:
    // Drags the right border of `col` by `dx` in the header row.
    void DragBorder(int32_t col, int32_t dx, Qt::KeyboardModifiers modifiers = {})
    {
        // The press lands one pixel right of the cell, on its border in the header row.
        const QRect cell = grid->CellRect(col, 0);
        const QPoint from(cell.right() + 1, cell.center().y());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, modifiers, from);
        // The move is built by hand so it carries the held left button.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)), grid->viewport()->mapToGlobal(QPointF(from)),
                         Qt::NoButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(grid->viewport(), &move);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, modifiers, from + QPoint(dx, 0));
        // Flushes the updates posted during the drag before the test reads widths.
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(ScanGridColumnTest, NarrowerSnapsBackWiderStaysAndCtrlEqualizes)
{
    Take({Group(images, {1, 2, 3, 4})}, 1);
    const TScanGridModel& model = grid->Model();
    const int32_t standard = model.ColWidth(2);
    DragBorder(2, -60);
    // Dragging 60 pixels narrower snaps the column back to its standard width.
    EXPECT_EQ(model.ColWidth(2), standard);
    DragBorder(2, 40);
    EXPECT_EQ(model.ColWidth(2), standard + 40);
    // Widening one column leaves its neighbour at the standard width.
    EXPECT_EQ(model.ColWidth(3), standard);
    DragBorder(3, 20, Qt::ControlModifier);
    for (int32_t col = 1; col < model.ColCount(); ++col)
        EXPECT_EQ(model.ColWidth(col), standard + 20) << col;

    // The group column sizes freely and equalizes nothing.
    DragBorder(0, -30, Qt::ControlModifier);
    // The group column starts at GroupColumnWidth(2, false, 1.0f) and loses exactly the 30 pixels
    // dragged.
    EXPECT_EQ(model.ColWidth(0), GroupColumnWidth(2, false, 1.0f) - 30);
    EXPECT_EQ(model.ColWidth(1), standard + 20);
}

TEST_F(ScanGridColumnTest, CollapsedGroupColumnKeepsItsTenPixels)
{
    Take({Group(images, {1, 2})}, 1);
    grid->Model().CollapseGroupColumn(true);
    // Cell size changes in the order 0, 4, 1 must not widen the collapsed column.
    for (int32_t step : {0, 4, 1})
        grid->SetCellsSize(step);
    EXPECT_EQ(grid->Model().ColWidth(0), kCollapsedGroupColumn);
    // The first file column starts right after the collapsed column and its one-pixel line.
    EXPECT_EQ(grid->CellRect(1, 1).left(), kCollapsedGroupColumn + 1);
}

} // namespace

namespace {

TEST_F(ScanGridWidgetTest, WorkersReportThroughMessagesAndAreJoinedFirst)
{
    TGroupItems* a = Group(images, {1, 2, 3});
    Take({a}, 1);
    for (TScanItem* item : a->Items())
        ASSERT_TRUE(!grid->InfoTh().PushItem(item, grid->Handle()));
    ASSERT_EQ(grid->Thumbnails().Push(*a->Items()[0], -1, true), 0);
    grid->SGExifTh().PushItem(a->Items()[1], grid->Handle());
    // The reports arrive on this thread only: one for the emptied
    // information queue, the thumbnail's two and the metadata's one; the
    // cells painted meanwhile ask for their thumbnails too, which adds
    // reports of their own.
    while (grid->WorkerReports() < 4)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(grid->WorkerReports(), 4);

    // Freed while its workers still have jobs: they are joined before the
    // grid goes, and what they posted is dropped.
    for (int round = 0; round < 20; ++round) {
        for (TScanItem* item : a->Items()) {
            grid->InfoTh().PushItem(item, grid->Handle());
            grid->Thumbnails().Push(*item, -1, round % 2 == 0);
        }
    }
    grid.reset();
    QCoreApplication::sendPostedEvents();
}

} // namespace

namespace {

class ScanGridHintTest : public ScanGridWidgetTest {
protected:
    void MoveTo(const QPoint& point)
    {
        // The move carries no button, as a plain hover does.
        QMouseEvent move(QEvent::MouseMove, QPointF(point), grid->viewport()->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
    }
    QRect Block(int32_t col, int32_t row) const
    {
        // The text block of a file's cell, at the grid's current cell size.
        return CellTextBlock(grid->CellRect(col, row), grid->Model().CellsSizeIndex(), 1, grid->LineHeight());
    }
};

using TState = TCellHintTimer::TState;

TEST_F(ScanGridHintTest, HintWaitsShowsAndExpiresByTheTimersBeats)
{
    Take({Group(images, {1, 2, 3})}, 1);
    // The picture part of a cell never starts the hint timer.
    MoveTo(grid->CellRect(1, 1).topLeft() + QPoint(20, 20)); // on the picture
    EXPECT_EQ(grid->CellHintState(), TState::OverCell);
    EXPECT_FALSE(grid->IsCellHintTimerRunning());
    MoveTo(Block(1, 1).center());
    EXPECT_EQ(grid->CellHintState(), TState::Waiting);
    EXPECT_TRUE(grid->IsCellHintTimerRunning());
    // The first tick shows the hint and the second one expires it, so no real time is needed.
    grid->CellHintTick();
    EXPECT_EQ(grid->CellHintState(), TState::Shown);
    MoveTo(Block(1, 1).center() + QPoint(1, 0)); // a move keeps it shown
    EXPECT_EQ(grid->CellHintState(), TState::Shown);
    grid->CellHintTick();
    EXPECT_EQ(grid->CellHintState(), TState::Expired);
    EXPECT_FALSE(grid->IsCellHintTimerRunning());

    MoveTo(Block(2, 1).center());
    EXPECT_EQ(grid->CellHintState(), TState::Waiting);
    // Three files fill columns 1 to 3, so column 4 holds no file and stops the timer.
    MoveTo(grid->CellRect(4, 1).center()); // no file there
    EXPECT_EQ(grid->CellHintState(), TState::OverCell);
    EXPECT_FALSE(grid->IsCellHintTimerRunning());
}

TEST_F(ScanGridHintTest, OptionOffNeverStartsTheTimer)
{
    // With the option off, hovering over text leaves the state at OverCell.
    host.CellHint = false;
    Take({Group(images, {1, 2})}, 1);
    MoveTo(Block(1, 1).center());
    EXPECT_EQ(grid->CellHintState(), TState::OverCell);
    EXPECT_FALSE(grid->IsCellHintTimerRunning());
}

} // namespace

namespace {

// The page as far as the grid reports to it.
class RecordingPage : public scantest::FakePage {
public:
    using FakePage::FakePage;
    // Keeps only the last reported selection. A Count of -1 means nothing has been reported yet.
    void SetStatusBarSelection(int32_t count, uint64_t volume) override
    {
        Count = count;
        Volume = volume;
    }
    void SetStatusBarItem(const TScanItem* item) override { Item = item; }
    int32_t Count = -1;
    uint64_t Volume = 0;
    const TScanItem* Item = nullptr;
};

class ScanGridPageTest : public ScanGridWidgetTest {
protected:
    void SetUp() override
    {
        ScanGridWidgetTest::SetUp();
        // The page is linked before any test runs, so every selection change reaches it.
        host.PageView = &page;
    }
    void TearDown() override
    {
        // The grid goes before the page is unlinked, so it never reports to a cleared host.
        grid.reset();
        host.PageView = nullptr;
        ScanGridWidgetTest::TearDown();
    }
    scantest::Journal journal;
    RecordingPage page{journal};
};

TEST_F(ScanGridPageTest, CtrlDragMovesAFileWithinItsRow)
{
    TGroupItems* a = Group(exact, {1, 2, 3});
    Take({a}, 0);
    const std::vector<TScanItem*> before = a->Items();
    auto send = [this](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // Every event carries Ctrl and has the left button as its trigger.
        QMouseEvent event(type, QPointF(at), grid->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                          Qt::ControlModifier);
        QCoreApplication::sendEvent(grid->viewport(), &event);
    };
    auto drag = [&](int32_t fromCol, const QPoint& to) {
        const QPoint start = grid->CellRect(fromCol, 1).center();
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        EXPECT_TRUE(grid->IsDragging());
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        EXPECT_FALSE(grid->IsDragging());
    };
    const QRect third = grid->CellRect(3, 1);
    // A drop in the middle of column 3 is refused and leaves the order as before.
    drag(1, third.center()); // the middle of a cell takes no drop
    EXPECT_EQ(a->Items(), before);
    // A drop 5 pixels inside the right edge of column 3 moves the first file to the end: the order
    // becomes 2, 3, 1.
    drag(1, QPoint(third.right() - 5, third.center().y()));
    EXPECT_EQ(a->Items(), (std::vector<TScanItem*>{before[1], before[2], before[0]}));
    // The new first file, of size 2, is now the master.
    EXPECT_EQ(grid->Model().MasterVolume(), 2u);
    // Only the real move refreshes the counters.
    EXPECT_EQ(page.CounterRefreshes, 1);

    // Pressed and let go in place: the press toggles, nothing moves.
    const QPoint still = grid->CellRect(2, 1).center();
    send(QEvent::MouseButtonPress, still, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, still, Qt::NoButton);
    EXPECT_FALSE(grid->IsDragging());
    // A press and release in place toggles the selection but leaves file 3 second in the row.
    EXPECT_EQ(a->Items()[1], before[2]);
}

class RecordingInput : public TScanGridInput {
public:
    QStringList& calls;
    explicit RecordingInput(QStringList& list)
        : calls(list)
    {
    }
    // Records each popup with its cell.
    void PopupAt(TCell cell, const QPoint&) override { calls << QStringLiteral("popup %1 %2").arg(cell.Col).arg(cell.Row); }
    bool KeyDown(int key, Qt::KeyboardModifiers) override
    {
        calls << QStringLiteral("key %1").arg(key);
        // Records every key but reports only F5 as handled.
        return key == Qt::Key_F5;
    }
};

TEST_F(ScanGridWidgetTest, PopupAndKeysReachTheInstalledCommands)
{
    Take({Group(images, {1, 2})}, 1);
    QStringList calls;
    grid->SetInput(std::make_unique<RecordingInput>(calls));
    const QPoint at = grid->CellRect(2, 1).center();
    QContextMenuEvent popup(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid->viewport(), &popup);
    // The context menu event also sets the cell used for the mouse-down before the popup is
    // called.
    EXPECT_EQ(grid->MouseDownCell(), (TCell{2, 1}));
    QTest::keyClick(grid.get(), Qt::Key_F5);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("popup 2 1"), QStringLiteral("key %1").arg(int(Qt::Key_F5))}));

    // The stand-in takes nothing.
    grid->SetInput(nullptr);
    QCoreApplication::sendEvent(grid->viewport(), &popup);
    QTest::keyClick(grid.get(), Qt::Key_F5);
    // With no input installed, neither the popup nor F5 reaches the list, which stays at its two
    // entries.
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(ScanGridPageTest, SelectionCountAndVolumeReachThePage)
{
    TGroupItems* a = Group(exact, {5, 7, 11});
    Take({a}, 0);
    Click(0, 1);
    // A click on the group cell reports all three files: 5 + 7 + 11 = 23.
    EXPECT_EQ(page.Count, 3);
    EXPECT_EQ(page.Volume, 23u);
    Click(3, 1, Qt::ControlModifier);
    EXPECT_EQ(page.Count, 2);
    // Ctrl on column 3 drops the 11-byte file: 2 files, 5 + 7 = 12.
    EXPECT_EQ(page.Volume, 12u);
    QMouseEvent move(QEvent::MouseMove, QPointF(grid->CellRect(2, 1).center()), QPointF(), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
    // Hovering over column 2 reports its file, item 1, to the status bar.
    EXPECT_EQ(page.Item, a->Items()[1]);
}

} // namespace

namespace {

TEST_F(ScanGridWidgetTest, NameBytesThatAreNoUtf8ShowAsReplacementCharacters)
{
    items.push_back(Make(QStringLiteral("/data"), platform::nameFromBytes("caf\xE9.jpg"), 1));
    // A name byte that is not valid UTF-8 shows as U+FFFD in the cell text.
    EXPECT_EQ(CellNameText(*items.back()), QStringLiteral("caf\uFFFD.jpg"));
    items.push_back(Make(QStringLiteral("/data"), QStringLiteral("café.jpg"), 1));
    // A name given as a proper string shows unchanged, accent included.
    EXPECT_EQ(CellNameText(*items.back()), QStringLiteral("café.jpg"));
}

} // namespace
