#pragma once

#include <cstdint>

// The five cell-size steps of the results grid. Widths and heights are in
// pixels before the display scale; data columns use the kind-0 width when the
// scan compares identical content, else the kind-1 width.
constexpr int32_t kCellSizeSteps = 5;
// A group column exactly this wide is collapsed, whatever the step.
constexpr int32_t kCollapsedGroupColumn = 10;

struct TCellSizeStep {
    int32_t ColWidth[4];
    int32_t RowHeight[4];
    int32_t GroupColumn;
    int32_t HeaderRow;
};

// The step clamped into 0..4.
const TCellSizeStep& CellSizeStep(int32_t step);

// Data columns grow with the display; the group column and the header row
// never shrink below their table values.
int32_t DataColumnWidth(int32_t step, bool identicalContent, float scale);
int32_t GroupColumnWidth(int32_t step, bool identicalContent, float scale);
int32_t HeaderRowHeight(int32_t step, float scale);
// Group rows keep their table height on every display.
int32_t GroupRowHeight(int32_t step, int8_t poolKind);
