/*
 * Lays the sensitivity levels out at whole-pixel positions along a track and maps drag and click
 * positions to a level. It also picks the slider's colors for the enabled and disabled states.
 */
#include "ui/main/config/MainSensibilityLevels.h"

#include <cassert>
#include <cstdlib>

TSensibilityLevels::TSensibilityLevels(int32_t trackTop, int32_t trackHeight, int32_t numLevels)
    : m_trackTop(trackTop)
    , m_trackHeight(trackHeight)
{
    assert(numLevels >= 2);
    // Raised to 2 when asserts are compiled out, so the division by numLevels - 1 below never
    // divides by zero.
    if (numLevels < 2)
        numLevels = 2;
    m_positions.reserve(size_t(numLevels));
    // Whole-number arithmetic: a floating step times the index lands a
    // hair below a whole pixel and loses it when cut.
    const int64_t span = int64_t(trackHeight) - 4;
    for (int32_t i = 0; i < numLevels; ++i)
        m_positions.push_back(trackTop + int32_t(span * i / (numLevels - 1)));
}

int32_t TSensibilityLevels::CursorTop(int32_t level, int32_t cursorHeight) const
{
    // For example, level position 30 with a cursor height of 12 gives a top of 26.
    return Position(level) - cursorHeight / 2 + 2;
}

std::optional<int32_t> TSensibilityLevels::DraggedLevel(int32_t y, int32_t current) const
{
    // Outside the track there is no level. Within 2 pixels of a level's position, that level is
    // taken; anywhere else the current level stays.
    if (y < m_trackTop || y > m_trackTop + m_trackHeight)
        return std::nullopt;
    for (int32_t level = 0; level < NumLevels(); ++level)
        if (std::abs(Position(level) - y) <= 2)
            return level;
    return current;
}

int32_t TSensibilityLevels::ClickedLevel(int32_t y, int32_t current) const
{
    if (!IsLevel(current))
        return current;
    // A click moves at most one level toward the click and stays within 0..NumLevels-1.
    if (y > Position(current) && current + 1 < NumLevels())
        return current + 1;
    if (y < Position(current) && current > 0)
        return current - 1;
    return current;
}

TSensibilityBrushes SensibilityBrushes(bool enabled, TColor cursorColor, TColor trackColor, TColor disabledColor)
{
    if (enabled)
        return {cursorColor, trackColor, AdjustColorHsl(trackColor, -0.05f, 0, 0)};
    return {AdjustColorHsl(trackColor, -0.1f, 0, 0), disabledColor, disabledColor};
}

TColor SensibilityCursorHoverColor(TColor cursorColor)
{
    return AdjustColorHsl(cursorColor, -0.05f, 0, 0);
}
