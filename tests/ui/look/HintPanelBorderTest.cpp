/*
 * Checks the mapping from a hint border style number to a THintPanelBorder and to a QFrame shape
 * and shadow. Style 1 is a raised panel, 2 a sunken panel, 3 a sunken styled panel and 4 a plain
 * box. Any other number, zero and negatives included, gives no border.
 */
#include "ui/look/HintPanelBorder.h"

#include <QFrame>
#include <gtest/gtest.h>

namespace {

TEST(HintPanelBorderTest, EachStyleGivesItsBorder)
{
    const struct {
        int32_t style;
        THintPanelBorder border;
        QFrame::Shape shape;
        QFrame::Shadow shadow;
    } cases[] = {
        {1, {eHintBevel::Raised, false, false}, QFrame::Panel, QFrame::Raised},
        {2, {eHintBevel::Lowered, false, false}, QFrame::Panel, QFrame::Sunken},
        {3, {eHintBevel::None, true, false}, QFrame::StyledPanel, QFrame::Sunken},
        {4, {eHintBevel::None, false, true}, QFrame::Box, QFrame::Plain},
        {0, {}, QFrame::NoFrame, QFrame::Plain},
        {5, {}, QFrame::NoFrame, QFrame::Plain},
        {-1, {}, QFrame::NoFrame, QFrame::Plain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HintPanelBorder(c.style), c.border) << c.style;
        QFrame panel;
        // Starting from a different shape shows that SetHintPanelBorder replaces it, including
        // with NoFrame.
        panel.setFrameShape(QFrame::WinPanel);
        SetHintPanelBorder(&panel, c.style);
        EXPECT_EQ(panel.frameShape(), c.shape) << c.style;
        // Without a frame, the shadow does not affect drawing, so it is not checked.
        if (c.shape != QFrame::NoFrame)
            EXPECT_EQ(panel.frameShadow(), c.shadow) << c.style;
        EXPECT_EQ(panel.lineWidth(), 1);
        EXPECT_EQ(panel.midLineWidth(), 0);
    }
}

} // namespace
