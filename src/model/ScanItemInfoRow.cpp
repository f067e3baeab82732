/*
 * Makes a media read run once per cache row. It checks without a lock, then holds the row, checks
 * again under the hold, and on any failure marks the item failed before rethrowing as ExceptionEx.
 */
#include "model/ScanItemInfoRow.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemRowHold.h"

#include <exception>

namespace {

bool InfoKnown(const TScanItem& item)
{
    return item.RowImage.Get(kTfHasInfo) != 0;
}

} // namespace

void ReadInfoOnceUnderRowLock(TScanItem& item, const QString& source, const std::function<void(uint64_t)>& read)
{
    // The fast path needs both a row (id not 0) and the info bit.
    if (item.RowId != 0 && InfoKnown(item))
        return;
    try {
        // Given back before the failure is marked.
        TScanItemRowHold hold(item);
        if (!InfoKnown(item) || !hold.Held())
            read(hold.RowId());
    } catch (...) {
        item.SetInfoFailed();
        try {
            // Rethrowing inside a nested try sorts the exception by type after the failure mark is
            // set, so the mark is set once for every kind.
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
