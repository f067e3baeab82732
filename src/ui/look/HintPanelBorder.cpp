/*
 * Turns a theme's numeric hint border style into a bevel description and then into a QFrame shape
 * and shadow, with line width 1 and no mid line in every case.
 */
#include "ui/look/HintPanelBorder.h"

#include <QFrame>

THintPanelBorder HintPanelBorder(int32_t style)
{
    // Styles 1–4 each choose one kind of border. Any other value, 0 or negative included, gives
    // the default of no border at all.
    switch (style) {
    case 1:
        return {eHintBevel::Raised, false, false};
    case 2:
        return {eHintBevel::Lowered, false, false};
    case 3:
        return {eHintBevel::None, true, false};
    case 4:
        return {eHintBevel::None, false, true};
    default:
        return {};
    }
}

void SetHintPanelBorder(QFrame* panel, int32_t style)
{
    const THintPanelBorder border = HintPanelBorder(style);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    // The bevel is checked first. Each style from HintPanelBorder sets at most one field anyway.
    if (border.OuterBevel != eHintBevel::None) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(border.OuterBevel == eHintBevel::Raised ? QFrame::Raised : QFrame::Sunken);
    } else if (border.SoftBevel) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
    } else if (border.SingleBorder) {
        panel->setFrameShape(QFrame::Box);
        panel->setFrameShadow(QFrame::Plain);
    } else {
        // The line widths are still set on this path but have no effect without a frame.
        panel->setFrameShape(QFrame::NoFrame);
    }
}
