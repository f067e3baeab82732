/*
 * Serves the batch rename's preview to a Qt view as a five-column table read straight from the
 * dialog's entry vector, which the model holds by reference and never copies. It calls the pattern
 * callback again for each new-name cell it paints. EntriesRebuilt resets the view after the vector
 * is made anew, and Repaint re-asks only the two columns that a pattern or an outcome can change.
 * ApplyColumnRule keeps the preview's column widths to a fixed total after the user drags one.
 */
#include "ui/dialogs/RenameNItemsPreview.h"

#include "platform/FileNames.h"
#include "settings/Lang.h"

TRenamePreviewModel::TRenamePreviewModel(const std::vector<RenameEntry>& entries, std::function<QString()> pattern,
                                         QObject* parent)
    : QAbstractTableModel(parent)
    , m_entries(entries)
    , m_pattern(std::move(pattern))
{
}

int TRenamePreviewModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent always reports zero rows and zero columns.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int TRenamePreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 5;
}

QString TRenamePreviewModel::CellText(int row, int column) const
{
    // Rows outside the vector give an empty cell rather than an out-of-range read.
    if (row < 0 || size_t(row) >= m_entries.size())
        return QString();
    const RenameEntry& entry = m_entries[size_t(row)];
    switch (column) {
    case 0:
        return QString::number(entry.GroupNumber);
    case 1:
        return platform::displayName(entry.Folder);
    case 2:
        return platform::displayName(entry.Name);
    case 3:
        // A non-empty NewName is the name a finished rename really used, numbered variant
        // included; until then the name is built from the pattern as it stands now.
        return platform::displayName(!entry.NewName.isEmpty() ? entry.NewName : BuildNewName(m_pattern(), entry));
    case 4:
        return entry.GetStatusSymbol();
    default:
        return QString();
    }
}

QVariant TRenamePreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return CellText(index.row(), index.column());
}

QVariant TRenamePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("#");
    case 1:
        return GetLangText(10570);
    case 2:
        return GetLangText(19024);
    case 3:
        return GetLangText(19025);
    case 4:
        return QStringLiteral("~");
    default:
        return QVariant();
    }
}

void TRenamePreviewModel::EntriesRebuilt()
{
    // An empty reset tells every view to drop its rows and ask for the rebuilt vector's size
    // again.
    beginResetModel();
    endResetModel();
}

void TRenamePreviewModel::Repaint()
{
    // With no entries, rowCount() - 1 would be -1 and the bottom-right index invalid, so nothing
    // is emitted.
    if (!m_entries.empty())
        emit dataChanged(index(0, 3), index(rowCount() - 1, 4), {Qt::DisplayRole});
}

void ApplyColumnRule(std::vector<int>& widths, std::vector<int>& saved)
{
    // Only the first column that differs from its saved width is handled, then the function
    // returns.
    const size_t count = std::min(widths.size(), saved.size());
    for (size_t c = 0; c < count; ++c) {
        if (widths[c] <= 14)
            widths[c] = 15;
        if (widths[c] == saved[c])
            continue;
        if (c + 1 == count) {
            widths[c] = saved[c];
            continue;
        }
        // Example: saved {100,80,50}, widths {100,60,50}: column 1 lost 20, so column 2 becomes 70
        // and the sum stays 230.
        widths[c + 1] -= widths[c] - saved[c];
        // Example: saved {100,80,50}, widths {100,110,50}: column 2 would be 20, so it becomes 15
        // and column 1 becomes 115, total still 230.
        if (widths[c + 1] <= 29) {
            const int rest = widths[c + 1];
            widths[c + 1] = 15;
            widths[c] += rest - 15;
        }
        saved[c] = widths[c];
        saved[c + 1] = widths[c + 1];
        return;
    }
}
