#include "ui/main/lifecycle/MainDialogsAbove.h"

#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QWindow>

TDialogsAbove::TDialogsAbove(QWidget& main) : QObject(&main), m_main(main) {}

bool TDialogsAbove::eventFilter(QObject* watched, QEvent* event)
{
    // The show event comes before the window is mapped: the desktop then
    // learns the owner with the window.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog == &m_main || !m_main.isVisible())
        return false;
    QWindow* window = dialog->windowHandle();
    QWindow* owner = m_main.windowHandle();
    if (window == nullptr || owner == nullptr)
        return false;
    if (window->transientParent() == nullptr)
        window->setTransientParent(owner);
    dialog->raise();
    dialog->activateWindow();
    return false;
}
