/*
 * Tests the owner-drawn menu look. Items painted by DrawThemedMenuItem into an image are probed
 * pixel by pixel for back, frame, text, gutter, separator line, check mark, radio dot and picture,
 * and ThemedMenuColours is checked against a table with one row per state. Real QMenus styled by
 * TThemedStyle over Fusion are then grabbed. They show that SetMenuOwnerDraw reaches nested menus,
 * that a theme change shows at the next paint, and that sub-menus open beside their parents. Every
 * test edits the shared ThemeValues, so SetUp fills in known colours and TearDown resets them with
 * InitThemeValues.
 */
#include "ui/look/MenuOwnerDraw.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemedMenus.h"
#include "ui/look/ThemedStyle.h"
#include "ui/look/ThemesApply.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include <utility>

namespace {

// Packs red into the low byte, green into the next one and blue above them, so rgb(51, 153, 255)
// is 0xFF9933.
TColor rgb(int r, int g, int b)
{
    return TColor(r | g << 8 | b << 16);
}

// Colours whose hue, saturation and lightness all move; the golden values
// below come from python3's colorsys (rgb_to_hls, the amounts added and
// kept to 0..1, hls_to_rgb, each channel x 255 truncated).
class ThemedMenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitThemeValues();
        TThemeValues& theme = ThemeValues();
        theme.MenuFont = ParseFontSpec(QStringLiteral("(DejaVu Sans, 9, 0x00, 0x101010)"));
        theme.MenuColorBack = rgb(240, 236, 228);
        theme.MenuColorSelectedBack = rgb(51, 153, 255);
        theme.MenuColorSelectedFont = rgb(255, 255, 255);
        theme.MenuColorDisabledFont = rgb(150, 150, 150);
        theme.MenuLeftBorder = true;
    }
    // Resets the global theme, so later tests do not inherit these menu colours.
    void TearDown() override { InitThemeValues(); }

    // The item drawn at (0, 0), 200 x 24, in a picture with a white margin.
    static QImage Draw(const TThemedMenuItem& item)
    {
        // The image is 20 px wider and 6 px taller than the item, so column 200 and rows 24 and
        // below show whether drawing stays inside the item's rectangle.
        QImage image(220, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawThemedMenuItem(painter, QFont(), item, QRect(0, 0, 200, 24));
        return image;
    }
    // True as soon as one pixel in the area, bounds included, matches the colour exactly.
    static bool Holds(const QImage& image, const QRect& area, const QColor& colour)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixelColor(x, y) == colour)
                    return true;
        return false;
    }
};

// One row of expectations: the state's two flags and the five colours that drawing the item must
// show.
struct State {
    const char* name;
    bool selected, enabled;
    TColor back, frame, text, gutter, line;
};

// For items that are not selected the frame equals the back, so no frame shows; only the selected
// rows have a distinct frame colour.
const State kStates[] = {
    {"not selected", false, true, rgb(240, 236, 228), rgb(240, 236, 228), rgb(16, 16, 16), rgb(230, 224, 211),
     rgb(211, 201, 178)},
    {"not selected, disabled", false, false, rgb(240, 236, 228), rgb(240, 236, 228), rgb(150, 150, 150),
     rgb(230, 224, 211), rgb(211, 201, 178)},
    {"selected", true, true, rgb(51, 153, 255), rgb(0, 76, 152), rgb(255, 255, 255), rgb(25, 140, 255),
     rgb(0, 114, 228)},
    {"selected, disabled", true, false, rgb(208, 208, 208), rgb(122, 152, 183), rgb(150, 150, 150),
     rgb(195, 195, 195), rgb(169, 169, 169)},
};

TEST_F(ThemedMenusTest, EachStateDrawsItsBackFrameTextGutterAndLine)
{
    for (const State& s : kStates) {
        SCOPED_TRACE(s.name);
        const TThemedMenuColours colours = ThemedMenuColours(ThemeValues(), s.selected, s.enabled);
        EXPECT_EQ(colours.Back, s.back);
        EXPECT_EQ(colours.Frame, s.frame);
        EXPECT_EQ(colours.Text, s.text);

        TThemedMenuItem item;
        item.Caption = QStringLiteral("Open &file");
        item.Selected = s.selected;
        item.Enabled = s.enabled;
        const QImage image = Draw(item);
        // Probes the frame on the top row, the last column and the bottom row of the 200 x 24
        // rectangle, the back just inside it, and white just outside it.
        EXPECT_EQ(image.pixelColor(150, 0), ToQColor(s.frame));
        EXPECT_EQ(image.pixelColor(199, 12), ToQColor(s.frame));
        EXPECT_EQ(image.pixelColor(150, 23), ToQColor(s.frame));
        EXPECT_EQ(image.pixelColor(190, 12), ToQColor(s.back));
        EXPECT_EQ(image.pixelColor(200, 12), QColor(Qt::white));
        // Caption ink lies in the text area that starts at x 28, and none of it reaches the 28 px
        // strip on the left.
        EXPECT_TRUE(Holds(image, QRect(28, 2, 120, 20), ToQColor(s.text)));
        EXPECT_FALSE(Holds(image, QRect(0, 0, 28, 24), ToQColor(s.text)));
        // The gutter reaches the edge, or stays inside the frame when
        // selected; the line stands right of it over the same height.
        EXPECT_EQ(image.pixelColor(10, 12), ToQColor(s.gutter));
        EXPECT_EQ(image.pixelColor(23, 12), ToQColor(s.gutter));
        EXPECT_EQ(image.pixelColor(24, 12), ToQColor(s.line));
        EXPECT_EQ(image.pixelColor(25, 12), ToQColor(s.back));
        // A selected item's frame takes the outermost pixel, so its gutter starts one pixel in
        // from the left, top and bottom. An unselected item's gutter reaches x 0, and its line
        // runs down to row 23.
        const int inset = s.selected ? 1 : 0;
        EXPECT_EQ(image.pixelColor(0, 12), ToQColor(s.selected ? s.frame : s.gutter));
        EXPECT_EQ(image.pixelColor(10, inset), ToQColor(s.gutter));
        EXPECT_EQ(image.pixelColor(24, 23 - inset), ToQColor(s.line));
        if (s.selected) {
            EXPECT_EQ(image.pixelColor(24, 23), ToQColor(s.frame));
        }
    }
}

TEST_F(ThemedMenusTest, WithoutTheLeftBorderThereIsNoGutter)
{
    // Set after SetUp, so only this test draws without the left border, and both gutter and line
    // probes see the plain back.
    ThemeValues().MenuLeftBorder = false;
    TThemedMenuItem item;
    item.Caption = QStringLiteral("Open");
    const QImage image = Draw(item);
    EXPECT_EQ(image.pixelColor(10, 12), ToQColor(ThemeValues().MenuColorBack));
    EXPECT_EQ(image.pixelColor(24, 12), ToQColor(ThemeValues().MenuColorBack));
}

TEST_F(ThemedMenusTest, SeparatorLineCheckRadioAndPicture)
{
    const QColor back = ToQColor(ThemeValues().MenuColorBack);
    const QColor text(16, 16, 16);
    // The separator line colour this test expects.
    const QColor grey(0xD7, 0xD7, 0xD7);
    // A picture framed in magenta and clear inside, where a check would show.
    QPixmap frame(16, 16);
    frame.fill(Qt::transparent);
    {
        QPainter painter(&frame);
        painter.setPen(QColor(255, 0, 255));
        painter.drawRect(0, 0, 15, 15);
    }
    // Where the check mark lands: 5 x 5 pixels, from (9, 8) to (13, 12).
    const QRect square(9, 8, 5, 5);

    TThemedMenuItem separator;
    separator.Separator = true;
    separator.Checked = true;
    // A separator with Checked set draws its line on row 2 only, from x 28 to x 196; rows 1 and 3
    // stay back, so the line is one pixel thick. The check square is still drawn in the text
    // colour.
    QImage image = Draw(separator);
    EXPECT_EQ(image.pixelColor(28, 2), grey);
    EXPECT_EQ(image.pixelColor(196, 2), grey);
    EXPECT_EQ(image.pixelColor(27, 2), back);
    EXPECT_EQ(image.pixelColor(197, 2), back);
    EXPECT_EQ(image.pixelColor(100, 3), back);
    EXPECT_EQ(image.pixelColor(100, 1), back);
    EXPECT_EQ(image.pixelColor(9, 8), text);
    EXPECT_EQ(image.pixelColor(13, 12), text);

    TThemedMenuItem checked;
    checked.Caption = QStringLiteral("Checked");
    checked.Checked = true;
    image = Draw(checked);
    // Read from the gutter below the mark, so the check test does not depend on the gutter's exact
    // colour.
    const QColor gutter = image.pixelColor(10, 20);
    // Scans a 7 x 7 block around the square: the 25 inner pixels must be text colour and the ring
    // around them gutter, so the mark is exactly 5 x 5.
    for (int y = 7; y <= 13; ++y)
        for (int x = 8; x <= 14; ++x)
            EXPECT_EQ(image.pixelColor(x, y), square.contains(x, y) ? text : gutter) << x << "," << y;

    checked.Radio = true;
    image = Draw(checked);
    // A radio mark fills the centre but not the corner (9, 8) that the square would cover, and it
    // leaves x 8 at gutter colour.
    EXPECT_EQ(image.pixelColor(11, 10), text);
    EXPECT_NE(image.pixelColor(9, 8), text);
    EXPECT_EQ(image.pixelColor(8, 10), gutter);

    // A picture takes the check's place.
    checked.Radio = false;
    checked.Picture = QIcon(frame);
    separator.Picture = QIcon(frame);
    // For both the checked item and the separator, the 16 x 16 picture has its top left at (3, 3),
    // so its magenta frame covers (3, 3) and (18, 18) but not the pixels just outside; neither
    // draws a check mark.
    for (const TThemedMenuItem& item : {checked, separator}) {
        image = Draw(item);
        EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 0, 255));
        EXPECT_EQ(image.pixelColor(18, 18), QColor(255, 0, 255));
        EXPECT_NE(image.pixelColor(2, 2), QColor(255, 0, 255));
        EXPECT_NE(image.pixelColor(19, 19), QColor(255, 0, 255));
        EXPECT_FALSE(Holds(image, square, text));
    }
}

// Through the style, as a menu paints: the shortcut is not written, every
// depth follows SetMenuOwnerDraw, and a new theme shows at the next paint.
TEST_F(ThemedMenusTest, TheStyleDrawsOwnerDrawnMenusAtEveryDepth)
{
    // Fusion draws everything the themed style does not take over.
    TThemedStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenu root;
    QMenu* middle = root.addMenu(QStringLiteral("Middle"));
    QMenu* deep = middle->addMenu(QStringLiteral("Deep"));
    QAction* open = deep->addAction(QStringLiteral("Open"));
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+W")));
    for (QMenu* menu : {&root, middle, deep})
        menu->setStyle(&style);
    // Samples the item 3 px in from its right edge at mid height, where the item's back shows and
    // no caption lies.
    const auto back = [&] {
        const QImage shot = deep->grab().toImage();
        const QRect item = deep->actionGeometry(open);
        return shot.pixelColor(item.right() - 3, item.center().y());
    };
    // Looks for text colour from 90 px into the item up to 3 px before its right edge, where a
    // shortcut such as Ctrl+Shift+W would be written.
    const auto inkRightOfCaption = [&] {
        const QImage shot = deep->grab().toImage();
        const QRect item = deep->actionGeometry(open);
        const QColor text(16, 16, 16);
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left() + 90; x < item.right() - 3; ++x)
                if (shot.pixelColor(x, y) == text)
                    return true;
        return false;
    };

    // Called on the root only; the deepest menu must still draw themed.
    SetMenuOwnerDraw(&root, true);
    EXPECT_EQ(back(), ToQColor(ThemeValues().MenuColorBack));
    EXPECT_FALSE(inkRightOfCaption());
    // The item is at least 52 px wide, that is 28 + 24.
    EXPECT_GE(deep->actionGeometry(open).width(), 28 + 24);

    // No call follows the change: the next grab repaints from the current theme value.
    ThemeValues().MenuColorBack = rgb(200, 230, 200);
    EXPECT_EQ(back(), QColor(200, 230, 200));

    SetMenuOwnerDraw(&root, false);
    // With owner draw off, Fusion's own back returns.
    EXPECT_NE(back(), QColor(200, 230, 200));
}

// The grid's popup and its sub-menus, drawn by the theme: each menu keeps a
// frame around its items, and a sub-menu at any depth opens beside its
// parent's items, never on them, on either side of the screen.
TEST_F(ThemedMenusTest, SubMenusOpenBesideTheirParentsItemsWithinAFrame)
{
    TThemedStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    QMenu root;
    root.addAction(QStringLiteral("Open"));
    QMenu* selection = root.addMenu(QStringLiteral("Selection"));
    root.addAction(QStringLiteral("Refresh"));
    selection->addAction(QStringLiteral("Delete"));
    QMenu* replace = selection->addMenu(QStringLiteral("Replace the duplicates with"));
    selection->addAction(QStringLiteral("Go to"));
    replace->addAction(QStringLiteral("Symbolic links to the file in column 1"));
    replace->addAction(QStringLiteral("Hard links to the file in column 1"));
    for (QMenu* menu : {&root, selection, replace})
        menu->setStyle(&style);
    SetMenuOwnerDraw(&root, true);

    // Makes the sub-menu's item active and presses Right to open it; returns whether the sub-menu
    // became visible.
    const auto openSubMenu = [](QMenu& parent, QMenu* sub) {
        parent.setActiveAction(sub->menuAction());
        QTest::keyClick(&parent, Qt::Key_Right);
        return sub->isVisible();
    };
    // The union of the menu's item rectangles mapped to screen coordinates, to compare with the
    // sub-menu's own geometry.
    const auto itemsOf = [](const QMenu& menu) {
        QRegion items;
        for (QAction* action : menu.actions())
            items += QRect(menu.mapToGlobal(menu.actionGeometry(action).topLeft()), menu.actionGeometry(action).size());
        return items;
    };
    const QRect screen = root.screen()->availableGeometry();
    // One place near the left of the screen, where sub-menus have room on the right, and one 200
    // px from the right edge, where the wide sub-menus must open to the left of their parents.
    const QPoint places[] = {screen.topLeft() + QPoint(10, 10), QPoint(screen.right() - 200, screen.top() + 10)};
    for (const QPoint at : places) {
        SCOPED_TRACE(at.x());
        root.popup(at);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        ASSERT_TRUE(openSubMenu(root, selection));
        ASSERT_TRUE(openSubMenu(*selection, replace));
        for (const auto& [parent, sub] : {std::pair{&root, selection}, std::pair{selection, replace}}) {
            EXPECT_FALSE(itemsOf(*parent).intersects(sub->geometry()))
                << "parent " << parent->geometry().x() << "+" << parent->geometry().width() << ", sub "
                << sub->geometry().x() << "+" << sub->geometry().width();
        }
        for (QMenu* menu : {&root, selection, replace}) {
            // Items must sit at least 1 px inside each edge of the menu, leaving room for the
            // frame.
            const QRect inside = menu->rect().adjusted(1, 1, -1, -1);
            const QImage shot = menu->grab().toImage();
            for (QAction* action : menu->actions()) {
                EXPECT_TRUE(inside.contains(menu->actionGeometry(action))) << action->text().toStdString();
            }
            const QRect first = menu->actionGeometry(menu->actions().first());
            // The outermost columns beside the first item must differ from the menu back, which
            // shows that a frame is drawn on both sides.
            EXPECT_NE(shot.pixelColor(0, first.center().y()), ToQColor(ThemeValues().MenuColorBack));
            EXPECT_NE(shot.pixelColor(menu->width() - 1, first.center().y()), ToQColor(ThemeValues().MenuColorBack));
        }
        // Hidden innermost first, so every popup is closed before the next place is tried.
        for (QMenu* menu : {replace, selection, &root})
            menu->hide();
    }
}

} // namespace
