#include "ui/look/TreeEx.h"

TTreeExNode* TTreeEx::NodeAt(int32_t x, int32_t y) const
{
    TTreeExNode* found = nullptr;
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
        if (node != Selected) {
            Selected = node;
            Report(node, teSelected);
        }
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
        const eTreeExPart part = Hovered->Row.HitTest(x, y);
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
