#pragma once

// The full-screen viewer's window memory, made and written before the window
// shows. The first paint of a new full-screen window writes all of a backing
// store the kernel has never handed out, one fault per 4 KiB page (8,100 at
// 3840 x 2160), and on virtual machines that kept the main thread 100 to
// 300 ms in one paint. Here the store is made at the window's size first,
// advised to huge pages where its memory allows them, and written with the
// window's back colour a slice per pass of the event loop, so that no event
// waits long; the first paint then finds its memory in place.

#include <QColor>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

class TViewerWindowMemory : public QObject {
    Q_OBJECT
public:
    // Prepares the store of the created top-level `window` at its present
    // size, then runs `ready` on the main thread; at once where the window
    // has no store of its own to write. Owned by `window`: going with it,
    // `ready` never runs. Frees itself once done.
    static void Prepare(QWidget& window, const QColor& back, std::function<void()> ready);

private:
    TViewerWindowMemory(QWidget& window, const QColor& back, int rows, std::function<void()> ready);
    // Writes the next slice; the last one runs `ready`.
    void WriteSlice();

    QWidget& m_window;
    QColor m_back;
    std::function<void()> m_ready;
    int m_rowsPerPass;
    QTimer m_pass;
    int m_nextRow = 0;
};
