#pragma once

// The full-screen viewer's picture area: the picture at the place and size
// its zoom gives it, scrolled by the bars, with the edge marker over it and
// the removed-file message in the middle. It paints what the viewer sets
// and decides nothing itself.
//
// A picture larger than it is shown would be scaled at each paint, which
// for a full-size photograph takes tens of milliseconds on the main thread:
// while the whole picture is in view, the viewer's scaler makes a copy at
// the shown size, and the area draws that pixel for pixel. Each paint
// writes every pixel of the area once: the back only where no opaque
// picture lies.

#include "ui/dialogs/ViewerGeometry.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>

class QLabel;

class TViewerPictureArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TViewerPictureArea(QWidget* parent);

    void SetColours(const QColor& back, const QColor& font);
    // The picture; a null image empties the area.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    // The picture scaled to the layout's size, drawn in its place; dropped
    // with the picture and by a layout of another size.
    void SetDrawnCopy(const QImage& copy);
    const QImage& DrawnCopy() const { return m_copy; }
    // The size a copy would be drawn at, or an empty size when the picture
    // is drawn as it is: not shown smaller, or not all in view.
    QSize WantedCopySize() const;
    // The zoom's layout for the present picture, bars and positions set.
    void ApplyLayout(const TViewerLayout& layout);
    const TViewerLayout& Layout() const { return m_layout; }
    QPoint ScrollPos() const;
    // Ctrl with an arrow: the bar's position moved, clamped by its range.
    void ScrollBy(int32_t dx, int32_t dy);
    int32_t BarExtent() const;

    void ShowEdgeMarker(TViewerEdge edge);
    void HideEdgeMarker();
    bool IsEdgeMarkerShown() const { return m_markerShown; }
    QRect EdgeMarker() const { return m_marker; }

    QLabel* MessageLabel() const { return m_message; }
    // The message in the middle of the area.
    void PlaceMessage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The viewer turns the wheel into zoom steps.
    void wheelEvent(QWheelEvent* event) override;

signals:
    void WheelSteps(int steps);

private:
    QImage m_picture;
    QImage m_copy;
    TViewerLayout m_layout;
    QColor m_back;
    QColor m_font;
    QRect m_marker;
    bool m_markerShown = false;
    QLabel* m_message = nullptr;
    int m_wheelRest = 0;
};
