/*
 * Tests themed tab drawing. DrawThemedTab paints a single tab into an image, and the back, caption
 * ink and pictures are then found by colour. This is done for each caller's TThemedTabLook, for
 * both selected states, for several tab styles and at two screen scales. Through TThemedStyle over
 * Fusion, the tests check that a QTabWidget is themed only when its OwnerDraw and OnDrawTab
 * properties ask for it. They also check that KeepThemedTabCaptionsWhole shrinks captions to fit
 * and then restores them. SetUp gives every part a distinct colour and adds two solid 24 x 24
 * pictures; TearDown restores the scale and the values.
 */
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemedStyle.h"
#include "ui/look/ThemedTabs.h"
#include "ui/look/ThemedTabsFit.h"
#include "ui/look/ThemesApply.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>

namespace {

// Colours that no font or back uses, so Where finds each picture by exact match.
const QColor kPicture0(255, 0, 255);
const QColor kPicture1(0, 200, 0);

QImage solid(const QColor& colour, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Tabs drawn into a picture of their own, with theme colours that tell
// every part apart and two pictures in the main tabs' list.
class ThemedTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitThemeValues();
        TThemeValues& theme = ThemeValues();
        theme.TabFont = ParseFontSpec(QStringLiteral("(DejaVu Sans, 9, 0x00, 0x000000)"));
        theme.ColorTabSelectedFont = 0x00101010;
        theme.ColorTabNotSelectedFont = 0x00303030;
        theme.ColorTabNotSelectedBack = 0x00C0C0C0;
        theme.ColorTabSelectedMainBack = 0x00FFE0E0;
        theme.ColorTabSelectedConfigBack = 0x00E0FFE0;
        theme.ColorTabSelectedCriteriaBack = 0x00E0E0FF;
        theme.ColorTabSelectedParamsBack = 0x00F0F0A0;
        // 24 x 24 entries: picture index 0 selects kPicture0 and index 1 selects kPicture1.
        theme.ilMainTabs.Reset(24, 24, true);
        theme.ilMainTabs.Add(solid(kPicture0, 24));
        theme.ilMainTabs.Add(solid(kPicture1, 24));
    }
    void TearDown() override
    {
        // The scale is global, so a test that changes it would otherwise leave it changed for
        // later tests.
        SetScreenScale(1.0f);
        InitThemeValues();
    }

    // A 200 x 40 picture with the tab at (10, 4), 150 x 30.
    static QImage Draw(const TThemedTabLook& look, TThemedTab tab)
    {
        QImage image(200, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Overrides whatever the caller put in tab.Rect; the tab's pixels span x 10..159 and y
        // 4..33.
        tab.Rect = QRect(10, 4, 150, 30);
        QPainter painter(&image);
        DrawThemedTab(painter, QFont(), look, tab);
        return image;
    }
    // The bounding box of the pixels of `colour`.
    static QRect Where(const QImage& image, const QColor& colour)
    {
        // An empty QRect stays invalid, so a colour that never appears gives an invalid box; each
        // hit grows the box by union.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == colour)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The box of the caption's dark pixels inside the tab.
    static QRect Ink(const QImage& image)
    {
        QRect box;
        // Only the tab's own pixels are scanned; a grey below 128 counts as caption ink, a level
        // the backs set in SetUp never fall to.
        for (int y = 4; y < 34; ++y)
            for (int x = 10; x < 160; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The lowest grey inside the tab, starting from white (255), to compare with the grey of the
    // caption colour.
    static int Darkest(const QImage& image)
    {
        int darkest = 255;
        for (int y = 4; y < 34; ++y)
            for (int x = 10; x < 160; ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    }
};

// One caller of the tab drawing: its look and the selected back it should paint.
struct Caller {
    const char* name;
    TThemedTabLook look;
    TColor selectedBack;
};

std::vector<Caller> callers()
{
    using V = TThemeValues;
    // Only pcMain gives non-zero offsets, 6 px in x for two of the look's points. pcCriteria and
    // pcSelect have no picture list, so their captions leave no room for a picture.
    return {
        {"pcMain", {{6, 0}, {}, {6, 0}, {}, &V::ColorTabSelectedMainBack, &V::ilMainTabs}, 0x00FFE0E0},
        {"pcConfig", {{}, {}, {}, {}, &V::ColorTabSelectedConfigBack, &V::ilMainTabs}, 0x00E0FFE0},
        {"pcCriteria", {{}, {}, {}, {}, &V::ColorTabSelectedCriteriaBack, nullptr}, 0x00E0E0FF},
        {"pcSelect", {{}, {}, {}, {}, &V::ColorTabSelectedParamsBack, nullptr}, 0x00F0F0A0},
    };
}

// Each caller's colours and caption place in both states; the drawing does
// not depend on the screen's scale, which the tab's rectangle already has.
TEST_F(ThemedTabsTest, EachCallerFillsItsColoursAndPlacesItsCaption)
{
    QFont font;
    // The font is measured once at scale 1 and serves both scales, since drawing must ignore
    // SetScreenScale.
    ThemeFont(font, ThemeValues().TabFont, tfAll, 1.0f);
    const QFontMetrics metrics(font);
    // A negative left bearing counts as 0.
    const int bearing = std::max(0, metrics.leftBearing(u'H'));
    const int glyphTop = metrics.tightBoundingRect(QStringLiteral("H")).top();
    for (float scale : {1.0f, 1.5f}) {
        SetScreenScale(scale);
        for (const Caller& caller : callers())
            for (bool selected : {true, false}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 at %3").arg(caller.name).arg(selected).arg(scale).toStdString());
                TThemedTab tab;
                tab.Caption = QStringLiteral("HHH");
                tab.Selected = selected;
                const QImage image = Draw(caller.look, tab);
                const QColor back = ToQColor(selected ? caller.selectedBack : ThemeValues().ColorTabNotSelectedBack);
                // The first and last pixels of the tab carry the back; the pixel diagonally past
                // the tab stays white.
                EXPECT_EQ(image.pixelColor(10, 4), back);
                EXPECT_EQ(image.pixelColor(159, 33), back);
                EXPECT_EQ(image.pixelColor(160, 34), QColor(Qt::white));
                const int textOffset = (selected ? caller.look.SelectedText : caller.look.Text).x();
                // With pictures the caption starts after the picture's place
                // (tabs put it 10 px in when selected, 6 when not), else 10 px in.
                const int pictureRight = (selected ? 10 : 6) + 24;
                // pcMain selected: text offset 6 and picture right 10 + 24 = 34, so the indent is
                // max(24 + 2 + 6, 34 + 2) = 36. Not selected: max(32, 30 + 2) = 32. pcCriteria: 10
                // + 0.
                const int indent = caller.look.Pictures ? std::max(24 + 2 + textOffset, pictureRight + 2) : 10 + textOffset;
                // No picture (index -1): the ink is the caption's.
                const QRect ink = Ink(image);
                EXPECT_NEAR(ink.left(), 10 + indent + bearing, 1);
                // Centred: (30 - text height) / 2 - 1 below the top.
                EXPECT_NEAR(ink.top(), 4 + (30 - metrics.height()) / 2 - 1 + metrics.ascent() + glyphTop, 1);
                const TColor text = selected ? ThemeValues().ColorTabSelectedFont : ThemeValues().ColorTabNotSelectedFont;
                // Antialiasing leaves the darkest pixel within 12 grey levels of the caption
                // colour.
                EXPECT_NEAR(Darkest(image), qGray(ToQColor(text).rgb()), 12);
            }
    }
}

// x shift + offset; y: shift + (height - 24) / 2 + offset, whatever the
// list's own height.
TEST_F(ThemedTabsTest, ThePictureSitsByTheTabStyleAndAPictureTheListLacksIsNotDrawn)
{
    // Offsets that differ between the selected and unselected states on both axes.
    TThemedTabLook look;
    look.SelectedBack = &TThemeValues::ColorTabSelectedMainBack;
    look.Pictures = &TThemeValues::ilMainTabs;
    look.SelectedPicture = {2, -1};
    look.Picture = {1, 3};
    // Expected top-left corners are built as tab origin (10, 4), then the style's shift for the
    // state, then, for y, the centring (30 - 24) / 2 = 3, then the picture offset. Tabs shift by
    // (10, 0) when selected and (6, 1) when not; the button styles shift by (4, 0).
    const struct {
        TTabStyle style;
        bool selected;
        QPoint at;
    } cases[] = {
        {TTabStyle::Tabs, true, {10 + 10 + 2, 4 + 0 + 3 - 1}},
        {TTabStyle::Tabs, false, {10 + 6 + 1, 4 + 1 + 3 + 3}},
        {TTabStyle::Buttons, true, {10 + 4 + 2, 4 + 3 - 1}},
        {TTabStyle::FlatButtons, false, {10 + 4 + 1, 4 + 3 + 3}},
    };
    for (float scale : {1.0f, 1.5f}) {
        SetScreenScale(scale);
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("style %1, selected %2, scale %3").arg(int(c.style)).arg(c.selected).arg(scale).toStdString());
            TThemedTab tab;
            tab.Selected = c.selected;
            tab.Style = c.style;
            // Index 1 is kPicture1, whose box must be exactly 24 x 24 at the expected place.
            tab.ImageIndex = 1;
            EXPECT_EQ(Where(Draw(look, tab), kPicture1), QRect(c.at, QSize(24, 24)));
            // 2 and 7 lie past the list's two entries and -1 asks for none: neither picture may
            // appear.
            for (int32_t outside : {2, 7, -1}) {
                tab.ImageIndex = outside;
                const QImage image = Draw(look, tab);
                EXPECT_FALSE(Where(image, kPicture0).isValid());
                EXPECT_FALSE(Where(image, kPicture1).isValid());
            }
        }
    }
}

// Through the style, as the window paints: only a control with its flag on
// and a drawing handler gets themed tabs; the selected one is the current.
TEST_F(ThemedTabsTest, TheStyleDrawsOnlyTheTabsOfControlsThatAskForIt)
{
    TThemedStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QTabWidget pages;
    pages.resize(400, 120);
    // The tab bar gets the style too, since the bar draws the tabs.
    pages.tabBar()->setStyle(&style);
    pages.setStyle(&style);
    for (const char* caption : {"One", "Two", "Three"})
        pages.addTab(new QWidget, QLatin1String(caption));
    // The page at index 1 names picture 0, so a themed paint shows kPicture0 on the second tab.
    pages.widget(1)->setProperty("ImageIndex", 0);
    TThemedTabLook look;
    look.SelectedBack = &TThemeValues::ColorTabSelectedConfigBack;
    look.Pictures = &TThemeValues::ilMainTabs;
    SetThemedTabLook(&pages, look);
    // Once theming is on, this property sets each tab's height, checked below as 32.
    pages.setProperty("TabHeight", 32);
    pages.setCurrentIndex(2);
    pages.show();
    // Samples 2 px inside the bottom-right corner of the given tab, mapped from the tab bar into
    // the widget's grab.
    const auto probe = [&](int index) {
        const QImage shot = pages.grab().toImage();
        const QRect tab = pages.tabBar()->tabRect(index).translated(pages.tabBar()->pos());
        return shot.pixelColor(tab.right() - 2, tab.bottom() - 2);
    };
    const auto pictureShown = [&] { return Where(pages.grab().toImage(), kPicture0).isValid(); };
    const struct {
        bool ownerDraw;
        const char* handler;
        bool themed;
    } cases[] = {{true, "pcConfigDrawTab", true}, {false, "pcConfigDrawTab", false}, {true, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.themed);
        pages.setProperty("OwnerDraw", c.ownerDraw);
        pages.setProperty("OnDrawTab", QLatin1String(c.handler));
        // Gives the bar a text change to lay out and repaint after the properties change.
        pages.tabBar()->setTabText(0, QStringLiteral("One"));
        QApplication::processEvents();
        // Tab 2 is current, so it must show the selected back, and tab 0 the unselected one.
        EXPECT_EQ(probe(2) == ToQColor(ThemeValues().ColorTabSelectedConfigBack), c.themed);
        EXPECT_EQ(probe(0) == ToQColor(ThemeValues().ColorTabNotSelectedBack), c.themed);
        EXPECT_EQ(pictureShown(), c.themed);
        if (c.themed) {
            EXPECT_EQ(pages.tabBar()->tabRect(0).height(), 32);
        }
    }
}


// Captions that need more room than their control has are drawn smaller,
// never below the least scale, and at full size again once there is room:
// at any width a caption that can fit shows whole, never scrolled away.
TEST_F(ThemedTabsTest, CaptionsShrinkToFitANarrowControlAndGrowBackWithRoom)
{
    TThemedStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QTabWidget pages;
    pages.setDocumentMode(true);
    pages.tabBar()->setStyle(&style);
    pages.setStyle(&style);
    for (const char* caption : {"Threads and archives", "Excluded files", "Search and confirmations",
                                "Dates, proxy and cache"})
        pages.addTab(new QWidget, QLatin1String(caption));
    TThemedTabLook look;
    look.SelectedBack = &TThemeValues::ColorTabSelectedParamsBack;
    SetThemedTabLook(&pages, look);
    pages.setProperty("OwnerDraw", true);
    pages.setProperty("OnDrawTab", QStringLiteral("pcParamsExpertDrawTab"));
    // 0.75 is the least scale; captions never shrink below it.
    KeepThemedTabCaptionsWhole(&pages, 0.75f);
    pages.resize(1200, 100);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    // Layout after a resize can take several event rounds, so eight rounds are processed each
    // time.
    const auto settle = [] {
        for (int round = 0; round < 8; ++round)
            QApplication::processEvents();
    };
    settle();
    // The width the bar wants at full caption size, measured while 1200 px leave room.
    const int full = pages.tabBar()->sizeHint().width();
    ASSERT_LT(full, 1200);
    // Every caption inside its tab and every tab inside the bar.
    const auto whole = [&] {
        const QTabBar& bar = *pages.tabBar();
        // Measures captions in the font at the current caption scale, so a shrunk caption is
        // judged at its shrunk width.
        const QFontMetrics metrics(ThemedTabCaptionFont(pages.font(), ThemedTabCaptionScale(&pages)));
        for (int i = 0; i < bar.count(); ++i)
            if (!bar.rect().contains(bar.tabRect(i)) ||
                metrics.horizontalAdvance(bar.tabText(i)) > bar.tabRect(i).width())
                return false;
        return true;
    };
    // At 90 % of the full width, the captions need a scale of roughly 0.9, above the 0.75 floor,
    // so they fit. At half the width they would need about 0.5, so the scale stops at 0.75 and
    // they cannot fit. Wide again must return to exactly 1.
    const struct {
        const char* room;
        int width;
        bool fullSize;
        bool fits;
    } cases[] = {
        {"wide", full + 20, true, true},
        {"a tenth short", full * 9 / 10, false, true},
        {"half", full / 2, false, false},
        {"wide again", full + 20, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        pages.resize(c.width, 100);
        settle();
        const float scale = ThemedTabCaptionScale(&pages);
        // The scale is exactly 1 only when there is room for full-size captions.
        EXPECT_EQ(scale == 1.0f, c.fullSize) << scale;
        EXPECT_GE(scale, 0.75f);
        EXPECT_EQ(whole(), c.fits);
    }
}

} // namespace
