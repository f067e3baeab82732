#pragma once

#include <QStyledItemDelegate>

// Draws the cells of the files grid below the folder tree in the tree's
// caption colours: row 0 is the header, a selected data row takes the
// selection pair. A text too wide for its column keeps its beginning.
class TFilesGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
