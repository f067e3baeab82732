#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

// The hint window's behaviour, free of any window: where it goes, when it
// shows and hides, and how it fades. The window (Hint.h) feeds it the timer
// ticks, the cursor and the mouse, and copies its state onto itself; tests
// drive it with a clock and a cursor of their own.
//
// States: idle (hidden, no timer), waiting (hidden, show/hide timer running
// the delay), shown, fading in (alpha +4 every 10 ms from 150), fading out
// (alpha -7 from 200 down to 30, then closed). With fading, a hint left
// alone fades out after its display time and, the show/hide timer still
// running, comes back at the cursor one display time later until cancelled.

// A timer as the model asks for it: running or not, its interval, and a
// count of (re)starts, so that the window restarts its own timer when the
// count moves.
struct THintTimer {
    bool Active = false;
    int32_t IntervalMs = 0;
    uint32_t Starts = 0;
    void Start(int32_t intervalMs)
    {
        Active = true;
        IntervalMs = intervalMs;
        ++Starts;
    }
    void Stop() { Active = false; }
};

// The screen area that holds the window; all four 0 (or an empty area)
// places it at the cursor without clamping.
struct THintBounds {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool IsSet() const { return Right != Left || Bottom != Top; }
};

// The window's top left: centred on the cursor's x, `offsetY` below its y,
// then kept inside the bounds (top, left, bottom, right: when the window is
// larger than the area, the bottom and right edges win).
QPoint PlaceHint(QPoint cursor, QSize size, int32_t offsetY, const THintBounds& bounds);

class THintModel {
public:
    static constexpr int32_t kMargin = 10;
    static constexpr int32_t kFadeIntervalMs = 10;
    static constexpr int32_t kFadeInFrom = 150;
    static constexpr int32_t kFadeOutFrom = 200;
    static constexpr int32_t kFadeFloor = 30;
    static constexpr int32_t kFadeInStep = 4;
    static constexpr int32_t kFadeOutStep = -7;

    // ShowHintWindow: a new text of `labelSize`; the window is neither moved
    // nor hidden when it already shows, and comes up after `delayMs`.
    void Prepare(QSize labelSize, const THintBounds& bounds, int32_t offsetY, int32_t delayMs, int32_t durationMs,
                 bool fade);
    // CancelHintWindow: a waiting hint never shows; a shown one stays until
    // the mouse leaves it.
    void Cancel();
    void ShowHideTick(QPoint cursor);
    void FadeTick();
    // The mouse left the text, the panel or the window.
    void MouseLeave();
    // A button went down on the text at `inText`.
    void MouseDown(QPoint inText);
    // The mouse moved over the text or the panel, `inText` in the text's
    // coordinates: the display time starts again, and a held left button
    // drags the window.
    void MouseMove(QPoint inText, bool leftHeld);

    bool Visible() const { return m_visible; }
    QRect Geometry() const { return m_geometry; }
    bool AlphaBlend() const { return m_alphaBlend; }
    int32_t Alpha() const { return m_alpha; }
    int32_t FadeStep() const { return m_fadeStep; }
    const THintTimer& ShowHideTimer() const { return m_showHide; }
    const THintTimer& FadeTimer() const { return m_fading; }

private:
    void StartFade(int32_t from, int32_t step);
    void Close();

    bool m_visible = false;
    QRect m_geometry;
    bool m_alphaBlend = false;
    int32_t m_alpha = 255;
    int32_t m_fadeStep = 0;
    THintTimer m_showHide;
    THintTimer m_fading;
    QPoint m_grab;
    int32_t m_showDuration = 0;
    int32_t m_offsetY = 0;
    THintBounds m_bounds;
    bool m_fade = false;
};
