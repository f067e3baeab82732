/*
 * Computes where each visible row's arrow, icon, check box and caption sit in content pixels,
 * using metrics passed in, and tells which of these parts a point falls in. TTreeEx::Layout walks
 * the visible nodes in display order and numbers the rows from zero. It keeps each node in m_rows,
 * writes the geometry into node->Row and grows the content size as it goes. Finally it marks the
 * row list current, which the mouse and paint code need before they binary-search m_rows.
 */
#include "ui/look/TreeExLayout.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Trunc(double value)
{
    return int32_t(std::trunc(value));
}

int32_t Ceil(double value)
{
    return int32_t(std::ceil(value));
}

TTreeExRect Union(const TTreeExRect& a, const TTreeExRect& b)
{
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

} // namespace

double TreeExRowFactor(float scale)
{
    // Example: scale 1.5 gives max(1.35, 1) = 1.35. Scale 1.1 gives 0.99, which is raised to 1, so
    // rows never get closer than the standard pitch.
    return scale == 1.0f ? 1.0 : std::max(0.9 * double(scale), 1.0);
}

int32_t TreeExRowTop(int32_t rowIndex, float scale)
{
    const int32_t unscaled = kTreeExRowPitch * rowIndex + kTreeExTopMargin;
    // Example: row 2 at scale 1.5 is 22*2+6 = 50 unscaled, times 1.35 = 67.5, truncated to 67.
    return scale == 1.0f ? unscaled : Trunc(TreeExRowFactor(scale) * unscaled);
}

QString TreeExDisplayText(const TTreeExNode& node)
{
    return u' ' + node.CaptionPrefix + node.Caption + node.CaptionSuffix + u' ';
}

void LayoutTreeExRow(TTreeExRow& row, const QString& displayText, int32_t depth, int32_t rowIndex,
                     const TTreeExMetrics& m, int32_t& contentWidth, int32_t& contentHeight)
{
    const double s = m.Scale;
    const int32_t t = TreeExRowTop(rowIndex, m.Scale);
    row.RowIndex = rowIndex;
    row.Depth = depth;
    // The indent is not scaled: only the pictures and the gaps grow.
    const int32_t arrowLeft = kTreeExIndent * depth + kTreeExLeftMargin;
    row.Arrow = {arrowLeft, t, arrowLeft + Trunc(s * m.ArrowWidth), t + Trunc(s * m.ArrowHeight)};
    const int32_t iconLeft = row.Arrow.Right + Ceil(3 * s);
    row.Icon = {iconLeft, t, iconLeft + Trunc(s * m.IconWidth), t + Trunc(s * m.IconHeight)};
    const int32_t boxLeft = row.Icon.Right + Ceil(7 * s);
    row.CheckBox = {boxLeft, t + 1, boxLeft + Trunc(s * m.CheckBoxWidth), t + Trunc(s * m.CheckBoxHeight)};
    const int32_t captionLeft = row.CheckBox.Right + Ceil(3 * s);
    // With no measuring function the caption has zero width, so only the pictures set the row's
    // width.
    const int32_t textWidth = m.TextWidth ? m.TextWidth(displayText) : 0;
    row.Caption = {captionLeft, t, captionLeft + textWidth, t + m.TextHeight};
    row.Bounds = Union(Union(row.Arrow, row.Icon), Union(row.CheckBox, row.Caption));
    contentWidth = std::max(contentWidth, row.Bounds.Right);
    // Assigned rather than maxed: rows are laid out top to bottom, so the last row's bottom is the
    // content bottom.
    contentHeight = row.Bounds.Bottom;
}

eTreeExPart TTreeExRow::HitTest(int32_t x, int32_t y) const
{
    // The parts are tested in a fixed order, so where they overlap the earlier part wins. A point
    // inside Bounds but in none of the four parts, such as a gap, gives tpOther.
    if (!Bounds.Contains(x, y))
        return tpNone;
    if (Arrow.Contains(x, y))
        return tpArrow;
    if (Icon.Contains(x, y))
        return tpIcon;
    if (CheckBox.Contains(x, y))
        return tpCheckBox;
    if (Caption.Contains(x, y))
        return tpCaption;
    return tpOther;
}

void TTreeEx::Layout(const TTreeExMetrics& metrics)
{
    RowCounter = 0;
    ContentWidth = 0;
    ContentHeight = 0;
    m_rows.clear();
    ForEachVisible([&](TTreeExNode* node, int32_t depth) {
        m_rows.push_back(node);
        LayoutTreeExRow(node->Row, TreeExDisplayText(*node), depth, RowCounter++, metrics, ContentWidth,
                        ContentHeight);
        return true;
    });
    // The top margin is repeated below the last row.
    ContentHeight += kTreeExTopMargin;
    m_rowsCurrent = true;
}
