#include "ui/look/MenuOwnerDraw.h"

#include <QAction>
#include <QMenu>

void SetMenuOwnerDraw(QMenu* menu, bool on)
{
    menu->setProperty("OwnerDraw", on);
    for (QAction* item : menu->actions()) {
        item->setProperty("OwnerDraw", on);
        if (QMenu* sub = item->menu())
            SetMenuOwnerDraw(sub, on);
    }
}
