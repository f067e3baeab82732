#pragma once

#include <QWidget>

// A plain filled rectangle with an outline: tracks, cursors, marks and bars.
// Colours are Qt colours; the theme's are converted where they are read.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor() const { return m_brush; }
    void SetBrushColor(const QColor& colour);
    QColor PenColor() const { return m_pen; }
    void SetPenColor(const QColor& colour);

signals:
    void mouseEntered();
    void mouseLeft();
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
};

// A surface whose owner paints it: paint requests go out as a signal.
class TPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit TPaintBox(QWidget* parent = nullptr);

signals:
    void paint(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
};
