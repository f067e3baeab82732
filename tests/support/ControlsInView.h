#pragma once

// Whether a window shows what it holds whole: every control and every text
// lies inside the panels and pages it sits in, or in a scroll box that
// brings it into view, and every tab shows its whole caption. For the
// programs that link QtWidgets.

#include "support/ControlsAtTheirCentre.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTabBar>
#include <QWidget>

#include <functional>

namespace zt::test {

inline QRect PlaceIn(const QWidget& widget, const QWidget& window)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// The scroll box whose viewport `widget` is, if it is one.
inline const QAbstractScrollArea* ScrolledBy(const QWidget& widget)
{
    const auto* box = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return box != nullptr && box->viewport() == &widget ? box : nullptr;
}

// A page of a page control: what one of its tabs shows.
inline bool IsTabPage(const QWidget& widget)
{
    const QWidget* stack = widget.parentWidget();
    return stack != nullptr && qobject_cast<const QStackedWidget*>(stack) != nullptr &&
           qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr;
}

// One line per control or label with words of `window` that a panel, a page
// or the window cuts ("bCloudHelp QPushButton past sbParams QScrollArea's
// view"), or whose one line of words gets less room than it asks for. A
// scroll box within a page (a list, a long sheet) brings what it holds into
// view: there the surface it scrolls must hold the control, and what holds
// the box the box. A scroll box around pages is no excuse: what a
// page holds lies in the box's view, so that the page's tabs and its
// controls show together. Widgets of other windows are left out.
inline QStringList CutControls(QWidget& window)
{
    QStringList cut;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        const bool words = label != nullptr && !label->text().isEmpty();
        if (widget->window() != &window || !widget->isVisible() || !(words || IsControl(*widget)))
            continue;
        QRect place = PlaceIn(*widget, window);
        bool pastPage = false;
        QString holder;
        for (const QWidget* up = widget->parentWidget(); up != nullptr && up != &window && holder.isEmpty();
             up = up->parentWidget()) {
            const QAbstractScrollArea* box = ScrolledBy(*up);
            if (box != nullptr && !pastPage) {
                place = PlaceIn(*box, window);
                up = box;
                continue;
            }
            if (!PlaceIn(*up, window).contains(place))
                holder = box != nullptr ? Described(box) + QStringLiteral("'s view") : Described(up);
            pastPage = pastPage || IsTabPage(*up);
        }
        if (holder.isEmpty() && !window.rect().contains(place))
            holder = Described(&window);
        if (!holder.isEmpty())
            cut << Described(widget) + QStringLiteral(" past ") + holder;
        // A caption on one line given less room than it asks for shows
        // its words cut.
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        const bool oneLine = (words && !label->wordWrap()) || (button != nullptr && !button->text().isEmpty());
        if (oneLine && widget->minimumSizeHint().width() > widget->width())
            cut << Described(widget) + QStringLiteral(" squeezed to %1 of %2 pixels")
                                           .arg(widget->width())
                                           .arg(widget->minimumSizeHint().width());
    }
    return cut;
}

// One line per tab of `window` whose caption does not show whole: a tab
// scrolled out of its bar, cut by its edge or under its scroll buttons, or
// narrower than its caption as `font` (the font the tabs draw with) measures
// it: "tab 0 \"Threads and archives\" of pcParamsExpert QTabWidget".
inline QStringList CutTabCaptions(QWidget& window,
                                  const std::function<QFont(const QTabBar&)>& font = [](const QTabBar& bar) {
                                      return bar.font();
                                  })
{
    QStringList cut;
    for (const QTabBar* bar : window.findChildren<QTabBar*>()) {
        if (bar->window() != &window || !bar->isVisible())
            continue;
        const QFontMetrics metrics(font(*bar));
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect tab = bar->tabRect(i);
            const QString caption = bar->tabText(i);
            // The bar's scroll buttons lie over the tabs they scroll.
            bool underButton = false;
            for (const QWidget* button : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                underButton = underButton || (button->isVisible() && button->geometry().intersects(tab));
            if (!underButton && bar->rect().contains(tab) &&
                metrics.horizontalAdvance(caption.trimmed()) <= tab.width())
                continue;
            const QWidget* pages = bar->parentWidget();
            cut << QStringLiteral("tab %1 \"%2\" of %3").arg(i).arg(caption, Described(pages ? pages : bar));
        }
    }
    return cut;
}

} // namespace zt::test
