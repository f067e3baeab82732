#pragma once

#include "foundation/LibclassColors.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Where the sensibility slider's levels sit on its track, and the colours it
// paints with. Kept apart from the widgets so the geometry is exact and
// checked without a display.
class TSensibilityLevels {
public:
    // Levels spread evenly over the track, 0 at its top; the last two pixels
    // of the track stay free for the cursor. At least two levels.
    TSensibilityLevels(int32_t trackTop, int32_t trackHeight, int32_t numLevels);

    int32_t NumLevels() const { return int32_t(m_positions.size()); }
    int32_t Position(int32_t level) const { return m_positions.at(size_t(level)); }
    // A profile may store anything: only 0 .. NumLevels() - 1 is a level.
    bool IsLevel(int32_t level) const { return level >= 0 && level < NumLevels(); }
    // The top of a cursor of that height standing on the level.
    int32_t CursorTop(int32_t level, int32_t cursorHeight) const;
    // The top of the level's two marks.
    int32_t MarkTop(int32_t level) const { return Position(level) + 1; }
    // The level the slider starts on: the middle one.
    int32_t MiddleLevel() const { return NumLevels() / 2; }

    // Dragging the cursor to y (the track's parent's coordinates): the first
    // level within 2 pixels of y, else the current one, so that the cursor
    // snaps from level to level; none when y lies off the track.
    std::optional<int32_t> DraggedLevel(int32_t y, int32_t current) const;
    // A click on the track at y moves one level towards it, never past
    // either end.
    int32_t ClickedLevel(int32_t y, int32_t current) const;

private:
    int32_t m_trackTop;
    int32_t m_trackHeight;
    std::vector<int32_t> m_positions;
};

// The brushes of the slider for its three theme colours.
struct TSensibilityBrushes {
    TColor Cursor = 0;
    TColor Track = 0;
    TColor Marks = 0;
};
TSensibilityBrushes SensibilityBrushes(bool enabled, TColor cursorColor, TColor trackColor, TColor disabledColor);
// The cursor under the mouse: a shade darker.
TColor SensibilityCursorHoverColor(TColor cursorColor);
