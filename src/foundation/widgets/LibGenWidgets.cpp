/*
 * Helpers that act on Qt widgets through the meta-object system. RedrawLockOn and RedrawLockOff
 * suspend and then resume painting, and the resume also queues a repaint. CopyComponent copies a
 * component property by property, writing only the values that differ. FindChildControls filters a
 * container's direct children by class, name and area, then applies stable sorts chosen by flags.
 * The remaining functions turn positions into window coordinates or read style metrics.
 */
#include "foundation/widgets/LibGenWidgets.h"

#include "foundation/Logs.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMetaProperty>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <climits>
#include <functional>
#include <map>

namespace {

// Pictures have no equality of their own: two null ones, or two sharing
// their data, are the same.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<QPixmap>())
        return a.value<QPixmap>().cacheKey() == b.value<QPixmap>().cacheKey()
            || (a.value<QPixmap>().isNull() && b.value<QPixmap>().isNull());
    if (a.metaType() == QMetaType::fromType<QIcon>())
        return a.value<QIcon>().cacheKey() == b.value<QIcon>().cacheKey()
            || (a.value<QIcon>().isNull() && b.value<QIcon>().isNull());
    return a == b;
}

void copyDynamicProperty(QObject* destination, const QObject* source, const char* name)
{
    const QVariant value = source->property(name);
    // An invalid value means the source lacks the property. Setting it anyway would remove the
    // destination's dynamic property of that name.
    if (value.isValid())
        destination->setProperty(name, value);
}

// Each child's place in its window's focus chain; the chain is a ring through
// every widget of the window.
std::map<const QWidget*, int> tabOrders(const QWidget* container)
{
    std::map<const QWidget*, int> orders;
    const QWidget* start = container->window();
    // The walk stops after ringSize + 1 steps, so a focus chain that never returns to the window
    // still ends.
    const auto ringSize = int(start->findChildren<QWidget*>().size());
    int position = 0;
    for (const QWidget* w = start->nextInFocusChain(); w != nullptr && w != start && position <= ringSize;
         w = w->nextInFocusChain(), ++position) {
        // Only direct children are recorded. Deeper widgets advance the position but get no entry.
        if (w->parentWidget() == container)
            orders.emplace(w, position);
    }
    return orders;
}

void sortBy(QList<QWidget*>& list, const std::function<std::pair<int, int>(const QWidget*)>& key)
{
    // A stable sort keeps equal keys in their previous order. When sorts run one after another,
    // the last one sets the main order and the earlier ones break its ties.
    std::stable_sort(list.begin(), list.end(),
                     [&key](const QWidget* a, const QWidget* b) { return key(a) < key(b); });
}

} // namespace

void RedrawLockOn(QWidget* control)
{
    control->setUpdatesEnabled(false);
}

void RedrawLockOff(QWidget* control)
{
    control->setUpdatesEnabled(true);
    // Turning updates back on does not repaint by itself, so update() queues one repaint for what
    // changed meanwhile.
    control->update();
}

// Only values that differ are written, as a stream of a component holds
// only what differs from the defaults: writing an unchanged value can undo
// another one (an empty picture clears a label's text).
void CopyComponent(QObject* destination, const QObject* source)
{
    bool failed = false;
    const QMetaObject* meta = source->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Only writable, stored and designable properties are copied. objectName is skipped, so
        // the destination keeps its own name.
        if (!property.isWritable() || !property.isStored() || !property.isDesignable()
            || qstrcmp(property.name(), "objectName") == 0)
            continue;
        // A property the destination does not have marks the copy as failed, but the remaining
        // properties are still copied.
        if (destination->metaObject()->indexOfProperty(property.name()) < 0) {
            failed = true;
            continue;
        }
        const QVariant value = property.read(source);
        if (!sameValue(value, destination->property(property.name()))
            && !destination->setProperty(property.name(), value))
            failed = true;
    }
    // Every dynamic property is copied whether or not it changed, except names with Qt's reserved
    // "_q_" prefix.
    for (const QByteArray& name : source->dynamicPropertyNames()) {
        if (!name.startsWith("_q_"))
            destination->setProperty(name.constData(), source->property(name.constData()));
    }
    // At most one error is logged per call, naming the source object.
    if (failed) {
        ZT_LOG_AT(QStringLiteral("LibGen"), QStringLiteral("CopyComponent"), QStringLiteral("Object recopy failed!"),
                  LOG_ERROR, source->objectName());
    }
}

void CopyTabControlLayout(QTabWidget* destination, const QTabWidget* layout)
{
    destination->setTabPosition(layout->tabPosition());
    copyDynamicProperty(destination, layout, "Align");
    // Height and width are set in two steps, each keeping the other dimension from the
    // destination's current size. The end size equals the layout's.
    destination->resize(destination->width(), layout->height());
    destination->resize(layout->width(), destination->height());
    copyDynamicProperty(destination, layout, "TabHeight");
    copyDynamicProperty(destination, layout, "TabWidth");
    copyDynamicProperty(destination, layout, "OwnerDraw");
    destination->setIconSize(layout->iconSize());
    copyDynamicProperty(destination, layout, "Images");
}

int32_t FindChildControls(const QWidget* container, QList<QWidget*>* list, int32_t flags, const QMetaObject* cls,
                          const QString& pattern, const QRect& bounds)
{
    // An empty pattern turns name filtering off. A non-empty but invalid pattern filters out every
    // control.
    const QRegularExpression expression(pattern);
    const bool byName = !pattern.isEmpty();
    int32_t count = 0;
    // children() gives only direct children. Top-level windows among them are skipped.
    for (QObject* child : container->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isWindow())
            continue;
        if (cls != nullptr && !control->metaObject()->inherits(cls))
            continue;
        if (byName && (!expression.isValid() || !expression.match(control->objectName()).hasMatch()))
            continue;
        // A negative bounds.x() turns the area test off. Otherwise a control must lie strictly
        // inside: with bounds 0,0,100,100, a control at 10,10 sized 80x80 passes (90 < 100), but
        // one at 20,20 of the same size fails (100).
        if (bounds.x() >= 0) {
            const QRect g = control->geometry();
            if (g.x() < bounds.x() || g.y() < bounds.y() || g.x() + g.width() >= bounds.x() + bounds.width()
                || g.y() + g.height() >= bounds.y() + bounds.height())
                continue;
        }
        if (list != nullptr)
            list->append(control);
        ++count;
    }
    // Without a list, only the count is answered and the flags are ignored.
    if (list == nullptr)
        return count;

    // The sorts run in a fixed order: position, then tab order, then tag. With several flags set,
    // the tag key dominates and the earlier keys break its ties.
    if (flags & kFindChildByPosition)
        sortBy(*list, [](const QWidget* w) { return std::pair(w->y(), w->x()); });
    if (flags & kFindChildByTabOrder) {
        const std::map<const QWidget*, int> orders = tabOrders(container);
        sortBy(*list, [&orders](const QWidget* w) {
            const auto at = orders.find(w);
            // Controls missing from the focus chain sort last.
            return std::pair(at == orders.end() ? INT_MAX : at->second, 0);
        });
    }
    if (flags & kFindChildByTag)
        sortBy(*list, [](const QWidget* w) { return std::pair(w->property("Tag").toInt(), 0); });
    // This runs last, after every sort.
    if (flags & kFindChildReverse)
        ReverseList(*list);
    return count;
}

QPoint ControlPosInForm(const QWidget* control)
{
    QPoint position;
    // Positions are summed up to the window but not including it, so the result is in the window's
    // client coordinates. A window passed in gives 0,0.
    for (const QWidget* w = control; w != nullptr && !w->isWindow(); w = w->parentWidget())
        position += w->pos();
    return position;
}

bool PointInControl(const QWidget* control, int32_t x, int32_t y)
{
    const QPoint at = ControlPosInForm(control);
    // The point is taken in the same window coordinates. The right and bottom edges are excluded.
    return x >= at.x() && x < at.x() + control->width() && y >= at.y() && y < at.y() + control->height();
}

QPoint CursorPosInControl(const QWidget* control)
{
    return control->mapFromGlobal(QCursor::pos());
}

int32_t HScrollArrowWidth()
{
    // This returns the same style metric as VScrollBarWidth: the scroll bar's thickness.
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int32_t VScrollBarWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
