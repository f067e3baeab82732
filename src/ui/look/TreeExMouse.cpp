#include "ui/look/TreeEx.h"

#include <algorithm>

void TTreeEx::ForEachRowIn(int32_t top, int32_t bottom, const std::function<void(TTreeExNode*)>& visit) const
{
    if (m_rowsCurrent) {
        auto it = std::upper_bound(m_rows.begin(), m_rows.end(), top,
                                   [](int32_t v, const TTreeExNode* n) { return v < n->Row.Bounds.Bottom; });
        for (; it != m_rows.end() && (*it)->Row.Bounds.Top < bottom; ++it)
            visit(*it);
        return;
    }
    ForEachVisible([&](TTreeExNode* node, int32_t) {
        const TTreeExRect& b = node->Row.Bounds;
        // Past the band's bottom nothing more shows.
        if (b.Top >= bottom)
            return false;
        if (b.Bottom > top)
            visit(node);
        return true;
    });
}

TTreeExNode* TTreeEx::NodeAt(int32_t x, int32_t y) const
{
    TTreeExNode* found = nullptr;
    if (m_rowsCurrent) {
        // Row tops and bottoms grow with the row index: the rows that may
        // hold y end just before the first that starts below it. Where rows
        // overlap, the first one in display order wins, as in the walk.
        auto it = std::upper_bound(m_rows.begin(), m_rows.end(), y,
                                   [](int32_t v, const TTreeExNode* n) { return v < n->Row.Bounds.Top; });
        while (it != m_rows.begin() && (*(it - 1))->Row.Bounds.Bottom > y) {
            --it;
            if ((*it)->Row.HitTest(x, y) != tpNone)
                found = *it;
        }
        return found;
    }
    ForEachVisible([&](TTreeExNode* node, int32_t) {
        if (node->Row.HitTest(x, y) != tpNone)
            found = node;
        return !found;
    });
    return found;
}

void TTreeEx::MouseUp(TTreeExButton button, int32_t x, int32_t y)
{
    TTreeExNode* node = NodeAt(x, y);
    if (button != TTreeExButton::Left)
        return;
    if (!node) {
        ClearSelection();
        return;
    }
    switch (node->Row.HitTest(x, y)) {
    case tpArrow:
        // Also where no arrow is drawn: the place is the same on every row.
        node->ToggleExpansion();
        break;
    case tpIcon:
    case tpCaption:
        SelectNode(node);
        Report(node, teChanged);
        break;
    case tpCheckBox:
        if (node->Row.CheckBoxActive)
            node->ToggleCheck();
        break;
    default:
        break;
    }
}

void TTreeEx::MouseMove(int32_t x, int32_t y)
{
    if (Hovered) {
        // A row hidden by a collapse keeps its old place, where another row
        // may be now: the pointer has left it.
        const eTreeExPart part = Hovered->IsShown() ? Hovered->Row.HitTest(x, y) : tpNone;
        if (part != tpNone) {
            if (part != Hovered->Row.HoveredPart) {
                Hovered->Row.HoveredPart = part;
                Redraw(Hovered);
            }
            return;
        }
        Hovered->Row.HoveredPart = tpNone;
        Redraw(Hovered);
        Hovered = nullptr;
    }
    Hovered = NodeAt(x, y);
    if (Hovered) {
        Hovered->Row.HoveredPart = Hovered->Row.HitTest(x, y);
        Redraw(Hovered);
    }
}

void TTreeEx::MouseLeave()
{
    if (!Hovered)
        return;
    Hovered->Row.HoveredPart = tpNone;
    Redraw(Hovered);
    Hovered = nullptr;
}

void TTreeEx::DblClick(int32_t x, int32_t y)
{
    TTreeExNode* node = NodeAt(x, y);
    if (!node)
        return;
    const eTreeExPart part = node->Row.HitTest(x, y);
    if (part == tpIcon || part == tpCaption)
        node->ToggleExpansion();
}
