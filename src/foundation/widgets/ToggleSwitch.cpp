#include "foundation/widgets/ToggleSwitch.h"

#include <QPainter>

TToggleSwitch::TToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize TToggleSwitch::sizeHint() const
{
    return {40, 20};
}

void TToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    const QPalette& pal = palette();
    const bool on = isChecked();
    QColor back = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor knob = on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    if (!isEnabled()) {
        back = pal.color(QPalette::Disabled, QPalette::Button);
        knob = pal.color(QPalette::Disabled, QPalette::Text);
    }
    painter.setPen(QPen(pal.color(QPalette::Mid), 1));
    painter.setBrush(back);
    painter.drawRoundedRect(track, radius, radius);
    const qreal d = track.height() - 6;
    const qreal x = on ? track.right() - 3 - d : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(knob);
    painter.drawEllipse(QRectF(x, track.top() + 3, d, d));
    if (hasFocus()) {
        painter.setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
    }
}
