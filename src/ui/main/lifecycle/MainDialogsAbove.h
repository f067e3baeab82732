#pragma once

// Keeps every dialog of the program above the main window. A dialog made
// without an owner, or by a library, would otherwise be a window of its own
// that a window manager may open behind a maximised main window. Installed
// on the application, it sees each window before the desktop shows it.

#include <QObject>

class QWidget;

class TDialogsAbove : public QObject {
public:
    explicit TDialogsAbove(QWidget& main);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_main;
};
