/*
 * Paints a label's pixmap into its contents rectangle at the largest size that keeps its
 * proportions.
 */
#include "ui/scantab/ScanViewPicture.h"

#include <QPainter>

QRect TProportionalPicture::FitInto(const QSize& picture, const QRect& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    // Example: a 400x200 picture in a 100x100 box becomes 100x50 at the box's corner.
    return QRect(box.topLeft(), picture.scaled(box.size(), Qt::KeepAspectRatio));
}

void TProportionalPicture::paintEvent(QPaintEvent*)
{
    const QPixmap shown = pixmap();
    const QRect target = FitInto(shown.size(), contentsRect());
    if (target.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, shown);
}
