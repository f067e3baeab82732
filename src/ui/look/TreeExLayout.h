#pragma once

#include "ui/look/TreeEx.h"

#include <QString>

#include <cstdint>

// Row geometry of the folder tree. Rows keep a 22-px pitch at a standard
// scale and grow with the screen a little less than the pictures do, so a
// tree on a large screen stays dense. Pure arithmetic, the scale injected.

constexpr int32_t kTreeExRowPitch = 22;
constexpr int32_t kTreeExTopMargin = 6;
constexpr int32_t kTreeExIndent = 15;
constexpr int32_t kTreeExLeftMargin = 5;

// 1 at scale 1, else the larger of 0.9 x scale and 1.
double TreeExRowFactor(float scale);
// The top of row `rowIndex` in content pixels.
int32_t TreeExRowTop(int32_t rowIndex, float scale);
// A space, the caption with its prefix and suffix, and a space: the caption
// background covers the text with a margin on both sides.
QString TreeExDisplayText(const TTreeExNode& node);
// Places the four parts of a row and widens `contentWidth`; `contentHeight`
// becomes the row's bottom.
void LayoutTreeExRow(TTreeExRow& row, const QString& displayText, int32_t depth, int32_t rowIndex,
                     const TTreeExMetrics& metrics, int32_t& contentWidth, int32_t& contentHeight);
