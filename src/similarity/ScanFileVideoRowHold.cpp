#include "similarity/ScanFileVideoRowHold.h"

#include "db/DBLiteRowLock.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"

TVideoFileRowHold::TVideoFileRowHold(TScanItem& item)
    : tables_(ScanItemCacheTables())
{
    if (!tables_)
        return;
    if (item.RowId != 0) {
        take(item);
    } else if (item.GetDbRow(true, false)) {
        row_ = item.RowId;
    } else {
        // Another thread made the row meanwhile: take that one.
        item.FindDbRowId();
        if (item.RowId != 0)
            take(item);
    }
}

void TVideoFileRowHold::Release()
{
    if (row_ != 0 && tables_)
        UnlockRow((*tables_)[CacheTable::TF], row_);
    row_ = 0;
}

void TVideoFileRowHold::take(TScanItem& item)
{
    LockRow((*tables_)[CacheTable::TF], item.RowId, 0);
    // From here on the destructor gives the row back, whatever the read does.
    row_ = item.RowId;
    item.FindDbRow(true);
}
