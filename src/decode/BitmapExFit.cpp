/*
 * Fits an aspect ratio centred into a box, paints a checkerboard background, and crops letterbox
 * bars from an embedded preview using the fitted rectangle. CropPreviewBars relies on
 * GetAspectFitRect leaving the fitted rectangle at the origin when there is nothing to cut.
 */
#include "decode/BitmapExFit.h"

#include <QColor>
#include <QPainter>

#include <cmath>

TRectEx GetAspectFitRect(int aspectWidth, int aspectHeight, int boxWidth, int boxHeight)
{
    if (aspectWidth == 0 || aspectHeight == 0 || boxWidth == 0 || boxHeight == 0)
        return {0, 0, 0, 0};
    const float ra = float(aspectWidth) / float(aspectHeight);
    const float rc = float(boxWidth) / float(boxHeight);
    if (std::fabs(double(rc) - double(ra)) < 0.01)
        return {0, 0, boxWidth - 1, boxHeight - 1};
    if (rc > ra) { // the box is wider
        const int m = int(std::round(double(ra) * double(boxHeight)));
        const int left = (boxWidth - m) >> 1;
        return {left, 0, left + m - 1, boxHeight - 1};
    }
    // For 16:9 in a 640 x 640 box, ra is about 1.78 and rc is 1, so the height is fitted: m =
    // round(640 / 1.78) = 360 and top = 140, giving (0, 140, 639, 499).
    const int m = int(std::round(double(boxWidth) / double(ra)));
    const int top = (boxHeight - m) >> 1;
    return {0, top, boxWidth - 1, top + m - 1};
}

void DrawCheckerboard(QPainter& canvas, int right, int bottom, uint32_t firstColour, uint32_t secondColour, int cell)
{
    // OR-ing in 0xFF000000 makes both colours opaque; the second colour's cells are painted over
    // this background.
    canvas.fillRect(QRect(0, 0, right, bottom), QColor::fromRgb(QRgb(firstColour | 0xFF000000u)));
    if (cell < 1)
        return;
    const QColor second = QColor::fromRgb(QRgb(secondColour | 0xFF000000u));
    bool shifted = false;
    for (int y = 0; y < bottom; y += cell, shifted = !shifted)
        for (int x = shifted ? cell : 0; x < right; x += 2 * cell)
            canvas.fillRect(QRect(x, y, cell, cell), second);
}

std::unique_ptr<TBitmapEx> CropPreviewBars(const TBitmapEx& preview, int32_t width, int32_t height, bool turned)
{
    TRectEx rect = GetAspectFitRect(width, height, turned ? preview.Height() : preview.Width(),
                                    turned ? preview.Width() : preview.Height());
    // An origin at (0, 0) covers both the whole-box answer and the all-zero answer for a zero
    // size.
    if (rect.Left == 0 && rect.Top == 0)
        return nullptr;
    // Fitted to the upright picture; the preview is stored unturned.
    if (turned)
        rect = {rect.Top, rect.Left, rect.Bottom, rect.Right};
    auto cropped = std::make_unique<TBitmapEx>();
    cropped->CropFrom(preview, rect.Left, rect.Top, rect.Right, rect.Bottom);
    return cropped;
}
