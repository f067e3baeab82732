#include "ui/dialogs/ViewerGeometry.h"

#include "foundation/widgets/LibGenTextFit.h"

#include <algorithm>

float ViewerZoomFactor(int32_t level)
{
    return 1.0f + float(level - 1) * 0.25f;
}

TViewerLayout ViewerZoomLayout(QSize picture, QSize area, int32_t level, bool centre, QPoint oldPos,
                               int32_t barExtent)
{
    const float factor = ViewerZoomFactor(level);
    const int32_t w = int32_t(factor * float(picture.width()));
    const int32_t h = int32_t(factor * float(picture.height()));
    const int32_t boxW = int32_t(factor * float(area.width()));
    const int32_t boxH = int32_t(factor * float(area.height()));
    TViewerLayout layout;
    const QSize shown = FitSizeInBox(w, h, boxW, boxH);

    // A bar takes room from the other direction, which may then need its
    // own bar too.
    layout.HBar = shown.width() > area.width();
    layout.VBar = shown.height() > area.height();
    for (int pass = 0; pass < 2; ++pass) {
        layout.HBar = shown.width() > area.width() - (layout.VBar ? barExtent : 0);
        layout.VBar = shown.height() > area.height() - (layout.HBar ? barExtent : 0);
    }
    layout.Visible = QSize(std::max(0, area.width() - (layout.VBar ? barExtent : 0)),
                           std::max(0, area.height() - (layout.HBar ? barExtent : 0)));
    layout.HMax = layout.HBar ? shown.width() - layout.Visible.width() : 0;
    layout.VMax = layout.VBar ? shown.height() - layout.Visible.height() : 0;
    if (centre) {
        layout.HPos = layout.HMax / 2;
        layout.VPos = layout.VMax / 2;
    } else {
        layout.HPos = std::clamp(oldPos.x(), 0, layout.HMax);
        layout.VPos = std::clamp(oldPos.y(), 0, layout.VMax);
    }
    const int32_t left = layout.HBar ? -layout.HPos : (layout.Visible.width() - shown.width()) / 2;
    const int32_t top = layout.VBar ? -layout.VPos : (layout.Visible.height() - shown.height()) / 2;
    layout.Image = QRect(QPoint(left, top), shown);
    return layout;
}

QPoint ViewerMessagePos(QSize area, int32_t labelWidth)
{
    return {(area.width() - labelWidth) / 2, area.height() / 2};
}

QRect ViewerEdgeMarkerRect(TViewerEdge edge, QSize area, bool hBar, bool vBar, int32_t barExtent)
{
    switch (edge) {
    case veTop:
        return {0, 0, area.width(), 4};
    case veBottom:
        return {0, area.height() - 2 - (hBar ? barExtent : 0), area.width(), 2};
    case veLeft:
        return {0, 0, 4, area.height()};
    case veRight:
        return {area.width() - 4 - (vBar ? barExtent : 0), 0, 4, area.height()};
    }
    return {};
}
