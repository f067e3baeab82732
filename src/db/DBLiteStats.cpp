#include "db/DBLiteStats.h"

#include "db/DBLiteBTree.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteTable.h"
#include "foundation/CharCrypt.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

using dblite::RowHeader;
using dblite::TableHeader;

namespace {

QString hex8(uint64_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

QString hex16(uint64_t value)
{
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

// Calls `visit` on every row of the chain, crossing views.
template <typename Visit>
void walkRows(DBLiteTable& table, Visit visit)
{
    const uint64_t firstRow = table.Header().FirstRowId();
    if (firstRow == 0)
        return;
    DBLiteFileMap& map = table.FileMap();
    for (uint8_t* row = map.RowAddress(firstRow); row; row = map.NextRow(row, true))
        visit(RowHeader(row));
}

struct IndexFigures {
    int64_t Keys = 0;
    int64_t Rows = 0;
};

template <typename Key>
bool countTree(const DBLiteIndex* index, IndexFigures& figures)
{
    const auto* tree = dynamic_cast<const DBLiteBTreeIndex<Key>*>(index);
    if (!tree)
        return false;
    for (const auto* leaf = tree->FirstLeaf(); leaf; leaf = leaf->Next) {
        figures.Keys += leaf->Count;
        if (tree->ListsRows())
            for (int slot = 0; slot < leaf->Count; ++slot)
                figures.Rows += leaf->Entries[slot].Rows->Count;
    }
    return true;
}

// Keys and listed rows of a B-tree index; nothing for an ordered map or a
// field that has no index.
IndexFigures indexFigures(const DBLiteIndex* index)
{
    IndexFigures figures;
    if (index) {
        countTree<uint8_t>(index, figures) || countTree<uint16_t>(index, figures) ||
            countTree<uint32_t>(index, figures) || countTree<uint64_t>(index, figures) ||
            countTree<DBLiteKey128>(index, figures);
    }
    return figures;
}

void appendIndexLines(DBLiteTable& table, QStringList& lines)
{
    const DBLiteIndexList* indexes = table.Indexes();
    for (uint32_t field = 0; field < table.FieldCount(); ++field) {
        const DBLiteFieldDesc& desc = table.Descriptors()[field];
        if (desc.IndexKind == kIndexNone)
            continue;
        const DBLiteIndex* index =
            indexes && field < indexes->Slots.size() ? indexes->Slots[field].get() : nullptr;
        const IndexFigures figures = indexFigures(index);
        QString line = QStringLiteral("Idx on FieldID:") + QString::number(field) + QStringLiteral(" \"") +
                       Descramble(reinterpret_cast<const uint8_t*>(desc.Name)) + QStringLiteral("\" ") +
                       IndexKindName(desc, true) + QStringLiteral("# Keys=") + QString::number(int32_t(figures.Keys));
        if (desc.IndexKind == kIndexBTreeNonUnique)
            line += QStringLiteral(".  # Rows=") + QString::number(int32_t(figures.Rows));
        lines << line;
    }
}

// The bytes after the last row that new rows can take without growing the
// file.
int64_t freeAtEnd(DBLiteTable& table)
{
    const TableHeader header = table.Header();
    const auto mappingSize = uint64_t(table.FileMap().MappingSize());
    const uint64_t lastRow = header.LastRowId();
    // A header with rows but no last row never passes the opening check; it
    // gets the empty table's figure rather than a read of a row that is none.
    if (header.RowCount() == 0 || lastRow == 0)
        return int64_t(mappingSize) - int64_t(table.FirstRowOffset());
    DBLiteFileMap& map = table.FileMap();
    const RowHeader last(map.RowAddress(lastRow));
    if (last.NextRowOff() != 0)
        return int64_t(last.NextRowOff()) - int64_t(last.Extent());
    const DBLiteView& view = map.CurrentView();
    return int64_t(view.ViewBegin + view.ViewLength) - int64_t(lastRow) - int64_t(last.Extent());
}

} // namespace

QString IndexKindName(const DBLiteFieldDesc& field, bool showNone)
{
    if (field.IndexKind == kIndexNone)
        return showNone ? DBLiteIndexKindName(kIndexNone) : QString();
    const QString name = DBLiteIndexKindName(field.IndexKind);
    return name.isEmpty() ? QStringLiteral("Unexpected case!") : name;
}

QString KeyToHex(const uint8_t* key)
{
    return hex16(dblite::loadLE<uint64_t>(key + 8)) + hex16(dblite::loadLE<uint64_t>(key));
}

void DumpTableStats(DBLiteTable& table, QStringList& lines, bool compact)
{
    const DBLiteTable::TableState state = table.State();
    if (state == DBLiteTable::kClosed) {
        lines << QStringLiteral("Table closed!!!");
        return;
    }
    if (state == DBLiteTable::kBusy) {
        lines << QStringLiteral("Table busy!!!");
        return;
    }
    lines << QStringLiteral("Table opened Level ") + QString::number(uint32_t(state));

    const std::shared_lock lock(table.RwLock());
    const TableHeader header = table.Header();
    const int64_t mappingSize = table.FileMap().MappingSize();
    const int64_t maxRow = std::abs(table.MaxRowSize());
    const uint64_t begin = table.FirstRowOffset();
    lines << QStringLiteral("Filesize: %1 bytes").arg(mappingSize);

    uint64_t normalRows = 0;
    uint64_t linkRows = 0;
    walkRows(table, [&](const RowHeader& row) {
        if (row.State() == dblite::kRowInUse)
            ++normalRows;
        else if (row.State() == dblite::kRowFree)
            ++linkRows;
    });
    QString normalLine = QStringLiteral("# Row normal (Header/Count): %1/%2").arg(header.RowCount()).arg(normalRows);
    if (normalRows != header.RowCount())
        normalLine += QStringLiteral(" !!!!!");
    lines << normalLine;
    lines << QStringLiteral("# Row link (Count): %1").arg(linkRows);

    if (!compact) {
        lines << QStringLiteral("Row Header size: %1 bytes").arg(dblite::kRowHeaderSize);
        lines << QStringLiteral("Row size (min/max): %1/%2 bytes").arg(table.MinRowSize()).arg(table.MaxRowSize());
        uint32_t smallest = 2147483647;
        uint32_t largest = 0;
        uint64_t count = 0;
        uint64_t total = 0;
        walkRows(table, [&](const RowHeader& row) {
            if (row.State() != dblite::kRowInUse)
                return;
            const uint32_t size = row.Extent();
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
            ++count;
            total += size;
        });
        const uint64_t mean = count == 0 ? 0 : total / count;
        lines << QStringLiteral("Row size (min/mean/max): %1/%2/%3 bytes")
                     .arg(smallest)
                     .arg(uint32_t(mean))
                     .arg(largest);
        lines << QStringLiteral("BeginRows:    0x") + hex8(begin);
        lines << QStringLiteral("First rowID:  0x") + hex8(header.FirstRowId());
        lines << QStringLiteral("Last rowID:   0x") + hex8(header.LastRowId());
        lines << QStringLiteral("Search rowID: 0x") + hex8(header.SearchRowId());
    } else {
        lines << QStringLiteral("BFLS=") + hex8(begin) + hex8(header.FirstRowId()) + hex8(header.LastRowId()) +
                     hex8(header.SearchRowId());
    }

    lines << QStringLiteral("# ExtendId: %1").arg(DBLiteExtendId(mappingSize, int64_t(int32_t(1000 * maxRow))));
    const auto views = int64_t(std::ceil(float(mappingSize) / float(dblite::kViewSize)));
    lines << QStringLiteral("File size: %1 bytes. %2 kb. (%3 MapViews)")
                 .arg(mappingSize)
                 .arg(mappingSize / 1024)
                 .arg(views);

    int32_t freeBetween = 0;
    if (header.LastRowId() != 0 && maxRow != 0) {
        const auto rowPlaces = uint32_t((header.LastRowId() - begin + uint64_t(maxRow)) / uint64_t(maxRow));
        if (rowPlaces != 0)
            freeBetween = int32_t((1.0 - double(float(header.RowCount())) / double(rowPlaces)) * 100.0);
    }
    lines << QStringLiteral("Free place b/t rows: %1%").arg(freeBetween);
    const int64_t freeEnd = freeAtEnd(table);
    lines << QStringLiteral("Free place at end of file: %1 bytes. (%2 rows.)")
                 .arg(freeEnd)
                 .arg(maxRow == 0 ? 0 : int32_t(freeEnd / maxRow));

    if (!compact) {
        QString views;
        table.FileMap().DumpViews(views);
        lines << QString() << QStringLiteral("Mapping:") << views;
        lines << QString() << QStringLiteral("Index:");
        appendIndexLines(table, lines);
    }
    lines << QString();

    uint64_t locked = 0;
    walkRows(table, [&](const RowHeader& row) {
        if (row.LockWord() != 0)
            ++locked;
    });
    lines << (compact ? QStringLiteral("# LR=") : QStringLiteral("# locked rows=")) + QString::number(locked);
}
