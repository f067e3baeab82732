/*
 * A status panel label that breaks its text into lines at word boundaries, or anywhere inside a
 * word too long for the width, and paints the lines itself, centred as a block. SetText and each
 * resize count the lines again, and LinesChanged is emitted only when that count changes.
 */
#include "ui/scantab/ScanViewStatusText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

QStringList StatusTextLines(const QFont& font, int32_t width, const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width below 1 is raised to 1, so each line still holds at least one character and the
        // loop ends.
        line.setLineWidth(std::max(width, 1));
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

TStatusPanelText::TStatusPanelText(QWidget* parent)
    : QLabel(parent)
{
}

void TStatusPanelText::SetText(const QString& text)
{
    setText(text);
    noteLines();
}

QStringList TStatusPanelText::ShownLines() const
{
    return StatusTextLines(font(), contentsRect().width(), text());
}

int32_t TStatusPanelText::LinesNeeded() const
{
    // An empty text still counts as one line.
    return std::max(int32_t(ShownLines().size()), int32_t(1));
}

QSize TStatusPanelText::minimumSizeHint() const
{
    // Width 0 lets the panel shrink; the text wraps instead of widening the panel.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TStatusPanelText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QStringList lines = ShownLines();
    const QFontMetrics metrics = fontMetrics();
    const QRect room = contentsRect();
    // The block of lines in the middle of the panel's height, as one line is.
    int32_t y = room.top() + (room.height() - int32_t(lines.size()) * metrics.lineSpacing()) / 2;
    painter.setPen(palette().color(foregroundRole()));
    for (const QString& line : lines) {
        painter.drawText(room.left(), y + metrics.ascent(), line);
        y += metrics.lineSpacing();
    }
}

void TStatusPanelText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    noteLines();
}

void TStatusPanelText::noteLines()
{
    const int32_t lines = LinesNeeded();
    // Nothing is emitted while the count stays the same.
    if (lines == m_lines)
        return;
    m_lines = lines;
    emit LinesChanged();
}
