#pragma once

#include "decode/BitmapEx.h"

#include <cstdint>
#include <memory>

class QPainter;

// The rectangle inside a box of boxWidth x boxHeight with the aspect ratio
// aspectWidth : aspectHeight, centred; the whole box when the ratios differ
// by less than 0.01; (0, 0, 0, 0) when any value is 0.
TRectEx GetAspectFitRect(int aspectWidth, int aspectHeight, int boxWidth, int boxHeight);

// An embedded preview cut to the aspect ratio of its upright picture
// (width x height), which removes the black bars previews often carry;
// `turned`: the preview is stored a quarter turn from upright. Null when
// nothing needs cutting.
std::unique_ptr<TBitmapEx> CropPreviewBars(const TBitmapEx& preview, int32_t width, int32_t height, bool turned);

// Paints (0, 0, right, bottom) (right and bottom excluded) as a
// checkerboard of cell x cell squares: the first colour behind, squares of
// the second colour from (0, 0) on alternate rows shifted by a cell.
// Colours are 0xRRGGBB. A cell below 1 paints the first colour alone.
void DrawCheckerboard(QPainter& canvas, int right, int bottom, uint32_t firstColour, uint32_t secondColour,
                      int cell);
