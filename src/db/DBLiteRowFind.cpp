/*
 * Turns a field value into row addresses, either through the field's index, whose row ids the file
 * map turns into addresses, or by walking the row chain and comparing each row's value. Each
 * lookup first checks the field's index kind from its descriptor. Unique kinds give one row. List
 * kinds are stepped through by a caller-held iterator, or, for kIndexBTreeUniqueT2 runs, from the
 * row returned before.
 */
#include "db/DBLiteRowFind.h"

#include "db/DBLiteField.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteTable.h"

namespace {

uint32_t kindOf(const DBLiteTable& table, uint32_t field)
{
    // A field past the table's fields gets kIndexNone, which no find accepts.
    return field < table.FieldCount() ? table.Descriptors()[field].IndexKind : kIndexNone;
}

bool findsOneRow(uint32_t kind)
{
    return kind == kIndexBTreeUnique || kind == kIndexBTreeUniqueT2 || kind == kIndexStdUnique;
}

uint8_t* rowOf(DBLiteTable& table, uint64_t rowId)
{
    // Row id 0 is the lookups' "not found", so it maps to no address.
    return rowId == 0 ? nullptr : table.FileMap().RowAddress(rowId);
}

bool inUse(uint8_t* row)
{
    return dblite::RowHeader(row).State() == dblite::kRowInUse;
}

} // namespace

uint8_t* FindRow(DBLiteTable& table, uint32_t field, uint64_t key)
{
    if (!findsOneRow(kindOf(table, field)))
        return nullptr;
    return rowOf(table, FindKey(table, field, key).RowId);
}

uint8_t* FindRowByKey128(DBLiteTable& table, uint32_t field, const uint8_t* key)
{
    if (!findsOneRow(kindOf(table, field)))
        return nullptr;
    return rowOf(table, FindKey128(table, field, key).RowId);
}

uint8_t* FindNextRow(DBLiteTable& table, uint32_t field, uint64_t key, DBLiteKeyIterator& iterator)
{
    const uint32_t kind = kindOf(table, field);
    if (kind != kIndexBTreeNonUnique && kind != kIndexStdNonUnique)
        return nullptr;
    // Position moves before it is read: an iterator starting at -1 reads position 0 first. The
    // list and its count are fetched on the first call only.
    ++iterator.Position;
    if (!iterator.List) {
        iterator.List = FindKey(table, field, key).Rows;
        if (!iterator.List)
            return nullptr;
        iterator.Count = iterator.List->Count;
    }
    // The bound checks both the count taken at the first call and the list's current count, so a
    // list that shrank since ends the walk early.
    if (iterator.Position < 0 || iterator.Position >= iterator.Count || iterator.Position >= iterator.List->Count)
        return nullptr;
    return rowOf(table, RowIdListAt(*iterator.List, iterator.Position));
}

uint8_t* FindNextRowT2(DBLiteTable& table, uint32_t field, uint64_t key, uint8_t* previous)
{
    if (kindOf(table, field) != kIndexBTreeUniqueT2)
        return nullptr;
    const DBLiteRowIdList* run = FindKey(table, field, key).Rows;
    if (!run)
        return nullptr;
    const DBLiteRowIdIterator end = run->end();
    DBLiteRowIdIterator at = run->begin();
    if (previous) {
        const uint64_t previousId = table.FileMap().RowId(previous);
        // The walk resumes after the previous row's id. If that id has left the run, the lower
        // bound lands on the next larger id.
        at = RowIdListLowerBound(*run, previousId);
        if (at != end && *at == previousId)
            ++at;
    }
    for (; at != end; ++at) {
        uint8_t* row = rowOf(table, *at);
        // Ids whose row is not in use are skipped, so a run outlives removed rows.
        if (row && inUse(row))
            return row;
    }
    return nullptr;
}

uint8_t* FindNextRowScan(DBLiteTable& table, uint32_t field, uint64_t key, uint8_t* previous)
{
    if (field >= table.FieldCount())
        return nullptr;
    const uint32_t width = DBLiteIntegerWidth(table.Descriptors()[field].TypeCode);
    // For an integer field the key is cut to the field's width: a 1-byte field sought with 0x1FF
    // is matched against 0xFF. Width 0 compares the key as given.
    const uint64_t wanted = width == 0 ? key : DBLiteKeyOfWidth(key, width).Lo;
    DBLiteFileMap& map = table.FileMap();
    uint8_t* row = nullptr;
    if (previous) {
        // The search resumes after the previous match; a first row id of 0 gives no row at all.
        row = map.NextRow(previous, true);
    } else {
        const uint64_t first = table.Header().FirstRowId();
        row = rowOf(table, first);
    }
    for (; row; row = map.NextRow(row, true))
        if (inUse(row) && GetFieldValue(table, row, field) == wanted)
            return row;
    return nullptr;
}
