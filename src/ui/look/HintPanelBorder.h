#pragma once

#include <cstdint>

class QFrame;

// The theme's border of the hint panels (the hint window's and a scan page's
// details panel), by the theme's CellHintBorderStyle: no inner bevel, a bevel
// width of 1 and no border width in every case.
enum class eHintBevel : uint8_t { None, Raised, Lowered };

struct THintPanelBorder {
    eHintBevel OuterBevel = eHintBevel::None;
    bool SoftBevel = false;
    bool SingleBorder = false;
    bool operator==(const THintPanelBorder&) const = default;
};

// 1 raised, 2 lowered, 3 soft bevel, 4 single border, any other none.
THintPanelBorder HintPanelBorder(int32_t style);

// Frames the panel with the border of `style`.
void SetHintPanelBorder(QFrame* panel, int32_t style);
