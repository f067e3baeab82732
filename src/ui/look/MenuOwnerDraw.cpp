#include "ui/look/MenuOwnerDraw.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

void SetMenuOwnerDraw(QMenu* menu, bool on)
{
    menu->setProperty("OwnerDraw", on);
    // The style measures such a menu otherwise: it lays its items out again.
    QEvent restyled(QEvent::StyleChange);
    QCoreApplication::sendEvent(menu, &restyled);
    for (QAction* item : menu->actions()) {
        item->setProperty("OwnerDraw", on);
        if (QMenu* sub = item->menu())
            SetMenuOwnerDraw(sub, on);
    }
}
