/*
 * Inserts, updates and deletes rows, keeping the table's indexes in step with each change. An
 * insertion resolves the requested size, places a row through ReserveRowSpace, writes its data and
 * then adds its keys. When an index refuses a key, dropRow takes out the keys already added and
 * gives the row's space back. The row owners hear of a held row only once its keys are in, and
 * hear of its release whenever a held row is dropped.
 */
#include "db/DBLiteRowWrite.h"

#include "db/DBLiteField.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteLog.h"
#include "db/DBLiteRowFind.h"
#include "db/DBLiteRowOwners.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteTable.h"
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using dblite::kRowHeaderSize;
using dblite::RowHeader;

namespace {

// The data size that `size` asks for; -1 when the table refuses it.
int32_t resolveSize(DBLiteTable& table, int32_t size)
{
    const int64_t largest = std::abs(table.DataSize());
    const int64_t smallest = int64_t(table.MinRowSize()) - kRowHeaderSize;
    // Example: with a table data size of 120 (or -120), size 0 asks for 120 and size -20 for 100.
    // The wanted size is then accepted only if it is at least the table's minimum row size less
    // the row header, and at most 120.
    const int64_t wanted = size == 0 ? largest : size < 0 ? largest + size : size;
    if (wanted >= smallest && wanted <= largest)
        return int32_t(wanted);
    DBLITE_LOG(QStringLiteral("DBlite error: Row size refused by the table."), LOG_ERROR,
               QStringLiteral("Table=%1.  Size=%2.  DataSizes=%3 to %4")
                   .arg(table.ShortName())
                   .arg(size)
                   .arg(smallest)
                   .arg(largest),
               -1);
    return -1;
}

// A new row of `dataSize` bytes in the chain, its data not yet written.
uint8_t* placeRow(DBLiteTable& table, uint32_t dataSize, bool lock)
{
    const DBLiteRowPlace place = table.ReserveRowSpace(kRowHeaderSize + dataSize);
    // A free row taken over already sits in the chain, so only the row count grows; a new place is
    // linked in instead, and LinkRow counts it itself.
    if (place.FreeRowTaken) {
        const dblite::TableHeader header = table.Header();
        header.SetRowCount(header.RowCount() + 1);
    } else {
        table.LinkRow(place.PrevRow, place.Row);
    }
    const RowHeader row(place.Row);
    row.SetState(dblite::kRowInUse);
    row.SetDayNumber(table.DayNumber());
    row.SetLockWord(lock ? uint32_t(platform::currentThreadId()) : 0);
    row.SetDataSize(uint16_t(dataSize));
    return place.Row;
}

// Takes a row out again whose keys went into the indexes of the fields below
// `keyedFields` only.
void dropRow(DBLiteTable& table, uint8_t* row, int32_t keyedFields)
{
    const RowHeader header(row);
    const uint64_t rowId = table.FileMap().RowId(row);
    // Read before the word is cleared, so that the release of a held row still reaches the row
    // owners, which threads waiting for a row watch.
    const bool held = header.LockWord() != 0;
    for (int32_t field = 0; field < keyedFields; ++field)
        RemoveKeys(table, row, field);
    header.SetLockWord(0);
    table.ReleaseRow(row);
    if (held)
        table.RowOwners().Release(rowId);
}

void deleteRow(DBLiteTable& table, uint64_t rowId)
{
    uint8_t* row = table.FileMap().RowAddress(rowId);
    const RowHeader header(row);
    if (header.State() != dblite::kRowInUse)
        return;
    if (const uint32_t word = header.LockWord(); word != 0) {
        // Both Caller and LiveThread keep the row; only a row whose holder has ended is deleted,
        // and that deletion is logged.
        if (table.RowOwners().HolderOf(rowId, word) != DBLiteRowOwners::Holder::Gone)
            return;
        DBLITE_LOG(QStringLiteral("DBlite warning: Row held by an ended thread deleted."), LOG_WARNING,
                   QStringLiteral("Table=%1.  RowId=%2.  Thread=%3").arg(table.ShortName()).arg(rowId).arg(word),
                   -1);
    }
    RemoveKeys(table, row, -1);
    dropRow(table, row, 0);
}

} // namespace

uint8_t* InsertRow(DBLiteTable& table, const void* data, int32_t size, bool lock)
{
    const int32_t dataSize = resolveSize(table, size);
    if (dataSize < 0)
        return nullptr;
    uint8_t* row = placeRow(table, uint32_t(dataSize), lock);
    SetRowData(table, row, data, uint32_t(dataSize), true);
    // AddKeys answers -1 when every key went in, otherwise the field whose key was refused; the
    // fields below that one already have their keys in, and dropRow removes exactly those.
    const int32_t refused = AddKeys(table, row, -1);
    if (refused != -1) {
        dropRow(table, row, refused);
        return nullptr;
    }
    // Recorded only after the keys are in, so a row that was refused never appears among the rows
    // the caller holds.
    if (lock)
        table.RowOwners().Hold(table.FileMap().RowId(row));
    return row;
}

uint8_t* BeginInsertRow(DBLiteTable& table, int32_t size, bool lock)
{
    DBLiteLockExclusive(table);
    try {
        const int32_t dataSize = resolveSize(table, size);
        if (dataSize < 0) {
            DBLiteUnlockExclusive(table);
            return nullptr;
        }
        uint8_t* row = placeRow(table, uint32_t(dataSize), lock);
        // No bytes of an earlier row survive in what the caller leaves unset.
        SetRowData(table, row, nullptr, uint32_t(dataSize), false);
        if (lock)
            table.RowOwners().Hold(table.FileMap().RowId(row));
        return row;
    } catch (...) {
        DBLiteUnlockExclusive(table);
        throw;
    }
}

bool EndInsertRow(DBLiteTable& table, uint8_t* row)
{
    // A null row is what BeginInsertRow answers for a refused size, and the lock is already
    // released then, so nothing is unlocked here.
    if (!row)
        return true;
    // Releases the lock on leaving the scope, whether the row is kept or dropped, and also when
    // AddKeys throws.
    struct Unlock {
        DBLiteTable& table;
        ~Unlock() { DBLiteUnlockExclusive(table); }
    } unlock{table};
    const int32_t refused = AddKeys(table, row, -1);
    if (refused == -1)
        return false;
    dropRow(table, row, refused);
    return true;
}

DBLiteRowInsert::DBLiteRowInsert(DBLiteTable& table, int32_t size, bool lock)
    : table_(table), row_(BeginInsertRow(table, size, lock))
{
}

DBLiteRowInsert::~DBLiteRowInsert()
{
    // Nothing to give back when End has already run or the size was refused, since both have
    // released the lock.
    if (!row_)
        return;
    try {
        DBLITE_LOG(QStringLiteral("DBlite warning: Insertion abandoned; its row is given back."), LOG_WARNING,
                   QStringLiteral("Table=%1.  RowId=%2").arg(table_.ShortName()).arg(table_.FileMap().RowId(row_)),
                   -1);
        dropRow(table_, row_, 0);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception&) {
        // The lock must go whatever happened to the row.
    }
    DBLiteUnlockExclusive(table_);
}

bool DBLiteRowInsert::End()
{
    // row_ is cleared before EndInsertRow runs, so that the destructor neither drops the row nor
    // releases the lock a second time, even if EndInsertRow throws.
    uint8_t* row = row_;
    row_ = nullptr;
    return EndInsertRow(table_, row);
}

bool UpdateRow(DBLiteTable& table, uint8_t* row, const void* newData)
{
    if (!row)
        return false;
    if (table.LastFixedOffsetField() >= 0) {
        DBLITE_LOG(QStringLiteral("DBlite error: UpdateRow refused on a table of rows of variable length."),
                   LOG_ERROR, QStringLiteral("Table=%1").arg(table.ShortName()), -1);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(newData);
    const uint64_t rowId = table.FileMap().RowId(row);
    // Field offsets count from the row's start, header included, while newData carries no header,
    // hence the subtraction.
    for (uint32_t field = 0; field < table.FieldCount(); ++field)
        if (DBLiteKeyTakenByOtherRow(table, field, bytes + table.FieldOffsets()[field] - kRowHeaderSize, rowId))
            return false;

    // The row's own data size, which the file says it has: never into the
    // next row, even when the row is shorter than the table's rows.
    const uint32_t size =
        std::min<uint32_t>(DBLiteRowExtent(table, row) - kRowHeaderSize, uint32_t(std::abs(table.DataSize())));
    uint8_t* data = row + kRowHeaderSize;
    // The old bytes are kept so that a refused key can be undone. Example: if field 2 is refused,
    // the keys of fields 0 and 1 are removed, the old bytes are copied back, and all of their keys
    // are added again.
    const std::vector<uint8_t> old(data, data + size);
    RemoveKeys(table, row, -1);
    std::memcpy(data, bytes, size);
    const int32_t refused = AddKeys(table, row, -1);
    if (refused == -1)
        return true;
    for (int32_t field = 0; field < refused; ++field)
        RemoveKeys(table, row, field);
    std::memcpy(data, old.data(), size);
    AddKeys(table, row, -1);
    DBLITE_LOG(QStringLiteral("DBlite error: New row data not indexed; the old data are kept."), LOG_ERROR,
               QStringLiteral("Table=%1.  Field=%2.  RowId=%3").arg(table.ShortName()).arg(refused).arg(rowId), -1);
    return false;
}

int32_t DeleteRows(DBLiteTable& table, uint32_t field, uint64_t key)
{
    if (field >= table.FieldCount())
        return 0;
    // The rows are listed before any goes: a deletion changes the lists and
    // the chain that finding them walks.
    std::vector<uint64_t> rows;
    switch (table.Descriptors()[field].IndexKind) {
    case kIndexNone:
        for (uint8_t* row = FindNextRowScan(table, field, key, nullptr); row;
             row = FindNextRowScan(table, field, key, row))
            rows.push_back(table.FileMap().RowId(row));
        break;
    case kIndexBTreeUnique:
        if (const uint64_t rowId = FindKey(table, field, key).RowId)
            rows.push_back(rowId);
        break;
    case kIndexBTreeUniqueT2:
    case kIndexBTreeNonUnique:
        if (const DBLiteRowIdList* list = FindKey(table, field, key).Rows)
            rows.assign(list->begin(), list->end());
        break;
    default:
        return 0;
    }
    for (const uint64_t rowId : rows)
        deleteRow(table, rowId);
    // Counts every row found, including those that deleteRow skipped because they were held or no
    // longer in use.
    return int32_t(rows.size());
}
