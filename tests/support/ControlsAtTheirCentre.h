#pragma once

// Whether every control of a window takes the click a user gives it: a
// visible, enabled control must be the widget the window finds at its own
// centre, or hold it (a combo box its edit, a list its viewport). A picture
// or a panel made after a control and lying over it takes its clicks while
// the control still looks clickable. For the programs that link QtWidgets.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringList>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

namespace zt::test {

// The kinds of widget a user clicks, types in or picks from; a label counts
// when it holds a link.
inline bool IsControl(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse) &&
               label->text().contains(QLatin1String("href"));
    return qobject_cast<const QAbstractButton*>(&widget) || qobject_cast<const QLineEdit*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QTabBar*>(&widget) ||
           qobject_cast<const QAbstractSlider*>(&widget);
}

// The part of `widget` that its parents leave in view, in `window`'s
// coordinates: what scrolled out of a scroll box or lies past a panel's edge
// is cut away.
inline QRect ShownPart(const QWidget& widget, const QWidget& window)
{
    QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget* up = widget.parentWidget(); up != nullptr && up != &window; up = up->parentWidget())
        shown &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
    return shown & window.rect();
}

inline QString Described(const QWidget* widget)
{
    if (widget == nullptr)
        return QStringLiteral("nothing");
    const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
    return name + u' ' + QLatin1String(widget->metaObject()->className());
}

// The widget at `point` of `window` is `control` or one of its parts.
inline bool TakesTheClick(QWidget& window, const QWidget& control, const QPoint& point)
{
    const QWidget* found = window.childAt(point);
    return found == &control || (found != nullptr && control.isAncestorOf(found));
}

// One line per control of `window` whose centre another widget holds, or
// per tab whose middle it holds: "bPath QPushButton at (353,200) under
// im1SubFolderMode QLabel". Controls of other windows (dialogs the window
// owns) and centres their parents cut away (scrolled out of view, past the
// window's edge) are left out: they are not there to click.
inline QStringList CoveredControls(QWidget& window)
{
    QStringList covered;
    const auto check = [&](const QWidget& control, const QPoint& inControl) {
        const QPoint point = control.mapTo(&window, inControl);
        if (!ShownPart(control, window).contains(point) || TakesTheClick(window, control, point))
            return;
        covered << Described(&control) + QStringLiteral(" at (%1,%2) under ").arg(point.x()).arg(point.y()) +
                       Described(window.childAt(point));
    };
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (control->window() != &window || !control->isVisible() || !control->isEnabled() || !IsControl(*control))
            continue;
        check(*control, control->rect().center());
        if (const auto* tabs = qobject_cast<const QTabBar*>(control))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i))
                    check(*control, tabs->tabRect(i).center());
    }
    return covered;
}

} // namespace zt::test
