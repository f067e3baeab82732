/*
 * Builds, fills and queries a table's in-memory indexes, at most one per field. DBLiteNewIndex
 * picks a B-tree or an ordered-map index from the field's index kind, and a key type from its key
 * width. DBLiteNewIndexList makes one slot per field. Keys travel as DBLiteKey128 values that
 * rowKey reads from the row at the offset DBLiteFieldOffsetInRow finds. BuildIndexes fills a fresh
 * list field by field through Load, AddKeys and RemoveKeys keep it in step as rows change, and
 * FindKey and FindKey128 look keys up, all through the list the table holds.
 */
#include "db/DBLiteIndex.h"

#include "db/DBLiteBTree.h"
#include "db/DBLiteLog.h"
#include "db/DBLiteStdIndex.h"
#include "db/DBLiteTable.h"

#include <algorithm>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// Instantiates the index template for the key type of `width` bytes and forwards `args` to its
// constructor. Any other width, including 0 from a type that takes no index, gives no index.
template <template <typename> class Index, typename... Args>
std::unique_ptr<DBLiteIndex> indexOfWidth(uint32_t width, Args... args)
{
    switch (width) {
    case 1:
        return std::make_unique<Index<uint8_t>>(args...);
    case 2:
        return std::make_unique<Index<uint16_t>>(args...);
    case 4:
        return std::make_unique<Index<uint32_t>>(args...);
    case 8:
        return std::make_unique<Index<uint64_t>>(args...);
    case 16:
        return std::make_unique<Index<DBLiteKey128>>(args...);
    default:
        return nullptr;
    }
}

// The row's key for an index of `width` bytes; false when it does not lie
// inside the row's data.
bool rowKey(const DBLiteTable& table, const uint8_t* row, uint32_t field, uint32_t width, DBLiteKey128& key)
{
    // The extent is counted from the row header's start, like the offsets, so a key is read only
    // when all `width` of its bytes fall before it.
    const uint32_t rowEnd = dblite::RowHeader(const_cast<uint8_t*>(row)).Extent();
    const int64_t offset = DBLiteFieldOffsetInRow(table, row, field, rowEnd);
    // Example: a 4-byte key at offset 60 of a row with extent 62 would end at 64, past 62, so the
    // row gives no key.
    if (offset < 0 || offset + width > rowEnd)
        return false;
    const uint8_t* at = row + offset;
    switch (width) {
    case 1:
    case 2:
    case 4:
    case 8:
        // Widths up to 8 travel in Lo with Hi 0, the layout DBLiteKeyOfWidth gives a sought key,
        // so stored and sought keys compare equal.
        key = DBLiteKey128{dblite::loadUnsignedLE(at, width), 0};
        return true;
    case 16:
        key = DBLiteKey128FromBytes(at);
        return true;
    default:
        return false;
    }
}

// The fields an operation on `field` concerns, as [first, end).
std::pair<uint32_t, uint32_t> fieldRange(const DBLiteTable& table, int32_t field)
{
    // Any negative field stands for every field, in slot order.
    if (field < 0)
        return {0, table.FieldCount()};
    // An out-of-range field gives an empty range, so the callers' loops do nothing and AddKeys
    // reports -1.
    if (uint32_t(field) >= table.FieldCount())
        return {0, 0};
    return {uint32_t(field), uint32_t(field) + 1};
}

// Null when the table has no index list yet, the field lies past its slots, or its slot is empty.
const DBLiteIndex* indexOf(const DBLiteTable& table, uint32_t field)
{
    const DBLiteIndexList* indexes = table.Indexes();
    if (!indexes || field >= indexes->Slots.size())
        return nullptr;
    return indexes->Slots[field].get();
}

} // namespace

int64_t DBLiteFieldOffsetInRow(const DBLiteTable& table, const uint8_t* row, uint32_t field, uint32_t rowEnd)
{
    // A non-negative entry is the field's fixed offset. A negative one means a length-prefixed
    // field comes before it, so the walk starts at the last fixed offset.
    const int32_t fixed = table.FieldOffsets()[field];
    if (fixed >= 0)
        return fixed;
    const int32_t first = table.LastFixedOffsetField();
    int64_t at = table.FieldOffsets()[first];
    for (uint32_t i = uint32_t(first); i < field; ++i) {
        const DBLiteFieldDesc& desc = table.Descriptors()[i];
        if (DBLiteStorageClassOf(desc.TypeCode) != kStoragePrefixed) {
            at += desc.StoredSize;
            continue;
        }
        const uint32_t prefix = DBLiteSizeByteOf(desc.TypeCode);
        // The prefix itself must lie before rowEnd before it is read.
        if (at + prefix > rowEnd)
            return -1;
        // Example: a 1-byte prefix at offset 40 holding 5 moves the walk to 46. A 2-byte prefix is
        // read little-endian.
        const uint32_t length = prefix == 1 ? row[at] : dblite::loadLE<uint16_t>(row + at);
        // A length above the field's stored size cannot be a stored value, so the walk gives -1
        // rather than step past it.
        if (length > desc.StoredSize)
            return -1;
        at += prefix + length;
    }
    return at;
}

std::unique_ptr<DBLiteIndex> DBLiteNewIndex(const DBLiteFieldDesc& field, std::pmr::memory_resource* heap)
{
    // A type that takes no index gives width 0, and so no index whatever the kind.
    const uint32_t width = DBLiteKeyWidth(field.TypeCode);
    const uint32_t kind = field.IndexKind;
    switch (kind) {
    case kIndexBTreeUnique:
        // The last argument is false for the unique kind and true for the two B-tree kinds whose
        // lookups give a row list.
        return indexOfWidth<DBLiteBTreeIndex>(width, kind, heap, false);
    case kIndexBTreeUniqueT2:
        // The rows of a run are listed under their key, so the key can name
        // the run's next row when its first goes and the run is walked
        // without a walk of the table.
    case kIndexBTreeNonUnique:
        return indexOfWidth<DBLiteBTreeIndex>(width, kind, heap, true);
    case kIndexStdUnique:
    case kIndexStdNonUnique:
        // The ordered-map index is given only its kind, not the table's heap.
        return indexOfWidth<DBLiteStdIndex>(width, kind);
    default:
        return nullptr;
    }
}

std::unique_ptr<DBLiteIndexList> DBLiteNewIndexList(DBLiteTable& table)
{
    auto indexes = std::make_unique<DBLiteIndexList>();
    // Slots follow field order, so Slots[i] belongs to descriptor i, and the loops over the list
    // skip empty slots.
    indexes->Slots.reserve(table.FieldCount());
    for (uint32_t i = 0; i < table.FieldCount(); ++i)
        indexes->Slots.push_back(DBLiteNewIndex(table.Descriptors()[i], table.Heap()));
    return indexes;
}

int32_t AddKeys(DBLiteTable& table, const uint8_t* row, int32_t field)
{
    DBLiteIndexList* indexes = table.Indexes();
    if (!indexes)
        return -1;
    const uint64_t rowId = table.FileMap().RowId(row);
    const auto [first, end] = fieldRange(table, field);
    for (uint32_t i = first; i < end; ++i) {
        DBLiteIndex* index = indexes->Slots[i].get();
        if (!index)
            continue;
        DBLiteKey128 key;
        // A key the row cannot supply counts as a refusal of that field, not as a skipped field.
        if (!rowKey(table, row, i, index->KeyWidth(), key))
            return int32_t(i);
        int result;
        try {
            result = index->AddRow(key, rowId);
        } catch (const std::bad_alloc&) {
            DBLITE_LOG(QStringLiteral("DBLite error: Not enough memory to index a row."), LOG_ERROR,
                       QStringLiteral("Table=%1.  Field=%2.  RowId=%3").arg(table.ShortName()).arg(i).arg(rowId), -1);
            return int32_t(i);
        }
        // A run's later rows and a row listed again in an ordered map are
        // accepted; the unique kinds and the B-tree lists refuse.
        const uint32_t kind = index->Kind();
        // Example: kKeyPresent from a kIndexBTreeUnique index ends the loop with this field, while
        // any result other than kAdded from a kIndexStdNonUnique index lets it go on.
        if (result != DBLiteIndex::kAdded && kind != kIndexBTreeUniqueT2 && kind != kIndexStdNonUnique)
            return int32_t(i);
    }
    return -1;
}

void RemoveKeys(DBLiteTable& table, const uint8_t* row, int32_t field)
{
    DBLiteIndexList* indexes = table.Indexes();
    if (!indexes)
        return;
    const uint64_t rowId = table.FileMap().RowId(row);
    const auto [first, end] = fieldRange(table, field);
    for (uint32_t i = first; i < end; ++i) {
        DBLiteIndex* index = indexes->Slots[i].get();
        DBLiteKey128 key;
        // Unreadable keys are skipped and RemoveRow's result is not looked at, so an absent key or
        // row is no failure here.
        if (index && rowKey(table, row, i, index->KeyWidth(), key))
            index->RemoveRow(key, rowId);
    }
}

DBLiteKeyFound FindKey(const DBLiteTable& table, uint32_t field, uint64_t key)
{
    const DBLiteIndex* index = indexOf(table, field);
    // Only keys of up to 8 bytes are accepted here. The key is cut to the index's width: for a
    // 2-byte index, 0x12345 looks up 0x2345.
    if (!index || index->KeyWidth() > 8)
        return {};
    return index->Find(DBLiteKeyOfWidth(key, index->KeyWidth()));
}

DBLiteKeyFound FindKey128(const DBLiteTable& table, uint32_t field, const uint8_t* key)
{
    const DBLiteIndex* index = indexOf(table, field);
    if (!index || index->KeyWidth() != 16)
        return {};
    // The bytes are read as rowKey reads them from a row, so a key copied from a stored field
    // finds that row.
    return index->Find(DBLiteKey128FromBytes(key));
}

void DBLiteIndex::Load(const DBLiteKeyedRows& rows)
{
    // `added` counts only the rows that went in, so the row whose AddRow threw is not removed. The
    // others are removed in reverse order, leaving the index empty before the exception goes on.
    size_t added = 0;
    try {
        for (; added < rows.size(); ++added)
            AddRow(rows[added].Key, rows[added].RowId);
    } catch (const std::bad_alloc&) {
        while (added > 0) {
            --added;
            RemoveRow(rows[added].Key, rows[added].RowId);
        }
        throw;
    }
}

// For each field with an index, this walks the whole row chain and collects the (key, row id)
// pairs of rows in use and not yet refused. It sorts them, drops later duplicates of a unique key,
// and hands the batch to Load.
void BuildIndexes(DBLiteTable& table)
{
    if (table.Indexes())
        return;
    table.SetIndexes(DBLiteNewIndexList(table));
    const uint64_t firstRow = table.Header().FirstRowId();
    // A first row id of 0 means the chain is empty, and the list stays with its empty indexes.
    if (firstRow == 0)
        return;
    DBLiteIndexList& indexes = *table.Indexes();
    DBLiteFileMap& map = table.FileMap();

    // One field at a time, as AddKeys takes a row's keys: a row whose key of
    // a field cannot be read, or is refused, gives no key to that field's
    // index and the later ones.
    std::unordered_set<uint64_t> refused;
    DBLiteKeyedRows entries;
    for (uint32_t field = 0; field < indexes.Slots.size(); ++field) {
        DBLiteIndex* index = indexes.Slots[field].get();
        if (!index)
            continue;
        for (uint8_t* row = map.RowAddress(firstRow); row; row = map.NextRow(row, true)) {
            // When the flag is set, the pairs collected so far are still sorted and loaded, and
            // the check after the load ends the build.
            if (table.ClosingFlag())
                break;
            const uint64_t rowId = map.RowId(row);
            // A row refused for an earlier field gives no key to this one, just as AddKeys stops
            // at the first refused field.
            if (dblite::RowHeader(row).State() != dblite::kRowInUse || refused.contains(rowId))
                continue;
            DBLiteKey128 key;
            if (rowKey(table, row, field, index->KeyWidth(), key))
                entries.push_back({key, rowId});
            else
                refused.insert(rowId);
        }
        // The chain runs in ascending row ids: of two rows with one key in
        // a unique index the earlier keeps it.
        std::sort(entries.begin(), entries.end(), [](const DBLiteKeyedRow& a, const DBLiteKeyedRow& b) {
            // Ordering by key and then by row id is the order Load requires.
            return a.Key < b.Key || (a.Key == b.Key && a.RowId < b.RowId);
        });
        const uint32_t kind = index->Kind();
        // Example: (5, row 3), (5, row 9), (8, row 4) keep (5, 3) and (8, 4), and row 9 becomes
        // refused for every later field.
        if ((kind == kIndexBTreeUnique || kind == kIndexStdUnique) && !entries.empty()) {
            size_t kept = 0;
            for (size_t i = 1; i < entries.size(); ++i) {
                if (entries[i].Key == entries[kept].Key)
                    refused.insert(entries[i].RowId);
                else
                    entries[++kept] = entries[i];
            }
            // `kept` indexes the last kept entry, so kept + 1 entries remain.
            entries.resize(kept + 1);
        }
        try {
            index->Load(entries);
        } catch (const std::bad_alloc&) {
            DBLITE_LOG(QStringLiteral("DBLite error: Not enough memory to index a row."), LOG_ERROR,
                       QStringLiteral("Table=%1.  Field=%2.  Rows=%3")
                           .arg(table.ShortName())
                           .arg(field)
                           .arg(entries.size()),
                       -1);
            // Load leaves the index empty on failure, so every row of the batch counts as refused
            // and later fields skip it.
            for (const DBLiteKeyedRow& entry : entries)
                refused.insert(entry.RowId);
        }
        entries.clear();
        // The deque is asked to give its blocks back before the next field's walk.
        entries.shrink_to_fit();
        if (table.ClosingFlag())
            return;
    }
}
