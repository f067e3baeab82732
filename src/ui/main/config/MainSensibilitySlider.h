#pragma once

#include "foundation/LibclassColors.h"
#include "ui/main/config/MainSensibilityLevels.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class QLabel;
class TShape;

// The seven-level sensibility slider of the mode page: a vertical track, a
// cursor standing on the current level and two marks per level, in three
// theme colours. Main thread only.
class TSensibilitySlider {
public:
    // The marks are made on the track's parent, beside the track.
    TSensibilitySlider(TShape* track, TShape* cursor, QLabel* label, int32_t numLevels);
    ~TSensibilitySlider();
    TSensibilitySlider(const TSensibilitySlider&) = delete;
    TSensibilitySlider& operator=(const TSensibilitySlider&) = delete;

    // A value that is no level (a profile may hold anything) changes
    // nothing.
    void SetSensibilityLevel(int32_t level);
    // The cursor dragged to y, or the track clicked at y (the track's
    // parent's coordinates).
    void DragCursorTo(int32_t y);
    void ClickTrackAt(int32_t y);
    void SetSensibilitySliderColors(TColor cursorColor, TColor trackColor, TColor disabledColor);
    // The track and the cursor take the state; the marks are painted again
    // in the colours of that state.
    void SetEnabled(bool enabled);
    bool IsEnabled() const;

    int32_t Level() const { return m_level; }
    int32_t NumLevels() const { return m_levels.NumLevels(); }
    const TSensibilityLevels& Levels() const { return m_levels; }
    TShape* Track() const { return m_track; }
    TShape* Cursor() const { return m_cursor; }
    std::vector<TShape*> Marks() const;

private:
    void placeCursor();
    void cursorEntered();
    void cursorLeft();
    void showLabel();

    QPointer<QLabel> m_label;
    QPointer<TShape> m_track;
    QPointer<TShape> m_cursor;
    std::vector<QPointer<TShape>> m_marks;
    TColor m_cursorColor = 0;
    TColor m_trackColor = 0;
    TColor m_disabledColor = 0;
    TSensibilityLevels m_levels;
    int32_t m_level;
};
