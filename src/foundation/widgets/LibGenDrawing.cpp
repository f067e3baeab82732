/*
 * Drawing helpers for owner-drawn cells. DrawCenteredLines splits the text into lines, measures
 * them with the canvas font, gets their corners from CenteredLineOrigins and draws each line at
 * its baseline. DrawImageListItem copies a list picture onto a transparent ARGB ground and
 * stretches it to the rectangle. It then draws it either blended, or opaque through drawOpaque, as
 * the alpha mode and HasTranslucentPixel decide.
 */
#include "foundation/widgets/LibGenDrawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// CR, LF and CR LF all end a line; a break at the very end starts no further
// line, and an empty text has no line at all.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break, so the LF is skipped and does not end an
        // empty line. "a\r\nb" gives "a","b", while "a\n\nb" gives "a","","b".
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A trailing break leaves start equal to the size, so no empty last line is added.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void drawOpaque(QPainter& canvas, const QPoint& at, const QImage& picture)
{
    // In non-premultiplied ARGB32, setting the alpha byte to 255 keeps each pixel's colour. Pixels
    // whose alpha is 0 stay at 0 and so draw nothing under the default source-over composition.
    QImage opaque = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                row[x] |= 0xFF000000u;
        }
    }
    canvas.drawImage(at, opaque);
}

} // namespace

QList<QPoint> CenteredLineOrigins(const QList<int32_t>& lineWidths, int32_t lineHeight, const QRect& rect,
                                  int32_t spacing)
{
    const auto k = int32_t(lineWidths.size());
    QList<QPoint> origins;
    if (k == 0)
        return origins;
    // Free height is split evenly above and below the block. Example: a rect of height 100 with 3
    // lines of height 20 and spacing 5 gives (100-10-60)/2 = 15, so the tops are 15, 40 and 65
    // below rect.top(). A block taller than the rect makes the offset negative and starts above
    // it.
    const int32_t offset = (rect.height() - spacing * (k - 1) - k * lineHeight) / 2;
    for (int32_t i = 0; i < k; ++i)
        origins.append(QPoint(rect.left() + (rect.width() - lineWidths[i]) / 2,
                              rect.top() + offset + i * (lineHeight + spacing)));
    return origins;
}

void DrawCenteredLines(QPainter& canvas, const QString& text, const QRect& rect, int32_t spacing)
{
    const QStringList lines = splitLines(text);
    const QFontMetrics metrics = canvas.fontMetrics();
    QList<int32_t> widths;
    int32_t lineHeight = 0;
    for (const QString& line : lines) {
        widths.append(metrics.horizontalAdvance(line));
        // Every line gets the font's own height, so for any non-empty text this is simply
        // metrics.height().
        lineHeight = std::max(lineHeight, int32_t(metrics.height()));
    }
    const QList<QPoint> origins = CenteredLineOrigins(widths, lineHeight, rect, spacing);
    for (qsizetype i = 0; i < lines.size(); ++i)
        canvas.drawText(origins[i] + QPoint(0, metrics.ascent()), lines[i]);
}

bool HasTranslucentPixel(const QImage& image)
{
    // An image with no alpha channel is opaque throughout, so no scan is needed.
    if (!image.hasAlphaChannel())
        return false;
    // Converting gives every format the same 32-bit rows that the scan reads as QRgb.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(row, row + argb.width(), [](QRgb pixel) { return qAlpha(pixel) < 255; }))
            return true;
    }
    return false;
}

void DrawImageListItem(const QList<QImage>& images, int32_t index, QPainter& canvas, const QRect& rect,
                       int32_t alphaMode)
{
    if (index < 0 || index >= images.size() || rect.isEmpty() || images[index].isNull())
        return;
    const QImage& picture = images[index];
    // The picture on a transparent ground, then stretched to the rectangle.
    QImage ground(picture.size(), QImage::Format_ARGB32_Premultiplied);
    ground.fill(Qt::transparent);
    {
        QPainter painter(&ground);
        painter.drawImage(0, 0, picture);
    }
    // IgnoreAspectRatio fills the rectangle exactly. The alpha test below runs on this stretched
    // copy, whose smoothed edges can hold alpha values the source did not.
    const QImage stretched = ground.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Mode 1 always blends and mode 0 never does. Any other value, such as 2, blends only when the
    // stretched picture has a pixel below full alpha.
    const bool blend = alphaMode == 1 || (alphaMode != 0 && HasTranslucentPixel(stretched));
    if (blend)
        canvas.drawImage(rect.topLeft(), stretched);
    else
        drawOpaque(canvas, rect.topLeft(), stretched);
}
