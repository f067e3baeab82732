/*
 * Logs a failure to place an item from inside a catch block, rethrowing the active exception to
 * recover its type.
 */
#include "similarity/ScanMediaBatch.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"

#include <exception>

namespace ScanMediaBatch {

void LogPlacementFailure(const TScanItem& item)
{
    try {
        // Only valid inside a handler; with no active exception, throw; calls std::terminate.
        throw;
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        ZT_LOG(QStringLiteral("Exception..."), LOG_ERROR,
               item.GetLogText(2) + QStringLiteral("\r\n") + QString::fromLocal8Bit(e.what()), -1);
    } catch (...) {
        ZT_LOG(QStringLiteral("Exception..."), LOG_ERROR, item.GetLogText(2), -1);
    }
}

} // namespace ScanMediaBatch
