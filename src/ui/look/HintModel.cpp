/*
 * Holds the hint's show/hide and fade logic without any window. Prepare arms the show/hide timer
 * with the delay. The first ShowHideTick places the window at the cursor, marks it visible and
 * re-arms the timer for the display time. A later tick either closes the window or starts a fade
 * out. FadeTick moves the alpha towards 255 or the floor and closes at the floor. Mouse moves
 * restart the display time and drag the window.
 */
#include "ui/look/HintModel.h"

#include <algorithm>

// Example: cursor (500,300), size 220×34, offsetY 20 gives (390,320). With a right bound of 600,
// the window would end at 610, so left becomes 380.
QPoint PlaceHint(QPoint cursor, QSize size, int32_t offsetY, const THintBounds& bounds)
{
    int32_t left = cursor.x() - size.width() / 2;
    int32_t top = cursor.y() + offsetY;
    if (bounds.IsSet()) {
        if (top < bounds.Top)
            top = bounds.Top;
        if (left < bounds.Left)
            left = bounds.Left;
        if (top + size.height() > bounds.Bottom)
            top = bounds.Bottom - size.height();
        if (left + size.width() > bounds.Right)
            left = bounds.Right - size.width();
    }
    return {left, top};
}

void THintModel::Prepare(QSize labelSize, const THintBounds& bounds, int32_t offsetY, int32_t delayMs,
                         int32_t durationMs, bool fade)
{
    m_showHide.Start(delayMs);
    m_bounds = bounds;
    m_offsetY = offsetY;
    m_showDuration = durationMs;
    m_fade = fade;
    // Without fading, an earlier fade is stopped and blending is turned off, so the window shows
    // fully opaque.
    if (!fade) {
        m_fading.Stop();
        m_alphaBlend = false;
    }
    // The place is not touched here: a shown hint keeps its position and only changes size.
    m_geometry.setSize(QSize(labelSize.width() + 2 * kMargin, labelSize.height() + 2 * kMargin));
}

void THintModel::Cancel()
{
    m_showHide.Stop();
}

void THintModel::ShowHideTick(QPoint cursor)
{
    if (!m_visible) {
        m_geometry.moveTopLeft(PlaceHint(cursor, m_geometry.size(), m_offsetY, m_bounds));
        m_visible = true;
        m_showHide.Start(m_showDuration);
        // The fade in restarts from 150 with each showing.
        if (m_fade)
            StartFade(kFadeInFrom, kFadeInStep);
        return;
    }
    if (!m_fade) {
        m_showHide.Stop();
        Close();
        return;
    }
    // The show/hide timer keeps running. Once the fade closes the window, the next tick finds it
    // hidden and shows it again.
    StartFade(kFadeOutFrom, kFadeOutStep);
}

void THintModel::FadeTick()
{
    // Fade in from 150 by +4 reaches 255 on the 27th tick (254, then 258 clamped to 255). Fade out
    // from 200 by −7 passes 32 and is clamped to 30 on the 25th tick, which closes the window.
    const int32_t value = m_alpha + m_fadeStep;
    if (m_fadeStep > 0) {
        m_alpha = std::min(value, 255);
        if (m_alpha == 255)
            m_fading.Stop();
    } else if (m_fadeStep < 0) {
        m_alpha = std::max(value, kFadeFloor);
        if (m_alpha == kFadeFloor) {
            m_fading.Stop();
            Close();
        }
    }
}

void THintModel::MouseLeave()
{
    if (m_fade) {
        StartFade(kFadeOutFrom, kFadeOutStep);
        return;
    }
    m_showHide.Stop();
    Close();
}

void THintModel::MouseDown(QPoint inText)
{
    m_grab = inText;
}

void THintModel::MouseMove(QPoint inText, bool leftHeld)
{
    // The display time restarts only while the show/hide timer runs. After Cancel, a move does not
    // bring the hint back.
    if (m_showHide.Active)
        m_showHide.Start(m_showDuration);
    // The window follows the difference between the current point and the press point, so the spot
    // grabbed stays under the mouse.
    if (leftHeld)
        m_geometry.translate(inText - m_grab);
}

void THintModel::StartFade(int32_t from, int32_t step)
{
    m_alphaBlend = true;
    m_alpha = from;
    m_fadeStep = step;
    m_fading.Start(kFadeIntervalMs);
}

void THintModel::Close()
{
    m_visible = false;
}
