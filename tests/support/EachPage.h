#pragma once

// Every page a user can turn to in a window: each shown tab of each page
// control, and within a page each tab of the page controls it holds. For the
// programs that link QtWidgets.

#include <QCoreApplication>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace zt::test {

// Turns `under`'s page controls, outside in, to each of their shown pages,
// and calls `visit` with the path of page names once per innermost page
// ("tsParams/tsParamsExpert/tsParamsExpert1"), its layout settled; `under`
// itself once when it holds no page control. Each page control is left on
// its last page.
inline void ForEachPage(QWidget& under, const std::function<void(const QString& where)>& visit,
                        const QString& where = QString())
{
    QList<QTabWidget*> outer;
    for (QTabWidget* pages : under.findChildren<QTabWidget*>()) {
        bool nested = false;
        for (const QWidget* up = pages->parentWidget(); up != nullptr && up != &under && !nested;
             up = up->parentWidget())
            nested = qobject_cast<const QTabWidget*>(up) != nullptr;
        if (!nested && pages->window() == under.window() && pages->isVisible())
            outer << pages;
    }
    if (outer.isEmpty()) {
        visit(where);
        return;
    }
    for (QTabWidget* pages : outer)
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i) || !pages->isTabEnabled(i))
                continue;
            pages->setCurrentIndex(i);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QWidget* page = pages->widget(i);
            ForEachPage(*page, visit, where.isEmpty() ? page->objectName() : where + u'/' + page->objectName());
        }
}

} // namespace zt::test
