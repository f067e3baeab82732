#include "foundation/widgets/LibGenWidgets.h"

#include "foundation/LogReadBack.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace {

QStringList namesOf(const QList<QWidget*>& list)
{
    QStringList names;
    for (const QWidget* w : list)
        names.append(w->objectName());
    return names;
}

// A panel with a grid of labels and buttons:
//   lA (0,0)   bB (50,0)
//   lC (0,40)  bD (50,40)
// each 30 x 20, created in the order A, B, C, D.
class FindChildControlsTest : public ::testing::Test {
protected:
    FindChildControlsTest()
    {
        panel.resize(200, 200);
        const struct {
            const char* name;
            bool button;
            int x, y, tag;
        } layout[] = {{"lA", false, 0, 0, 3}, {"bB", true, 50, 0, 1}, {"lC", false, 0, 40, 2}, {"bD", true, 50, 40, 0}};
        for (const auto& l : layout) {
            QWidget* w = l.button ? static_cast<QWidget*>(new QPushButton(&panel)) : new QLabel(&panel);
            w->setObjectName(QString::fromLatin1(l.name));
            w->setGeometry(l.x, l.y, 30, 20);
            w->setProperty("Tag", l.tag);
        }
    }

    QStringList find(int32_t flags, const QMetaObject* cls = nullptr, const QString& pattern = {},
                     const QRect& bounds = kFindChildAnywhere)
    {
        QList<QWidget*> list;
        const int32_t count = FindChildControls(&panel, &list, flags, cls, pattern, bounds);
        EXPECT_EQ(count, list.size());
        EXPECT_EQ(FindChildControls(&panel, nullptr, flags, cls, pattern, bounds), count);
        return namesOf(list);
    }

    QWidget panel;
};

TEST_F(FindChildControlsTest, FiltersByClassNameAndBounds)
{
    EXPECT_EQ(find(0), QStringList({"lA", "bB", "lC", "bD"})) << "creation order";
    EXPECT_EQ(find(0, &QLabel::staticMetaObject), QStringList({"lA", "lC"}));
    EXPECT_EQ(find(0, &QAbstractButton::staticMetaObject), QStringList({"bB", "bD"})) << "inherited classes match";
    EXPECT_EQ(find(0, nullptr, "C|D"), QStringList({"lC", "bD"})) << "a match anywhere in the name";
    EXPECT_EQ(find(0, nullptr, "^b.$"), QStringList({"bB", "bD"}));
    EXPECT_EQ(find(0, nullptr, "(unclosed"), QStringList());
    // Right and bottom limits are exclusive: bB ends at x 80, lC at y 60.
    EXPECT_EQ(find(0, nullptr, {}, QRect(0, 0, 80, 60)), QStringList({"lA"}));
    EXPECT_EQ(find(0, nullptr, {}, QRect(0, 0, 81, 61)), QStringList({"lA", "bB", "lC", "bD"}));
    EXPECT_EQ(find(0, nullptr, {}, QRect(1, 0, 200, 200)), QStringList({"bB", "bD"}));
}

TEST_F(FindChildControlsTest, OrdersByPositionTabOrderAndTag)
{
    EXPECT_EQ(find(kFindChildByPosition | kFindChildReverse), QStringList({"bD", "lC", "bB", "lA"}))
        << "bottom-up, right to left";
    EXPECT_EQ(find(kFindChildByTag), QStringList({"bD", "bB", "lC", "lA"}));
    EXPECT_EQ(find(kFindChildReverse), QStringList({"bD", "lC", "bB", "lA"}));

    QWidget* a = panel.findChild<QWidget*>("lA");
    QWidget* b = panel.findChild<QWidget*>("bB");
    QWidget* c = panel.findChild<QWidget*>("lC");
    QWidget* d = panel.findChild<QWidget*>("bD");
    for (QWidget* w : {a, b, c, d})
        w->setFocusPolicy(Qt::StrongFocus); // Qt leaves NoFocus widgets out of setTabOrder
    QWidget::setTabOrder(b, d);
    QWidget::setTabOrder(d, a);
    QWidget::setTabOrder(a, c);
    EXPECT_EQ(find(kFindChildByTabOrder), QStringList({"bB", "bD", "lA", "lC"}));
    EXPECT_EQ(find(kFindChildByTag | kFindChildByTabOrder), QStringList({"bD", "bB", "lC", "lA"}))
        << "the tag sort comes last";

    QList<QWidget*> list{&panel};
    EXPECT_EQ(FindChildControls(&panel, &list, kFindChildReverse, &QLabel::staticMetaObject, {}, kFindChildAnywhere), 2);
    EXPECT_EQ(list.size(), 3) << "matches are appended";
    EXPECT_EQ(list.front(), c);
    EXPECT_EQ(list.back(), &panel);
}

TEST(LibGenWidgets, PositionsInTheWindow)
{
    QWidget form;
    auto* outer = new QWidget(&form);
    outer->setGeometry(10, 20, 300, 300);
    auto* inner = new QWidget(outer);
    inner->setGeometry(5, 7, 100, 50);

    EXPECT_EQ(ControlPosInForm(inner), QPoint(15, 27));
    EXPECT_EQ(ControlPosInForm(&form), QPoint(0, 0));
    const struct {
        int x, y;
        bool in;
    } points[] = {{15, 27, true}, {114, 76, true}, {115, 27, false}, {15, 77, false}, {14, 30, false}};
    for (const auto& p : points)
        EXPECT_EQ(PointInControl(inner, p.x, p.y), p.in) << p.x << "," << p.y;

    QCursor::setPos(form.mapToGlobal(QPoint(40, 50)));
    EXPECT_EQ(CursorPosInControl(inner), inner->mapFromGlobal(QCursor::pos()));
    EXPECT_GT(VScrollBarWidth(), 0);
    EXPECT_EQ(HScrollArrowWidth(), VScrollBarWidth());
}

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(LibGenWidgets, RedrawingIsHeldBackUntilTheLockIsOff)
{
    QWidget window;
    window.resize(200, 100);
    auto* child = new PaintCounter;
    child->setParent(&window);
    child->setGeometry(0, 0, 100, 100);
    window.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    RedrawLockOn(&window);
    const int before = child->paints;
    for (int i = 0; i < 5; ++i) {
        child->setGeometry(0, 0, 100 - i, 100);
        child->update();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(child->paints, before) << "nothing is painted while the lock is on";
    EXPECT_FALSE(child->updatesEnabled());

    RedrawLockOff(&window);
    EXPECT_TRUE(child->updatesEnabled());
    QCoreApplication::processEvents();
    EXPECT_GT(child->paints, before) << "the children are painted once the lock is off";
}

TEST(LibGenWidgets, CopyComponentCopiesSettingsButNotTheName)
{
    QWidget parent;
    QLabel source(&parent);
    source.setObjectName("lHistoValRef");
    source.setText("12 %");
    source.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    source.setGeometry(3, 4, 50, 16);
    source.setToolTip("share");
    source.setProperty("Tag", 7);
    QFont font = source.font();
    font.setPixelSize(11);
    source.setFont(font);

    QLabel copy(&parent);
    copy.setObjectName("lHistoVal1");
    CopyComponent(&copy, &source);
    EXPECT_EQ(copy.objectName(), QStringLiteral("lHistoVal1"));
    EXPECT_EQ(source.objectName(), QStringLiteral("lHistoValRef"));
    EXPECT_EQ(copy.text(), QStringLiteral("12 %"));
    EXPECT_EQ(copy.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(copy.geometry(), QRect(3, 4, 50, 16));
    EXPECT_EQ(copy.toolTip(), QStringLiteral("share"));
    EXPECT_EQ(copy.property("Tag").toInt(), 7);
    EXPECT_EQ(copy.font().pixelSize(), 11);
}

TEST(LibGenWidgets, CopyComponentLogsWhatItCannotCopy)
{
    zt::test::LogCapture log(2);
    QLabel source;
    source.setObjectName("sHistoRef");
    source.setText("text");
    QPushButton destination;
    destination.setObjectName("bTarget");
    destination.setToolTip("old");
    source.setToolTip("new");
    EXPECT_NO_THROW(CopyComponent(&destination, &source));
    EXPECT_EQ(destination.objectName(), QStringLiteral("bTarget"));
    EXPECT_EQ(destination.toolTip(), QStringLiteral("new")) << "what both have is copied";

    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("File:\"LibGen\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Fct:\"CopyComponent\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("Desc: Object recopy failed!\r\nDump: [sHistoRef]")));
    EXPECT_EQ(logtest::levelAndId(text.mid(text.indexOf(QStringLiteral("[Error]")))).first, QStringLiteral("Error"));
}

TEST(LibGenWidgets, TabControlLayoutCopiesOnlyTheLayout)
{
    QTabWidget layout;
    layout.setTabPosition(QTabWidget::South);
    layout.resize(200, 260);
    layout.setIconSize(QSize(25, 12));
    layout.setProperty("TabHeight", 12);
    layout.setProperty("TabWidth", 25);
    layout.setProperty("OwnerDraw", true);
    layout.move(40, 50);
    layout.setToolTip("template");

    QTabWidget destination;
    destination.move(0, 0);
    CopyTabControlLayout(&destination, &layout);
    EXPECT_EQ(destination.tabPosition(), QTabWidget::South);
    EXPECT_EQ(destination.size(), QSize(200, 260));
    EXPECT_EQ(destination.iconSize(), QSize(25, 12));
    EXPECT_EQ(destination.property("TabHeight").toInt(), 12);
    EXPECT_EQ(destination.property("TabWidth").toInt(), 25);
    EXPECT_TRUE(destination.property("OwnerDraw").toBool());
    EXPECT_FALSE(destination.property("Align").isValid()) << "nothing the template lacks";
    EXPECT_EQ(destination.pos(), QPoint(0, 0)) << "left and top stay";
    EXPECT_TRUE(destination.toolTip().isEmpty());
}

TEST(LibGenWidgets, ReverseListSwapsMirroredEntries)
{
    std::vector<int> numbers{1, 2, 3, 4, 5};
    ReverseList(numbers);
    EXPECT_EQ(numbers, (std::vector<int>{5, 4, 3, 2, 1}));
    QList<int> one{9};
    ReverseList(one);
    EXPECT_EQ(one, QList<int>{9});
}

} // namespace
