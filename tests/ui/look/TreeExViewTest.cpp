#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/TreeExLayout.h"
#include "ui/look/TreeExTestOwner.h"
#include "ui/look/TreeExView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <optional>

namespace {

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A picture colour per index, so that a pixel tells which picture was drawn.
QColor pictureColour(int list, int index)
{
    return QColor::fromRgb(40 + 60 * list, 10 + 7 * index, 200 - 5 * index);
}

TThemeImageList pictures(int list, int w, int h, int count)
{
    TThemeImageList images(w, h);
    for (int i = 0; i < count; ++i)
        images.Add(solid(w, h, pictureColour(list, i)));
    return images;
}

const QColor kBack = QColor(0xFF, 0xFF, 0xFF);
const QColor kRolloverBack = QColor(0xDC, 0xE8, 0xF6);
const QColor kSelectedBack = QColor(0x1F, 0x5F, 0xA8);

// The folder tree over a temporary folder, shown in a view with pictures of
// known colours and the theme's caption colours.
struct ShownTree {
    explicit ShownTree(float scale = 1.0f, int checkBoxes = 10, QSize size = QSize(420, 320))
        : checks(pictures(2, 15, 15, checkBoxes))
    {
        saved = ThemeValues();
        TThemeValues& v = ThemeValues();
        v.TreeExCaptionFont.Colour = FromQColor(Qt::black);
        v.ColorTreeExCaptionBack = FromQColor(kBack);
        v.ColorTreeExCaptionRolloverBack = FromQColor(kRolloverBack);
        v.ColorTreeExCaptionSelectedBack = FromQColor(kSelectedBack);
        v.ColorTreeExCaptionRolloverSelectedBack = FromQColor(QColor(0x2F, 0x7B, 0xD0));
        view.emplace(owner.tree, arrows, icons, checks, scale);
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*view));
        owner.thisPc->ToggleExpansion();
        disk = owner.thisPc->Children.at(0);
        disk->ToggleExpansion();
        QApplication::processEvents();
        owner.TakeEvents();
    }
    ~ShownTree()
    {
        view.reset();
        ThemeValues() = saved;
    }

    TTreeExNode* node(const char* name) const { return disk->FindChild(QLatin1String(name)); }
    QPoint at(const TTreeExRect& r) const { return view->ViewportPoint(QPoint(r.Left + 2, r.Top + 2)); }
    QColor pixel(const QPoint& viewportPoint)
    {
        QApplication::processEvents();
        return view->viewport()->grab().toImage().pixelColor(viewportPoint);
    }
    void click(const TTreeExRect& r, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, {}, at(r));
    }
    void move(const QPoint& p)
    {
        QTest::mouseMove(view->viewport(), p);
        QApplication::processEvents();
    }

    TThemeValues saved;
    TTreeExTestOwner owner;
    TThemeImageList arrows = pictures(0, 15, 15, 4);
    TThemeImageList icons = pictures(1, 16, 16, 35);
    TThemeImageList checks;
    std::optional<TTreeExView> view;
    TTreeExNode* disk = nullptr;
};

TEST(TreeExView, ClicksOnTheRowPartsDriveTheTree)
{
    ShownTree t;
    TTreeExNode* users = t.node("Users");
    TTreeExNode* data = t.node("data");
    ASSERT_TRUE(users && data);

    t.click(users->Row.Arrow);
    EXPECT_TRUE(users->Row.Expanded);
    EXPECT_EQ(t.owner.TakeEvents(), QStringList{"Users:2"});
    TTreeExNode* x = users->FindChild("X");
    ASSERT_NE(x, nullptr);
    EXPECT_GT(x->Row.Bounds.Top, users->Row.Bounds.Top); // laid out again

    t.click(users->Row.Caption);
    t.click(users->Row.Caption);
    t.click(data->Row.Icon);
    EXPECT_EQ(t.owner.TakeEvents(), (QStringList{"Users:4", "Users:1", "Users:1", "data:4", "data:1"}));
    EXPECT_EQ(t.owner.tree.Selected, data);

    t.click(x->Row.CheckBox);
    EXPECT_EQ(x->Row.CheckState, csChecked);
    EXPECT_EQ(users->Row.CheckState, csPartly);
    EXPECT_EQ(t.owner.TakeEvents(), QStringList{"X:6"});
    EXPECT_EQ(t.pixel(t.at(x->Row.CheckBox)), pictureColour(2, csChecked));

    // A right click, a click on an inactive box and one between the parts do nothing.
    t.click(x->Row.CheckBox, Qt::RightButton);
    t.click(users->Row.Arrow, Qt::RightButton);
    t.owner.tree.OnExclusiveNodeChecked(t.owner.compareFiles, true);
    t.click(x->Row.CheckBox);
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {},
                      t.view->ViewportPoint(QPoint(x->Row.Arrow.Right + 1, x->Row.Arrow.Top + 2)));
    EXPECT_EQ(x->Row.CheckState, csChecked);
    EXPECT_TRUE(users->Row.Expanded);
    EXPECT_TRUE(t.owner.TakeEvents().isEmpty());
    // The inactive picture is the state's one in the second half of the list.
    EXPECT_EQ(t.pixel(t.at(x->Row.CheckBox)), pictureColour(2, csChecked + 5));

    // Below the last row: the selection goes, once.
    const QPoint below = t.view->ViewportPoint(QPoint(10, t.owner.tree.ContentHeight - 2));
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(t.owner.TakeEvents(), QStringList{"data:5"});

    // A double click on the caption: the first click selects, the double
    // click collapses.
    QTest::mouseDClick(t.view->viewport(), Qt::LeftButton, {}, t.at(users->Row.Caption));
    EXPECT_FALSE(users->Row.Expanded);

    // The context node is the one under the menu's point, and a deleted one
    // is forgotten.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, t.at(data->Row.Caption));
    QApplication::sendEvent(t.view->viewport(), &menu);
    EXPECT_EQ(t.owner.tree.Context, data);
    t.owner.tree.DeleteNode(data);
    EXPECT_EQ(t.owner.tree.Context, nullptr);
}

TEST(TreeExView, HoverRepaintsOnlyTheRowsItChanges)
{
    ShownTree t;
    TTreeExNode* users = t.node("Users");
    TTreeExNode* data = t.node("data");
    TTreeExNode* upper = t.node("Data");
    const QPoint caption = t.at(data->Row.Caption);
    ASSERT_EQ(t.pixel(caption), kBack);

    t.move(caption);
    EXPECT_EQ(t.owner.tree.Hovered, data);
    EXPECT_EQ(t.view->LastPaintedRows(), 1);
    EXPECT_EQ(t.pixel(caption), kRolloverBack);

    t.move(t.at(data->Row.Icon));
    EXPECT_EQ(t.view->LastPaintedRows(), 1);
    EXPECT_EQ(t.pixel(caption), kBack);

    // From one row to the next, and to a row far away: the two rows only.
    t.move(t.at(upper->Row.Caption));
    EXPECT_LE(t.view->LastPaintedRows(), 2);
    t.move(t.at(users->Row.Caption));
    EXPECT_LE(t.view->LastPaintedRows(), 2);
    EXPECT_EQ(t.pixel(t.at(users->Row.Caption)), kRolloverBack);
    EXPECT_EQ(t.pixel(t.at(upper->Row.Caption)), kBack);
    // The arrow under the pointer has its own picture.
    t.move(t.at(users->Row.Arrow));
    EXPECT_EQ(t.pixel(t.at(users->Row.Arrow)), pictureColour(0, 1));

    // A hovered row that a collapse hides (and keeps: its folder is checked)
    // lets the row now in its place take the hover.
    users->ToggleExpansion();
    users->CheckThisFolderOnly();
    TTreeExNode* x = users->FindChild("X");
    t.move(t.at(x->Row.Caption));
    ASSERT_EQ(t.owner.tree.Hovered, x);
    const QPoint place = t.at(x->Row.Caption);
    users->ToggleExpansion();
    t.owner.tree.Refresh(true);
    t.move(place + QPoint(1, 0));
    ASSERT_EQ(users->FindChild("X"), x);
    EXPECT_NE(t.owner.tree.Hovered, x);
    const QPoint now = t.view->ContentPoint(place + QPoint(1, 0));
    EXPECT_EQ(t.owner.tree.Hovered, t.owner.tree.NodeAt(now.x(), now.y()));
    EXPECT_NE(t.owner.tree.Hovered, nullptr);

    t.move(t.at(users->Row.Caption));
    t.click(users->Row.Caption);
    EXPECT_EQ(t.pixel(t.at(users->Row.Caption)), QColor(0x2F, 0x7B, 0xD0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(t.view->viewport(), &leave);
    EXPECT_EQ(t.owner.tree.Hovered, nullptr);
    EXPECT_EQ(t.pixel(t.at(users->Row.Caption)), kSelectedBack);
}

TEST(TreeExView, PicturesFillTheirScaledPlacesWithinTheirLists)
{
    for (float scale : {1.0f, 1.5f}) {
        ShownTree t(scale);
        TTreeExNode* data = t.node("data");
        data->CheckThisFolderOnly();
        QApplication::processEvents();
        const TTreeExRect& box = data->Row.CheckBox;
        EXPECT_EQ(box.Right - box.Left, scale == 1.0f ? 15 : 22);
        // The far corner of the scaled place is covered too.
        const QPoint corner = t.view->ViewportPoint(QPoint(box.Right - 2, box.Bottom - 2));
        EXPECT_EQ(t.pixel(corner), pictureColour(2, csThisFolder)) << scale;
        EXPECT_EQ(t.pixel(t.at(data->Row.Icon)), pictureColour(1, tdFolder)) << scale;
    }

    // A theme with fewer check boxes: a picture past the list is not drawn.
    ShownTree t(1.0f, 7);
    TTreeExNode* data = t.node("data");
    data->CheckThisFolderOnly();
    t.owner.tree.OnExclusiveNodeChecked(t.owner.compareFiles, true); // 3 + 7/2 = 6
    EXPECT_EQ(t.pixel(t.at(data->Row.CheckBox)), pictureColour(2, 6));
    t.disk->Row.CheckState = csCheckedSome; // inactive 4 + 3 = 7: none
    t.owner.tree.Refresh(true);
    QWidget* area = t.view->viewport();
    EXPECT_EQ(t.pixel(t.at(t.disk->Row.CheckBox)), area->palette().color(area->backgroundRole()));
}

TEST(TreeExView, TheThemeFontLaysTheCaptionsOutAgain)
{
    ShownTree t;
    TTreeExNode* users = t.node("Users");
    const int before = users->Row.Caption.Right - users->Row.Caption.Left;
    TThemeFont font = ThemeValues().TreeExCaptionFont;
    font.Name = QStringLiteral("DejaVu Sans");
    font.Sign = 0;
    font.Size = 24;
    font.Style = fsBold;
    ThemeValues().TreeExCaptionFont = font;
    t.view->ApplyTheme();
    EXPECT_EQ(t.view->CaptionFont().pointSize(), 24);
    EXPECT_TRUE(t.view->CaptionFont().bold());
    EXPECT_GT(users->Row.Caption.Right - users->Row.Caption.Left, before);
    EXPECT_EQ(users->Row.Caption.Bottom - users->Row.Caption.Top, QFontMetrics(t.view->CaptionFont()).height());
}

TEST(TreeExView, WheelScrollsByRowsAndClicksFollowTheScroll)
{
    ShownTree t(1.0f, 10, QSize(260, 90));
    t.node("Users")->ToggleExpansion();
    QApplication::processEvents();
    t.owner.TakeEvents();
    QScrollBar* bar = t.view->verticalScrollBar();
    const int notch = kTreeExRowPitch * QApplication::wheelScrollLines();
    ASSERT_GE(bar->maximum(), notch);
    const QPoint mid(50, 40);
    QWheelEvent wheel(mid, t.view->viewport()->mapToGlobal(mid), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.view->viewport(), &wheel);
    EXPECT_EQ(bar->value(), notch);

    // A row that the scroll brought into view answers at its new place.
    TTreeExNode* users = t.node("Users");
    ASSERT_TRUE(t.view->viewport()->rect().contains(t.at(users->Row.CheckBox)));
    ASSERT_FALSE(t.view->viewport()->rect().contains(t.at(users->Row.CheckBox) + QPoint(0, notch)));
    t.click(users->Row.CheckBox);
    EXPECT_EQ(users->Row.CheckState, csChecked);
    EXPECT_EQ(t.owner.TakeEvents(), QStringList{"Users:6"});
}

} // namespace
