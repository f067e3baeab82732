#pragma once

// The batch rename's preview as a table model: one row per entry (group
// number, folder, current name, new name, outcome symbol). The new name is
// built only when a view asks for a row it paints, every time it paints it,
// so a pattern is never built for rows nobody sees. QtCore only.

#include "ui/dialogs/RenameNItemsPattern.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class TRenamePreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // `entries` and `pattern` belong to the dialog and outlive the model.
    TRenamePreviewModel(const std::vector<RenameEntry>& entries, std::function<QString()> pattern,
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The entries were made afresh.
    void EntriesRebuilt();
    // The pattern or the outcomes changed: the shown rows are asked again.
    void Repaint();
    // The text of one cell as painted.
    QString CellText(int row, int column) const;

private:
    const std::vector<RenameEntry>& m_entries;
    std::function<QString()> m_pattern;
};

// The column rule after a mouse button is released over the preview: the
// sum of the widths stays what it was. A column narrower than 15 becomes 15;
// the first column whose width differs from its saved one takes the
// difference from the next column, which keeps at least 30 (else it becomes
// 15 and the changed column takes the rest); the last column alone returns
// to its saved width. `saved` then holds the widths kept.
void ApplyColumnRule(std::vector<int>& widths, std::vector<int>& saved);
