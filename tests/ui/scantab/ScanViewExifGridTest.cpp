// The metadata list on its own: its rows, popup commands, sizing and look.

#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/scantab/ScanViewExifGrid.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

constexpr TColor kFont = 0x000000;
constexpr TColor kBack = 0xF0F0F0; // 0x00BBGGRR
constexpr TColor kFixedBack = 0x80C0FF;

QRgb Rgb(TColor colour)
{
    // Reorders TColor's 0x00BBGGRR into Qt's red, green and blue. For example, kFixedBack 0x80C0FF
    // gives red 0xFF, green 0xC0 and blue 0x80.
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

class ExifGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is installed globally so the list can find its captions; TearDown removes
        // it again with SetLang(nullptr).
        auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
        // The theme values are global. They are saved whole before the three list colours are set
        // and restored in TearDown, so other tests keep their own look.
        saved = ThemeValues();
        ThemeValues().ColorExifFont = kFont;
        ThemeValues().ColorExifBack = kBack;
        ThemeValues().ColorExifFixedBack = kFixedBack;
        list = std::make_unique<TExifStringGrid>(nullptr);
        list->setGeometry(0, 0, 196, 70);
        // The tests below meet 92 again as column 0's first width (the drag starts at x 92) and 18
        // as the row height: rows lie 19 pixels apart and the ink count reads 18 lines.
        list->ApplyTemplateLook(92, 18);
        list->FitColumns();
        // MapOpener is static, so it outlives the fixture. Here it records each URL the list would
        // open, and TearDown clears it.
        TExifStringGrid::MapOpener() = [this](const QUrl& url) { opened.append(url.toString()); };
    }
    void TearDown() override
    {
        TExifStringGrid::MapOpener() = nullptr;
        list.reset();
        ThemeValues() = saved;
        SetLang(nullptr);
    }

    QTemporaryDir langFolder;
    TThemeValues saved;
    std::unique_ptr<TExifStringGrid> list;
    QStringList opened;
};

TEST_F(ExifGridTest, PositionRowMapItemAndCopy)
{
    list->FillExifGrid({"Model", "ISO", "Year"}, {"X100", "400", "1999"}, {"48,8583717346191", "2,29448103904724"});
    EXPECT_FALSE(list->isHidden());
    // One header row, the three named values, then the position row.
    ASSERT_EQ(list->RowCount(), 5);
    EXPECT_EQ(list->Cell(0, 0), QStringLiteral(" Metadata"));
    EXPECT_EQ(list->Cell(1, 4), QStringLiteral("48.85837, 2.294481"));
    // PopupOpening decides which popup items show; the map item shows only when coordinates were
    // filled.
    list->PopupOpening();
    EXPECT_TRUE(list->MapItem()->isVisible());
    list->MapItem()->trigger();
    EXPECT_EQ(opened, QStringList({"https://www.google.com/maps?q=48.8583717346191,2.29448103904724"}));

    list->FillExifGrid({"Model", "ISO", "Year"}, {"X100", "400", "1999"}, {});
    list->PopupOpening();
    EXPECT_FALSE(list->MapItem()->isVisible());
    EXPECT_TRUE(list->CopyItem()->isVisible());
    list->CopyItem()->trigger();
    // The copy drops the leading space the header cell has, underlines "Metadata\tValue" with 14
    // '=' (one per character), then writes one name-tab-value line per row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Metadata\tValue\n==============\nModel\tX100\nISO\t400\nYear\t1999\n"));
    // Without coordinates, calling ShowOnMap directly opens nothing, so only the earlier URL is
    // recorded.
    list->ShowOnMap();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ExifGridTest, DraggingColumnZeroKeepsTheWidthAndFewerRowsShorten)
{
    list->FillExifGrid({"Model", "ISO", "Year"}, {"X100", "400", "1999"}, {});
    const int total = list->ColWidth(0) + list->ColWidth(1);
    // The 195 of the two columns plus the one-pixel line between them fill the 196-wide list.
    EXPECT_EQ(total, 195);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // x 92 is the border after column 0. Dragging it 30 pixels right makes column 0 122 wide, and
    // column 1 gives up the same 30.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, QPoint(92, 30));
    QTest::mouseMove(list->viewport(), QPoint(122, 30));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, QPoint(122, 30));
    EXPECT_EQ(list->ColWidth(0), 122);
    EXPECT_EQ(list->ColWidth(0) + list->ColWidth(1), total);

    const int tall = list->height();
    // The list sets its own height from its rows: four rows of 19 plus one pixel gives 77, not the
    // 70 it was given.
    EXPECT_EQ(tall, 4 * 19 + 1);
    list->FillExifGrid({"Model"}, {"X100"}, {});
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_LT(list->height(), tall);
    // Hidden by an empty fill's caller, not by the fill: the rows stay.
    list->hide();
    list->FillExifGrid({}, {}, {});
    EXPECT_TRUE(list->isHidden());
}

TEST_F(ExifGridTest, AFramedListShowsEveryRowWithoutABarAndFitsItsColumnsInside)
{
    // The page's template look gives the list a frame.
    list->setFrameShape(QFrame::Box);
    ASSERT_GT(list->frameWidth(), 0);
    // Fitted again after the frame was added, so the columns fit the narrower viewport.
    list->FitColumns();
    list->FillExifGrid({"Model", "ISO", "Year", "GPS"}, {"X100", "400", "1999", "1, 2"}, {});
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // The list grows to hold all five rows, so the bar has nothing to scroll.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(list->ColWidth(0) + 1 + list->ColWidth(1), list->viewport()->width());
}

TEST_F(ExifGridTest, ThemeColoursAndBoldHeader)
{
    // The only row repeats the header's words, so the bold header and the regular row can be
    // compared by their ink.
    list->FillExifGrid({"Metadata"}, {"Value"}, {});
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    const QImage shot = list->viewport()->grab().toImage();
    // y 2 lies in the header row; y 25 lies in the first data row, which spans y 19 to 36.
    EXPECT_EQ(shot.pixel(60, 2), Rgb(kFixedBack));
    EXPECT_EQ(shot.pixel(60, 25), Rgb(kBack));
    // The same word, bold in the header and regular below: more ink above.
    auto ink = [&shot](int top) {
        int count = 0;
        for (int y = top; y < top + 18; ++y)
            for (int x = 0; x < 90; ++x)
                count += shot.pixel(x, y) == Rgb(kFont) || qGray(shot.pixel(x, y)) < 90 ? 1 : 0;
        return count;
    };
    EXPECT_GT(ink(0), ink(19));
    EXPECT_GT(ink(19), 0);
}

// A value wider than its column ends in an ellipsis, never cut mid-letter at
// the column's edge, and its cell's tooltip holds the whole of it; a value
// that fits has no tooltip.
TEST_F(ExifGridTest, LongValuesEndInAnEllipsisAndTellTheWholeInTheirTooltip)
{
    const QString date = QStringLiteral("2026:12:13 05:42:10.123456 +01:00");
    const QString gps = QStringLiteral("48,8583717346191, 2,29448103904724");
    list->FillExifGrid({"Date", "ISO", "GPS position"}, {date, "400", gps}, {});
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // valueX is the middle of the value column, past the one-pixel line; nameX is the middle of
    // the name column.
    const int32_t valueX = list->ColWidth(0) + 1 + list->ColWidth(1) / 2;
    const int32_t nameX = list->ColWidth(0) / 2;
    const struct {
        const char* what;
        QPoint at;
        QString tip;
    } cases[] = {
        {"a long date", {valueX, 19 + 9}, date},
        {"a value that fits", {valueX, 38 + 9}, QString()},
        {"a name that fits", {nameX, 19 + 9}, QString()},
        {"the header", {valueX, 9}, QString()},
        {"below the rows", {valueX, 500}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list->CellToolTip(c.at), c.tip) << c.what;
    // The ellipsis leaves the last pixels of the column blank: no letter is
    // cut at its edge.
    const QImage shot = list->viewport()->grab().toImage();
    // This is the value column's last pixel column; across the date's row it must show only the
    // background.
    const int32_t right = list->ColWidth(0) + 1 + list->ColWidth(1) - 1;
    for (int32_t y = 19; y < 19 + 18; ++y)
        EXPECT_EQ(shot.pixel(right, y), Rgb(kBack)) << y;
}

} // namespace
