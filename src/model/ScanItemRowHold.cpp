#include "model/ScanItemRowHold.h"

#include "db/DBLiteRowLock.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"

TScanItemRowHold::TScanItemRowHold(TScanItem& item)
    : tables_(ScanItemCacheTables())
{
    if (!tables_)
        return;
    if (item.RowId != 0) {
        Take(item);
    } else if (item.GetDbRow(true, false)) {
        rowId_ = item.RowId;
    } else {
        // Another thread made the row meanwhile: wait for that one.
        item.FindDbRowId();
        if (item.RowId != 0)
            Take(item);
    }
}

void TScanItemRowHold::Take(TScanItem& item)
{
    // False only for a row this thread holds already, which stays its
    // holder's to give back.
    if (LockRow((*tables_)[CacheTable::TF], item.RowId, 0))
        rowId_ = item.RowId;
    // The destructor does not run for a constructor that raises.
    try {
        item.FindDbRow(true);
    } catch (...) {
        Release();
        throw;
    }
}

void TScanItemRowHold::Release() noexcept
{
    if (rowId_ == 0 || !tables_)
        return;
    const uint64_t rowId = rowId_;
    rowId_ = 0;
    try {
        UnlockRow((*tables_)[CacheTable::TF], rowId);
    } catch (...) {
        // Unregistering the thread from the tables gives its rows back too.
    }
}
