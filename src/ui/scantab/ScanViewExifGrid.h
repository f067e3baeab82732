#pragma once

// The metadata list of a scan's page: a small owner-drawn two-column grid
// of the selected file's properties under a "Metadata" / "Value" header,
// with a popup menu that copies the list or opens the file's position on a
// map.

#include <QAbstractScrollArea>
#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QUrl;

class TExifStringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TExifStringGrid(QWidget* owner);
    ~TExifStringGrid() override;

    // The look of the program's template list: column width, row height
    // and font, in pixels of the screen.
    void ApplyTemplateLook(int32_t colWidth, int32_t rowHeight);
    // Column 1 takes the rest of the width; dragging column 0 keeps the sum.
    void FitColumns();
    // Fills the rows (names and values in step, `gps` latitude and longitude
    // texts or nothing) and shows the list when there is a row.
    void FillExifGrid(const QStringList& names, const QStringList& values, const QStringList& gps);
    // The popup's captions in the current language.
    void UpdateCaptions();

    int32_t RowCount() const { return int32_t(m_rows.size()); }
    QString Cell(int32_t col, int32_t row) const { return m_rows.value(row).value(col); }
    int32_t ColWidth(int32_t col) const { return m_colWidths[col]; }
    // Sets a column's width as a drag of its border does.
    void SetColWidth(int32_t col, int32_t width);
    int32_t DefaultRowHeight() const { return m_rowHeight; }
    const QString& MapQuery() const { return m_mapQuery; }
    QMenu* PopupMenu() const { return m_popup; }
    QAction* CopyItem() const { return m_copyItem; }
    QAction* MapItem() const { return m_mapItem; }
    // The whole text of the cell at a point of the view when its column
    // cuts it short, else empty: what the cell's tooltip shows.
    QString CellToolTip(const QPoint& at) const;

    // The popup's two commands and its opening.
    void PopupOpening();
    void CopyToClipboard();
    void ShowOnMap();

    // Opens a map address; the desktop's browser unless a test puts its own.
    static std::function<void(const QUrl&)>& MapOpener();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ColumnWidthsChanged();
    void DrawCell(class QPainter& painter, int32_t col, int32_t row, QRect rect);
    void UpdateScrollBar();
    bool NearColumnBorder(int32_t x) const;

    QMenu* m_popup = nullptr;
    QAction* m_copyItem = nullptr;
    QAction* m_mapItem = nullptr;
    bool m_fitted = false;
    int32_t m_fittedWidth = 0;
    QString m_mapQuery;
    QList<QStringList> m_rows;
    int32_t m_colWidths[2] = {92, 92};
    int32_t m_rowHeight = 18;
    // The x where a drag of column 0's border started, and its width then.
    int32_t m_dragStartX = -1;
    int32_t m_dragStartWidth = 0;
};
