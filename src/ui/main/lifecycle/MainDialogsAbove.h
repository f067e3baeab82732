#pragma once

// Keeps every dialog of the program above its other windows. A dialog made
// without an owner, or by a library, would otherwise be a window of its own
// that a window manager may open behind a maximised main window; and a
// dialog owned by the main window would open below a window that stays on
// top of it (the identification window), where a modal question waits
// unseen and every other window ignores the user. Installed on the
// application, it sees each window before the desktop shows it.

#include <QObject>

class QWidget;

class TDialogsAbove : public QObject {
public:
    explicit TDialogsAbove(QWidget& main);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_main;
};
