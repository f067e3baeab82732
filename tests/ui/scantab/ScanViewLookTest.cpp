/*
 * Checks a built scan page's look, plus TProportionalPicture on its own: where its fitting puts a
 * picture, and that the rest of its box shows the background. The page tests change the reference
 * widgets under refsRoot before CreateTab, because the page's controls copy their references when
 * built; RefreshStatisticsPanel copies again after a reference changes. That covers the progress
 * label's room for its widest percentages, the statistics sheets' pictures keeping their
 * proportions, and buttons keeping their glyph's size.
 */
#include "ScanTabTestSupport.h"

#include "ui/scantab/ScanViewPicture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

using namespace scantabtest;

namespace {

class ScanViewLookTest : public ScanTabFixture {};

TEST(ProportionalPictureTest, FitsItsBoxFromTheTopLeftKeepingItsProportions)
{
    const struct {
        QSize picture;
        QRect box;
        QRect expected;
    } cases[] = {
        {{300, 160}, {0, 0, 200, 244}, {0, 0, 200, 106}}, // wide: full width, the bottom left free
        {{100, 400}, {0, 0, 200, 244}, {0, 0, 61, 244}},  // tall: full height
        {{20, 10}, {5, 5, 200, 244}, {5, 5, 200, 100}},   // small: enlarged
        {{}, {0, 0, 200, 244}, {}},                        // no picture
        {{300, 160}, {}, {}},                              // no room
    };
    for (const auto& c : cases)
        EXPECT_EQ(TProportionalPicture::FitInto(c.picture, c.box), c.expected) << c.picture.width() << "x"
                                                                               << c.picture.height();
}

TEST(ProportionalPictureTest, LeavesTheRestOfItsBoxToTheBackground)
{
    QWidget parent;
    parent.resize(200, 244);
    // The white parent shows through wherever the picture doesn't paint: y 50 falls inside the
    // 106-high red, y 200 below it.
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    auto* picture = new TProportionalPicture(&parent);
    picture->setGeometry(parent.rect());
    QPixmap red(300, 160);
    red.fill(Qt::red);
    picture->setPixmap(red);

    const QImage shot = parent.grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 50), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(100, 200), QColor(Qt::white));
}

// The percentage must show whole, "100%" and "99.9%" alike, in whatever font
// the theme gives it, now and after a look refresh.
TEST_F(ScanViewLookTest, ProgressTextHasRoomForTheLongestPercentage)
{
    // lProgressRef is the reference whose font the page's progress label takes.
    auto* reference = refsRoot->findChild<QLabel*>(QStringLiteral("lProgressRef"));
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    QFont font = reference->font();
    font.setBold(true);
    font.setPixelSize(12);
    reference->setFont(font);
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    // 12 then 15 pixels; RefreshStatisticsPanel takes the bigger font over to the built label.
    for (int32_t pixels : {12, 15}) {
        font.setPixelSize(pixels);
        reference->setFont(font);
        page.RefreshStatisticsPanel();
        const QFontMetrics metrics(page.lProgress->font());
        for (const QString& text : {QStringLiteral("100%"), QStringLiteral("99.9%")}) {
            page.SetPercentText(text);
            EXPECT_GE(page.lProgress->contentsRect().width(), metrics.horizontalAdvance(text)) << pixels;
        }
        // The label also has to stay inside its progress panel.
        EXPECT_TRUE(page.pProgress->rect().contains(page.lProgress->geometry())) << pixels;
        EXPECT_EQ(page.lProgress->alignment(), Qt::AlignCenter);
    }
}

TEST_F(ScanViewLookTest, SheetPicturesKeepTheirProportions)
{
    QPixmap picture(300, 160);
    picture.fill(Qt::darkBlue);
    for (const char* name : {"imStatsFilesRef", "imStatsFoldersRef"})
        refsRoot->findChild<QLabel*>(QLatin1String(name))->setPixmap(picture);
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    for (QLabel* sheetPicture : {page.imStatsFiles, page.imStatsFolders}) {
        EXPECT_NE(dynamic_cast<TProportionalPicture*>(sheetPicture), nullptr) << sheetPicture->objectName().toStdString();
        // The pixmap keeps its 300 × 160 size; fitting it to the label happens when it is painted.
        EXPECT_EQ(sheetPicture->pixmap().size(), QSize(300, 160));
    }
}

// A button's glyph shows at its own size, not shrunk to the style's.
TEST_F(ScanViewLookTest, ButtonsShowTheirGlyphsAtTheirOwnSize)
{
    QPixmap glyph(20, 20);
    glyph.fill(Qt::blue);
    for (const char* name : {"sbStopRef", "sbPauseContinueRef", "sbFilterFilesRef"}) {
        auto* reference = refsRoot->findChild<QToolButton*>(QLatin1String(name));
        // The reference asks for 12 × 12 while the glyph is 20 × 20; the page's buttons must end
        // up at 20 × 20.
        reference->setIconSize(QSize(12, 12));
        reference->setIcon(QIcon(glyph));
    }
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    page.RefreshStatisticsPanel();
    for (QToolButton* button : {page.sbStop, page.sbPauseContinue, page.sbFilterFiles})
        EXPECT_EQ(button->iconSize(), QSize(20, 20)) << button->objectName().toStdString();
}

} // namespace
