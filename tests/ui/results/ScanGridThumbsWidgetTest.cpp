#include "ScanGridTestSupport.h"

#include "filekinds/IdCardsCard.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemGroupState.h"
#include "settings/Settings.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridCellLayout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace {

using scangridtest::FakePool;
using scangridtest::GridFixture;

class GridThumbsWidgetTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        ASSERT_TRUE(files.isValid());
        card.FT = FT_IMAGE;
        card.eCodecThumb = eCodecShellThumb;
        card.eCodecViewer = eCodecImageReader;
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(files.path() + QStringLiteral("/p.jpg")));
    }
    void TearDown() override
    {
        grid.reset();
        GridFixture::TearDown();
    }

    // Groups of five pictures, all copies of one file under names of their
    // own; `prepare` sets the grid up before it first paints.
    void Fill(int groups, std::function<bool()> start = {},
              const std::function<void(TScanDrawGrid&)>& prepare = {})
    {
        TGroupsUpdate batch;
        batch.Init(1);
        for (int g = 0; g < groups; ++g) {
            auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
            for (int i = 0; i < 5; ++i) {
                const QString name = QStringLiteral("g%1_%2.%3").arg(g).arg(i).arg(extension);
                QFile::copy(files.path() + QStringLiteral("/p.") + extension, files.path() + u'/' + name);
                items.push_back(Make(files.path(), name, 1000));
                items.back()->Card = &card;
                group->AddItem(items.back().get());
            }
            groups_.push_back(std::move(group));
            batch.AddNewGroup(groups_.back().get());
        }
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2, std::move(start));
        grid->resize(1300, 700);
        grid->ThumbnailTh().BeforeDecode = [this](const TThumbnailJob&) {
            const std::lock_guard lock(seamLock);
            decodeThreads.insert(QThread::currentThread());
        };
        grid->TakeBatch(batch);
        if (prepare)
            prepare(*grid);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    // Whether a file of the grid waits for its thumbnail job, or is in one.
    bool ThumbnailJobsLeft() const
    {
        for (const TGroupItems* group : grid->Model().Groups())
            for (const TScanItem* item : group->Items())
                if (item->GroupState->ThumbStatus.load() == kThumbQueued)
                    return true;
        return false;
    }

    // Lets the paints, the jobs and the look-ahead run until nothing is left
    // to do: no file waits for its thumbnail, however long a loaded machine
    // takes over one decode, and then no report comes for a while, so that
    // what the last one asked for (a paint, the look-ahead) is done too.
    void Settle()
    {
        int32_t before = -1;
        int quiet = 0;
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && quiet < 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(20);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            quiet = grid->WorkerReports() == before && !ThumbnailJobsLeft() ? quiet + 1 : 0;
            before = grid->WorkerReports();
        }
    }

    uint8_t StatusAt(int32_t col, int32_t row) { return grid->Model().GetCellItem(col, row)->GroupState->ThumbStatus.load(); }

    // The colour at the centre of a cell's picture area.
    QColor PictureColour(const QImage& shot, int32_t col, int32_t row)
    {
        const QRect cell = grid->CellRect(col, row);
        const TCellParts parts = CellParts(cell, 2, 1, grid->LineHeight());
        return shot.pixelColor(parts.Thumb.center());
    }

    QTemporaryDir files;
    // Of the picture p.<extension> that every file copies.
    QString extension = QStringLiteral("jpg");
    IdCard card;
    std::vector<std::unique_ptr<TGroupItems>> groups_;
    std::unique_ptr<TScanDrawGrid> grid;
    std::mutex seamLock;
    std::set<QThread*> decodeThreads;
};

TEST_F(GridThumbsWidgetTest, VisibleCellsShowTheirThumbnailsAndTheLookAheadStopsTenRowsBelow)
{
    Fill(40);
    Settle();
    int32_t lastVisible = 1;
    const auto shown = [this](int32_t row) {
        const QRect rect = grid->CellRect(1, row);
        return !rect.isEmpty() && rect.top() < grid->viewport()->height();
    };
    while (lastVisible + 1 < grid->Model().RowCount() && shown(lastVisible + 1))
        ++lastVisible;
    ASSERT_LT(lastVisible + 11, grid->Model().RowCount());
    for (int32_t row = 1; row <= lastVisible + 10; ++row)
        EXPECT_EQ(StatusAt(1, row), kThumbOwnCache) << row;
    EXPECT_EQ(StatusAt(1, lastVisible + 11), kThumbNone);
    // The red picture shows in a visible cell's thumbnail box.
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect cell = grid->CellRect(1, 1);
    const QColor ink = shot.pixelColor(cell.center().x(), cell.top() + cell.height() / 3);
    EXPECT_TRUE(ink.red() > 240 && ink.green() < 16 && ink.blue() < 16) << ink.name().toStdString();
    // Every decode ran on the thumbnail thread.
    ASSERT_FALSE(decodeThreads.empty());
    EXPECT_EQ(decodeThreads.count(QThread::currentThread()), 0u);

    // The refresh makes every thumbnail again: none is held or counted, and
    // the next paint asks anew.
    EXPECT_GT(grid->Thumbnails().BitmapCount(), 0);
    // Only the thumbnails: the files stay in place.
    const int32_t refresh = Settings.SDGRefresh;
    Settings.SDGRefresh = 0;
    ASSERT_TRUE(grid->RefreshDisplay());
    Settings.SDGRefresh = refresh;
    EXPECT_EQ(grid->Thumbnails().BitmapCount(), 0);
    EXPECT_EQ(StatusAt(1, lastVisible + 1), kThumbNone);
    Settle();
    EXPECT_EQ(StatusAt(1, 1), kThumbOwnCache);
    EXPECT_GT(grid->Thumbnails().BitmapCount(), 0);
}

// Each larger step shows a larger picture: the step's side, or the cell's
// box where that is narrower; the row grows to hold the whole picture above
// the texts.
TEST_F(GridThumbsWidgetTest, ThePictureGrowsWithTheStepAndItsRowMakesRoom)
{
    QImage large(1200, 900, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(large.save(files.path() + QStringLiteral("/p.jpg")));
    int32_t previous = 0;
    for (int32_t step = 1; step < 5; ++step) {
        Fill(1, {}, [step](TScanDrawGrid& g) { g.SetCellsSize(step); });
        Settle();
        const QImage shot = grid->viewport()->grab().toImage();
        const QRect cell = grid->CellRect(1, 1);
        const TCellParts parts = CellParts(cell, step, 1, grid->LineHeight());
        const auto red = [&shot](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            return c.red() > 200 && c.green() < 60 && c.blue() < 60;
        };
        const int y = parts.ThumbBox.center().y();
        int width = 0;
        for (int x = parts.ThumbBox.left(); x <= parts.ThumbBox.right(); ++x)
            width += red(x, y) ? 1 : 0;
        int height = 0;
        for (int yy = cell.top(); yy <= cell.bottom(); ++yy)
            height += red(parts.ThumbBox.center().x(), yy) ? 1 : 0;
        const int expected = std::min(CellLayout(step).ThumbSize, parts.ThumbBox.width());
        EXPECT_NEAR(width, expected, 2) << "step " << step;
        EXPECT_NEAR(height, expected * 3 / 4, 2) << "step " << step;
        EXPECT_GT(width, previous) << "step " << step;
        // Nothing of the picture runs into the texts.
        EXPECT_FALSE(red(parts.ThumbBox.center().x(), parts.Texts.top() + 1)) << "step " << step;
        previous = width;
    }
}

// A picture whose kind keeps its alpha shows the light checkerboard through
// its transparent part; other kinds draw their thumbnail alone.
TEST_F(GridThumbsWidgetTest, TransparentPartsOfAPictureShowTheCheckerboardWhereItsKindKeepsAlpha)
{
    // Left half transparent, right half opaque blue.
    QImage picture(320, 240, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            picture.setPixelColor(x, y, Qt::blue);
    extension = QStringLiteral("png");
    ASSERT_TRUE(picture.save(files.path() + QStringLiteral("/p.png")));
    const QColor back(0xC8, 0xF6, 0xF5);
    const QColor squares(0xDD, 0xDD, 0xDD);
    struct Case {
        const char* what;
        uint8_t transparent;
        bool checkerboard;
    };
    for (const Case& c : {Case{"kept alpha", 1, true}, Case{"alpha dropped", 0, false}}) {
        SCOPED_TRACE(c.what);
        card.Transparent = c.transparent;
        Fill(1);
        Settle();
        ASSERT_EQ(StatusAt(1, 1), kThumbOwnCache);
        const QImage shot = grid->viewport()->grab().toImage();
        const QRect cell = grid->CellRect(1, 1);
        const TCellParts parts = CellParts(cell, 2, 1, grid->LineHeight());
        // The picture's row through the middle of the thumbnail box.
        const int y = parts.ThumbBox.center().y();
        int left = parts.ThumbBox.right();
        int right = parts.ThumbBox.left();
        for (int x = parts.ThumbBox.left(); x <= parts.ThumbBox.right(); ++x) {
            const QColor ink = shot.pixelColor(x, y);
            if (ink.blue() > 200 && ink.red() < 40 && ink.green() < 40) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        ASSERT_LT(left, right) << "no blue half";
        const int width = right - left + 1;
        // The transparent half, a little inside its edges.
        int backs = 0;
        int grey = 0;
        int others = 0;
        for (int x = left - width + 2; x < left - 1; ++x) {
            for (int row = y - 20; row <= y + 20; ++row) {
                const QColor ink = shot.pixelColor(x, row);
                backs += ink == back ? 1 : 0;
                grey += ink == squares ? 1 : 0;
                others += ink != back && ink != squares ? 1 : 0;
            }
        }
        if (c.checkerboard) {
            EXPECT_GT(backs, 0);
            EXPECT_GT(grey, 0);
            EXPECT_EQ(others, 0);
        } else {
            EXPECT_EQ(backs + grey, 0);
        }
        grid.reset();
        groups_.clear();
    }
}

TEST_F(GridThumbsWidgetTest, AViewOfMoreCellsThanTrimmingStartsFromKeepsEveryThumbnailItShows)
{
    Fill(40);
    grid->resize(1300, 3200);
    // The visible files, and how many of them hold their thumbnail.
    const auto visible = [&](int32_t& held) {
        std::vector<const TScanItem*> found;
        held = 0;
        for (int32_t row = grid->TopRow(); row < grid->Model().RowCount(); ++row) {
            const QRect rect = grid->CellRect(1, row);
            if (rect.isEmpty() || rect.bottom() >= grid->viewport()->height())
                break;
            for (int32_t col = 1; col < grid->Model().ColCount(); ++col)
                if (const TScanItem* item = grid->Model().GetCellItem(col, row)) {
                    found.push_back(item);
                    held += item->GroupState->Thumbnail != nullptr ? 1 : 0;
                }
        }
        return found;
    };
    // Waits on the thumbnails themselves, not on a quiet spell: a loaded
    // machine may pause between two decodes for longer than any spell.
    int32_t held = 0;
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && visible(held).size() != size_t(held)) {
        grid->viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    Settle();
    grid->viewport()->repaint();
    for (const TScanItem* item : visible(held))
        EXPECT_NE(item->GroupState->Thumbnail, nullptr) << item->Name->toStdString();
    ASSERT_GT(visible(held).size(), size_t(TGridThumbnails::kTrimFrom));
}

TEST_F(GridThumbsWidgetTest, AFailedStartRefusesEveryJobWhileCachedThumbnailsAndTypeIconsStillShow)
{
    const auto solid = [](QColor colour) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    };
    Fill(1, [] { return false; }, [&](TScanDrawGrid& g) {
        // The start fails on the thread, and only from then on are jobs
        // refused: the first paint comes after it.
        const QDeadlineTimer started(120000);
        while (!g.ThumbnailTh().StartFailed() && !started.hasExpired())
            QThread::msleep(2);
        TGridThumbnails& thumbs = g.Thumbnails();
        thumbs.OwnCacheExists = [](const TScanItem& item) { return *item.Name == QStringLiteral("g0_0.jpg"); };
        thumbs.OwnCache = [&](const TScanItem&, int32_t, QString&) { return solid(Qt::red); };
        thumbs.DesktopCache = [&](const QString& path, int) {
            TCachedThumbnail answer;
            if (path.endsWith(QStringLiteral("g0_1.jpg"))) {
                answer.Result = TCachedThumbnail::Found;
                answer.Image = solid(Qt::green);
            }
            return answer;
        };
        g.IconCache().Lookup = [](const QMimeType&) {
            QPixmap blue(48, 48);
            blue.fill(Qt::blue);
            return QIcon(blue);
        };
        // An empty file has no thumbnail: its type icon shows.
        g.Model().GetCellItem(5, 1)->Size = 0;
    });
    Settle();
    ASSERT_TRUE(grid->ThumbnailTh().StartFailed());
    grid->viewport()->repaint();
    Settle();
    const QImage shot = grid->viewport()->grab().toImage();
    struct Case {
        int32_t col;
        uint8_t status;
        QColor shown; // invalid: only the picture area's own colour
    };
    for (const Case& c : {Case{1, kThumbOwnCache, Qt::red}, Case{2, kThumbSystemCache, Qt::green},
                          Case{3, kThumbNone, QColor()}, Case{4, kThumbNone, QColor()}, Case{5, kThumbFailed, Qt::blue}}) {
        SCOPED_TRACE(c.col);
        const TScanItem& item = *grid->Model().GetCellItem(c.col, 1);
        EXPECT_EQ(item.GroupState->ThumbStatus.load(), c.status);
        // Refused jobs used none of the file's tries: a later paint asks again.
        EXPECT_EQ(item.GroupState->ThumbAttempts, 0);
        const QColor colour = PictureColour(shot, c.col, 1);
        if (c.shown.isValid())
            EXPECT_EQ(colour, c.shown) << colour.name().toStdString();
        else
            EXPECT_TRUE(colour != QColor(Qt::red) && colour != QColor(Qt::green) && colour != QColor(Qt::blue))
                << colour.name().toStdString();
    }
    EXPECT_TRUE(decodeThreads.empty());
}

} // namespace
