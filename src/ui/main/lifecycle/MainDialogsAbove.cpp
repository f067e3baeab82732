#include "ui/main/lifecycle/MainDialogsAbove.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// A window of the program that the desktop keeps above its others; tips
// and menus, which vanish by themselves, are none.
bool keptOnTop(const QWindow& window)
{
    const Qt::WindowType type = window.type();
    return window.isVisible() && window.flags().testFlag(Qt::WindowStaysOnTopHint) &&
           !window.windowStates().testFlag(Qt::WindowMinimized) && type != Qt::ToolTip && type != Qt::Popup &&
           type != Qt::SplashScreen;
}

// Whether the dialog stays on top, or one of its owners does: a desktop
// stacks a window above its owner, and in its owner's layer.
bool onTopAlready(const QWindow& dialog)
{
    if (dialog.flags().testFlag(Qt::WindowStaysOnTopHint))
        return true;
    for (const QWindow* owner = dialog.transientParent(); owner != nullptr; owner = owner->transientParent())
        if (keptOnTop(*owner))
            return true;
    return false;
}

// The window of the program kept on top that a new dialog should belong to:
// the one in use when there is one, else any; null when none shows.
QWindow* windowOnTop(const QWindow& dialog)
{
    QWindow* focused = QGuiApplication::focusWindow();
    if (focused != nullptr && focused != &dialog && keptOnTop(*focused))
        return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window != &dialog && keptOnTop(*window))
            return window;
    return nullptr;
}

} // namespace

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
    QWindow* main = m_main.windowHandle();
    if (window == nullptr || main == nullptr)
        return false;
    // Owned by a window kept on top, the dialog shows above it; the widget
    // that owns the dialog stays its parent, so that the dialog never dies
    // with a window that closes while it waits for its answer.
    if (!onTopAlready(*window)) {
        if (QWindow* onTop = windowOnTop(*window))
            window->setTransientParent(onTop);
        else if (window->transientParent() == nullptr)
            window->setTransientParent(main);
    }
    dialog->raise();
    dialog->activateWindow();
    return false;
}
