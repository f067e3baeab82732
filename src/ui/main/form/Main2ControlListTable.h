#pragma once

#include <QList>
#include <QRect>

#include <cstdint>
#include <vector>

// The nine panels of the criteria and filter pages, in their fixed order,
// with what each one lists and where its separator lines fall.
struct TControlListGroupSpec {
    const char* Panel;
    const char* Page;
    bool Switches;       // toggle switches, else check boxes
    int32_t Count;       // selectable controls the form gives the panel
    const char* FirstBox; // the box the first line is placed from; none: no lines
    int32_t Offset;      // below that box, in unscaled pixels
    int32_t Step;
    int32_t Left;
    int32_t RightMargin;
};
const std::vector<TControlListGroupSpec>& ControlListGroupSpecs();

// The lines between `count` + 1 rows: the first at firstTop + trunc(offset
// / scale), then one every `step` pixels. The step and the margins are not
// scaled; the width is (panel width - left - right margin) / scale,
// truncated. A count of 0 or less gives no line.
QList<QRect> SeparatorLineRects(int32_t boxTop, int32_t offset, int32_t step, int32_t count, int32_t left,
                                int32_t rightMargin, int32_t panelWidth, double scale);
