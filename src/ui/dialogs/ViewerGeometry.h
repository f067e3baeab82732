#pragma once

// The full-screen viewer's geometry, without a window: the zoom of the
// picture inside the picture area, its scroll bars and positions, the place
// of the removed-file message and the edge marker's bar along a refused
// edge. The area is the picture area's whole size, scroll bars included.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

constexpr int32_t kViewerZoomMin = 1;
constexpr int32_t kViewerZoomMax = 20;
// The scroll bars' increment, which Ctrl with an arrow scrolls by.
constexpr int32_t kViewerScrollStep = 20;
// The removed-file message's fixed width.
constexpr int32_t kViewerMessageWidth = 497;

// 1.00 at level 1, a quarter more each level: 5.75 at level 20.
float ViewerZoomFactor(int32_t level);

struct TViewerLayout {
    // The picture's shown size and its top-left corner in the area.
    QRect Image;
    bool HBar = false;
    bool VBar = false;
    // The scroll ranges are the shown size; the positions lie between 0 and
    // the range less the visible part.
    int32_t HPos = 0;
    int32_t VPos = 0;
    int32_t HMax = 0;
    int32_t VMax = 0;
    // The part of the area that the bars leave.
    QSize Visible;
};

// The picture of `picture` size zoomed to `level` in `area`, the bars
// `barExtent` thick. At level 1 a larger picture shrinks to fit the area and
// a smaller one keeps its size; each level above scales that by the factor.
// With `centre` the positions go to the middle of their ranges, otherwise
// `oldPos` carries over, clamped to the new ranges.
TViewerLayout ViewerZoomLayout(QSize picture, QSize area, int32_t level, bool centre, QPoint oldPos,
                               int32_t barExtent);

// The top-left corner of the message label: half the area's height down,
// centred across.
QPoint ViewerMessagePos(QSize area, int32_t labelWidth);

enum TViewerEdge : int32_t { veTop = 1, veBottom = 2, veLeft = 3, veRight = 4 };

// The marker's bar along the edge: 4 pixels thick, the bottom one 2; the
// bottom and right bars stay clear of a visible scroll bar.
QRect ViewerEdgeMarkerRect(TViewerEdge edge, QSize area, bool hBar, bool vBar, int32_t barExtent);
