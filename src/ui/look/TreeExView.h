#pragma once

#include "ui/look/ThemeImageList.h"
#include "ui/look/TreeEx.h"

#include <QAbstractScrollArea>
#include <QFont>

class QPainter;

// Shows a TTreeEx and hands it the mouse. Only the rows in the visible band
// are painted, and a pointer move repaints at most the row that loses the
// hover and the one that gains it. The screen scale is given once here and
// applied by the row geometry only, never again by the painting.
class TTreeExView : public QAbstractScrollArea, public TTreeExSurface {
    Q_OBJECT
public:
    TTreeExView(TTreeEx& tree, const TThemeImageList& arrows, const TThemeImageList& icons,
                const TThemeImageList& checkBoxes, float scale, QWidget* parent = nullptr);
    ~TTreeExView() override;

    // The caption font of the theme, then a relayout.
    void ApplyTheme();
    void RefreshTree(bool relayout) override;
    void RedrawRow(const TTreeExNode* node) override;

    TTreeExMetrics Metrics() const;
    const QFont& CaptionFont() const { return m_font; }
    // Content pixels of a point of the viewport, and back.
    QPoint ContentPoint(const QPoint& viewportPoint) const;
    QPoint ViewportPoint(const QPoint& contentPoint) const;
    // Rows drawn by the last paint.
    int32_t LastPaintedRows() const { return m_lastPaintedRows; }

signals:
    // The tree's context node is set to the node under the point (or none).
    void contextMenuRequested(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBars();
    void DrawRow(QPainter& painter, const TTreeExNode& node) const;
    void DrawPicture(QPainter& painter, const TThemeImageList& list, const TTreeExRect& rect, int32_t index) const;

    TTreeEx& m_tree;
    const TThemeImageList& m_arrows;
    const TThemeImageList& m_icons;
    const TThemeImageList& m_checkBoxes;
    float m_scale;
    QFont m_font;
    int32_t m_lastPaintedRows = 0;
};
