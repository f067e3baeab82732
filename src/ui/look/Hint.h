#pragma once

#include "ui/look/HintModel.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QFrame;
class QLabel;
class QTimer;

// The hint window: a frameless tool tip that shows a longer text near the
// mouse after a delay, stays for a display time, fades in and out, can be
// dragged by its text and goes when the mouse leaves it. HintModel.h holds
// its behaviour; this window runs the model's two timers on the main thread
// and copies the model's state onto itself after every event. Made once by
// the main window, with the main window as parent so that a compositor that
// places tool tips relative to their window (Wayland) puts it near it.
class TfHint : public QWidget {
    Q_OBJECT
public:
    explicit TfHint(QWidget* owner = nullptr);
    ~TfHint() override;

    // The bounds are screen pixels (left, top, right, bottom), all 0 for
    // none; offsetY is added to the cursor's y to give the window's top.
    void ShowHintWindow(const QString& text, int32_t boundsLeft, int32_t boundsTop, int32_t boundsRight,
                        int32_t boundsBottom, int32_t offsetY, int32_t delayMs, int32_t durationMs, bool fade);
    void CancelHintWindow();

    // The timers' handlers, public so that a test clock can tick them.
    void tShowHideTimer();
    void tFaddingTimer();

    // Where the cursor is on the screen; tests put their own.
    void SetCursorSource(std::function<QPoint()> cursor);

    const THintModel& Model() const { return m_model; }
    QLabel* Text() const { return lText; }
    QFrame* Panel() const { return pText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Copies the model's visibility, place, opacity and timers.
    void Sync();

    QFrame* pText = nullptr;
    QWidget* sBackground = nullptr;
    QLabel* imBackground = nullptr;
    QLabel* lText = nullptr;
    QTimer* tShowHide = nullptr;
    QTimer* tFadding = nullptr;
    THintModel m_model;
    std::function<QPoint()> m_cursor;
    uint32_t m_showHideStarts = 0;
    uint32_t m_fadeStarts = 0;
};

// The one hint window while the main window lives; null outside that span.
extern TfHint* fHint;
