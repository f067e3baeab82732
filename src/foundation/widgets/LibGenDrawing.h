#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

// Drawing helpers for owner-drawn cells and trees. Main thread only.

// Draws the lines of the text (split at CR, LF or CR LF, as a string list
// splits them) each centred across the rectangle, the block centred down it,
// one line pitch being the tallest line's height plus `spacing`. Nothing is
// clipped.
void DrawCenteredLines(QPainter& canvas, const QString& text, const QRect& rect, int32_t spacing);

// Where DrawCenteredLines puts the top-left corner of each line, given the
// lines' widths and the line height; halves are truncated toward zero.
QList<QPoint> CenteredLineOrigins(const QList<int32_t>& lineWidths, int32_t lineHeight, const QRect& rect,
                                  int32_t spacing);

// Draws picture `index` of the list stretched into the rectangle. Mode 0
// draws it without blending: its fully transparent pixels are left out and
// all others are drawn opaque. Mode 1 blends it by its per-pixel alpha. Any
// other mode blends only when some pixel of the stretched picture is not
// fully opaque. An index outside the list draws nothing.
void DrawImageListItem(const QList<QImage>& images, int32_t index, QPainter& canvas, const QRect& rect,
                       int32_t alphaMode);

// True when some pixel's alpha is below 255.
bool HasTranslucentPixel(const QImage& image);
