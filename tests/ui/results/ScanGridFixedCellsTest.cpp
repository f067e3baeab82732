/*
 * Tests the grid's fixed cells: header texts, group cell texts, how a collapsed group column
 * paints, and which group picture is drawn. SetUp saves the whole theme, then sets known
 * fixed-cell colours and four solid-colour group icons, so a single sampled pixel shows what was
 * painted. Show builds a fresh grid, lets a caller adjust it, feeds it one batch of groups and
 * waits until it is exposed. Shot grabs the viewport, and the tests compare its pixels with the
 * theme values.
 */
#include "ScanGridTestSupport.h"

#include "filekinds/IdCardsCard.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemGroupState.h"
#include "ui/look/ThemeValues.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridFixedCells.h"
#include "ui/results/ScanGridSizes.h"

#include <QImage>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

constexpr TColor kFixedBack = 0xC0C0C0;
constexpr TColor kBorder = 0x808080;

QRgb Rgb(TColor colour)
{
    // TColor keeps red in its low byte and blue in its third byte, so the bytes are swapped into
    // qRgb's order; for example 0x0000FF gives pure red.
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QImage Solid(QColor colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(HeaderAndGroupTexts, TheMasterColumnIsNamedOnlyAtTheLargerStepsOfAContentComparison)
{
    for (int32_t step = 0; step < kCellSizeSteps; ++step) {
        for (const bool compare : {false, true}) {
            // The name is added only when contents are compared and the step is at least 2; step 1
            // with a comparison still gives plain "1", and column 12 is never named.
            const bool named = compare && step >= 2;
            EXPECT_EQ(HeaderCellText(1, step, compare), named ? QStringLiteral("1 (Master file)") : QStringLiteral("1"))
                << step << compare;
            EXPECT_EQ(HeaderCellText(12, step, compare), QStringLiteral("12"));
        }
    }
}

class FixedCellsTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // Every field is copied before changes so that TearDown can put back the exact theme that
        // the other tests expect.
        saved = ThemeValues();
        TThemeValues& theme = ThemeValues();
        theme.ColorCellFixedBack = kFixedBack;
        theme.ColorFixedBorder = kBorder;
        theme.ilIconGPNormal.Clear();
        // Solid icons let one pixel tell which icon was drawn; the third one added, index 2, is
        // blue.
        for (QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow})
            theme.ilIconGPNormal.Add(Solid(colour, QSize(48, 60)));
    }
    void TearDown() override
    {
        // The grid is destroyed before the theme it paints with is restored.
        grid.reset();
        ThemeValues() = saved;
        GridFixture::TearDown();
    }

    void Show(std::vector<TGroupItems*> list, int8_t kind, const std::function<void(TScanDrawGrid&)>& prepare = {})
    {
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2);
        grid->resize(1300, 900);
        // The hook runs before the batch arrives, so anything it installs, such as thumbnail
        // sources, is in place before the first paint.
        if (prepare)
            prepare(*grid);
        TGroupsUpdate batch;
        batch.Init(kind);
        for (TGroupItems* group : list)
            batch.AddNewGroup(group);
        grid->TakeBatch(batch);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    }

    QImage Shot() { return grid->viewport()->grab().toImage(); }

    // The group cell of `row` below its number and values: the picture area.
    QRect PictureArea(int32_t row)
    {
        const QRect cell = grid->CellRect(1, row);
        // The picture starts below the volume icon row for size step 2, plus the height of the
        // column icons and a 3-pixel gap, and runs to the cell's bottom across column 0.
        const int32_t top = cell.top() + GroupColumnLayout(2).VolumeIconY + ThemeValues().ilColumn0.Height() + 3;
        return QRect(QPoint(0, top), QPoint(grid->Model().ColWidth(0) - 1, cell.bottom()));
    }

    TThemeValues saved;
    std::unique_ptr<TScanDrawGrid> grid;
};

TEST_F(FixedCellsTest, RowsCountTheirGroupsFilesAndVolumeLessTheFirstAndFollowTheOrderShown)
{
    TGroupItems* a = Group(images, {3000, 1000, 1000});
    TGroupItems* b = Group(images, {10, 10});
    Show({a, b}, 1);
    const TGroupCellTexts first = GroupCellTexts(1, *grid->Model().GetRowGroup(1), 2, false);
    EXPECT_EQ(first.RowNumber, QStringLiteral("001"));
    EXPECT_EQ(first.Files, QStringLiteral("3"));
    // The volume leaves out the first file: 1000 + 1000 = 2000 bytes, and 2000 / 1024 ≈ 1.95 KB.
    EXPECT_EQ(first.Volume, QStringLiteral("1.95 KB"));
    struct Case {
        int32_t step;
        bool compare;
        const char* caption2;
    };
    for (const Case& c : {Case{0, true, ""}, Case{2, false, "Volume"}, Case{3, true, "Dupl. Vol."}, Case{4, true, ""}}) {
        const TGroupCellTexts texts = GroupCellTexts(2, *b, c.step, c.compare);
        EXPECT_EQ(texts.RowNumber, QStringLiteral("002"));
        // Caption1 is present exactly when Caption2 is.
        EXPECT_EQ(texts.Caption1.isEmpty(), QString::fromLatin1(c.caption2).isEmpty()) << c.step;
        EXPECT_EQ(texts.Caption2, QString::fromLatin1(c.caption2)) << c.step;
    }
    // Hidden files count, and a group alone at the top is row 001.
    b->Items()[1]->GroupState->bHidden = true;
    // Given row 1, the texts say "001", and the hidden file is still counted.
    EXPECT_EQ(GroupCellTexts(1, *b, 2, false).Files, QStringLiteral("2"));
}

TEST_F(FixedCellsTest, ACollapsedGroupColumnShowsOnlyItsBackgroundAndFrame)
{
    Show({Group(images, {5, 5})}, 1);
    grid->Model().CollapseGroupColumn(true);
    grid->Relayout();
    const QImage shot = Shot();
    const QRect cell = grid->CellRect(1, 1);
    for (int32_t y = cell.top(); y <= cell.bottom(); ++y)
        for (int32_t x = 0; x < kCollapsedGroupColumn; ++x) {
            // Masking with 0xFFFFFF drops the alpha byte, so only the colour is compared.
            const QRgb pixel = shot.pixel(x, y) & 0xFFFFFF;
            // Within the collapsed width, each pixel must be either the fixed background or the
            // border colour.
            ASSERT_TRUE(pixel == (Rgb(kFixedBack) & 0xFFFFFF) || pixel == (Rgb(kBorder) & 0xFFFFFF)) << x << " " << y;
        }
}

TEST_F(FixedCellsTest, TheGroupPictureIsThePoolsIconOrTheFirstFilesThumbnail)
{
    TGroupItems* videosGroup = Group(videos, {7, 7});
    TGroupItems* identicalGroup = Group(exact, {9, 9});
    IdCard picture;
    picture.FT = FT_IMAGE;
    for (TScanItem* item : identicalGroup->Items())
        item->Card = &picture;
    // Media groups show their pool kind's icon: the third of the list.
    host.PictureKind = kGroupPicturePoolIcon;
    Show({videosGroup}, 2);
    EXPECT_EQ(Shot().pixelColor(PictureArea(1).center()), QColor(Qt::blue));

    // Identical content: the master's thumbnail, asked for with the group
    // cell's box.
    grid.reset();
    host.Identical = true;
    host.PictureKind = kGroupPictureThumbnail;
    // The cache hooks hand back a magenta square of whatever side the grid requests, so a magenta
    // pixel proves that the thumbnail path was taken.
    Show({identicalGroup}, 0, [](TScanDrawGrid& g) {
        g.Thumbnails().OwnCacheExists = [](const TScanItem&) { return true; };
        g.Thumbnails().OwnCache = [](const TScanItem&, int32_t side, QString&) {
            return Solid(Qt::magenta, QSize(side, side));
        };
    });
    EXPECT_EQ(Shot().pixelColor(PictureArea(1).center()), QColor(Qt::magenta));
    // The fetched thumbnail stays on the first file's group state.
    EXPECT_NE(identicalGroup->Items()[0]->GroupState->Thumbnail, nullptr);
}

} // namespace
