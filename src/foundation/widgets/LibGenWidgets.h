#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <iterator>

class QMetaObject;
class QObject;
class QTabWidget;
class QWidget;

// Helpers for widgets: held-back redrawing around bulk changes, copying a
// template control's settings, finding child controls, and positions.
// Main thread only.

// Stops the control (and its children) from repainting until RedrawLockOff,
// which repaints the whole of it at once.
void RedrawLockOn(QWidget* control);
void RedrawLockOff(QWidget* control);

// Copies the source's designable, stored properties (its name excepted) and
// its dynamic properties such as "Tag" onto the destination. A property the
// destination lacks or refuses is logged as an Error; the call never throws
// and the destination keeps its own name.
void CopyComponent(QObject* destination, const QObject* source);

// Copies, in this order, the tab position, "Align", the height, the width,
// "TabHeight", "TabWidth", "OwnerDraw" and the pictures (icon size and
// "Images"). Qt's tab widget has no alignment, tab size, owner drawing or
// image list of its own: those travel as dynamic properties of these names,
// read by the code that places and draws the tabs, and are copied when the
// template has them.
void CopyTabControlLayout(QTabWidget* destination, const QTabWidget* layout);

// FindChildControls flags. A later sort replaces the order of an earlier
// one; ties keep their earlier order.
enum FindChildOrder : int32_t {
    kFindChildReverse = 1,      // reverse the list last
    kFindChildByPosition = 2,   // top, then left
    kFindChildByTabOrder = 4,   // order of the focus chain
    kFindChildByTag = 8,        // the "Tag" property
};

// Bounds that switch the position test off.
constexpr QRect kFindChildAnywhere{-1, -1, 0, 0};

// Counts the container's child widgets, in creation order, that inherit
// `cls` (when given), whose name matches the regular expression `pattern`
// anywhere (when not empty; an invalid pattern matches nothing) and that lie
// inside `bounds`: left >= bounds.x(), top >= bounds.y(), left + width <
// bounds.x() + bounds.width() and top + height < bounds.y() + bounds.height(),
// the right and bottom limits being exclusive. A negative bounds.x() switches
// the position test off. The matches are appended to `list` (when given),
// which is then ordered by the flags as a whole.
int32_t FindChildControls(const QWidget* container, QList<QWidget*>* list, int32_t flags, const QMetaObject* cls,
                          const QString& pattern, const QRect& bounds);

// Reverses the order of the entries in place.
template <typename List>
void ReverseList(List& list)
{
    std::reverse(std::begin(list), std::end(list));
}

// The control's position in its window: the sum of its own and its parents'
// positions, the window itself left out.
QPoint ControlPosInForm(const QWidget* control);

// True when the window point lies on the control: left and top edges
// included, right and bottom edges excluded.
bool PointInControl(const QWidget* control, int32_t x, int32_t y);

// The mouse cursor in the control's own coordinates.
QPoint CursorPosInControl(const QWidget* control);

// The width of a horizontal scroll bar's arrow, and of a vertical scroll bar.
int32_t HScrollArrowWidth();
int32_t VScrollBarWidth();
