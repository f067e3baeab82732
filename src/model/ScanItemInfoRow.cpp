#include "model/ScanItemInfoRow.h"

#include "db/DBLiteRowLock.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"

#include <exception>
#include <optional>

namespace {

bool InfoKnown(const TScanItem& item)
{
    return item.RowImage.Get(kTfHasInfo) != 0;
}

void LockAndRefresh(TScanItem& item, const CacheTables& tables)
{
    LockRow(tables[CacheTable::TF], item.RowId, 0);
    item.FindDbRow(false);
}

} // namespace

void ReadInfoOnceUnderRowLock(TScanItem& item, const QString& source, const std::function<void(uint64_t)>& read)
{
    if (item.RowId != 0 && InfoKnown(item))
        return;
    const std::optional<CacheTables> tables = ScanItemCacheTables();
    uint64_t lockedRow = 0;
    const auto unlock = [&] {
        if (lockedRow != 0 && tables)
            UnlockRow((*tables)[CacheTable::TF], lockedRow);
        lockedRow = 0;
    };
    try {
        if (tables) {
            if (item.RowId != 0) {
                LockAndRefresh(item, *tables);
            } else if (!item.GetDbRow(true, false)) {
                item.FindDbRowId();
                if (item.RowId != 0)
                    LockAndRefresh(item, *tables);
            }
            lockedRow = item.RowId;
        }
        if (!InfoKnown(item) || lockedRow == 0)
            read(lockedRow);
        unlock();
    } catch (...) {
        unlock();
        item.SetInfoFailed();
        try {
            throw;
        } catch (const ExceptionEx&) {
            throw;
        } catch (const std::exception& e) {
            throw ExceptionEx(source, __LINE__, QStringLiteral("RetrieveInfo"), e, LOG_ERROR, QString(), -1);
        } catch (...) {
            throw ExceptionEx(source, __LINE__, QStringLiteral("RetrieveInfo"), QStringLiteral("Exception..."),
                              LOG_ERROR, QString(), -1);
        }
    }
}
