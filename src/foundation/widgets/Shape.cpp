#include "foundation/widgets/Shape.h"

#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::SetBrushColor(const QColor& colour)
{
    if (colour == m_brush)
        return;
    m_brush = colour;
    update();
}

void TShape::SetPenColor(const QColor& colour)
{
    if (colour == m_pen)
        return;
    m_pen = colour;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
    if (width() > 2 && height() > 2) {
        painter.setPen(m_pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TShape::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit mouseEntered();
}

void TShape::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit mouseLeft();
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(event);
}

void TShape::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event);
}

TPaintBox::TPaintBox(QWidget* parent)
    : QWidget(parent)
{
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    emit paint(painter);
}
