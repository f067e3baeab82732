#pragma once

// Where the parts of a file's cell go at each size step. The drawing and
// the cell hint both place the text block from here, so that the hint
// follows exactly what is painted.

#include <QRect>

#include <cstdint>

struct TCellLayout {
    int32_t ThumbSize;
    int32_t TextPad; // p: above and below the text block
    int32_t FontDelta; // added to the cell font's theme size
    int32_t LineGap; // s: between two text lines
    int32_t TextInset; // h: of the texts and of the thumbnail box
    int32_t Margin; // m: around the cell's content
    int32_t SelectionInset; // the selection fill inside a highlight frame
    bool bAnomalyIcon;
};

const TCellLayout& CellLayout(int32_t step);

// Text lines of a file cell by step and pool kind.
int32_t CellTextLines(int32_t step, int8_t poolKind);

// The cell's parts, with the measured line height t.
struct TCellParts {
    QRect Thumb; // A: the area above the texts
    QRect Texts; // the text block
    QRect ThumbBox; // A inset by h
    int32_t TextX = 0;
    int32_t TextWidth = 0; // w
    int32_t Lines = 0;
    int32_t LineHeight = 0;
    int32_t LineGap = 0;
    int32_t TextPad = 0;
    // Top of text line i.
    int32_t LineY(int32_t i) const { return Texts.top() + TextPad + i * (LineHeight + LineGap); }
};

// `cell` spans left..right and top..bottom with exclusive right and bottom
// edges, as the drawing fills it.
TCellParts CellParts(const QRect& cell, int32_t step, int8_t poolKind, int32_t lineHeight);

// The area the cell hint watches: the text lines without their padding;
// empty without lines.
QRect CellTextBlock(const QRect& cell, int32_t step, int8_t poolKind, int32_t lineHeight);

// The colour of a highlight number, 0xRRGGBB.
uint32_t HighlightColour(int32_t number);

// The height a row must reach so that a 48-pixel icon fits its box; 0 when
// it fits already.
int32_t RowHeightForIcon(int32_t rowHeight, int32_t step, int8_t poolKind, int32_t lineHeight);
