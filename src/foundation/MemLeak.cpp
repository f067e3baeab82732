/*
 * Produces a fixed report that leak tracking is off, optionally logging it as Debug.
 */
#include "foundation/MemLeak.h"

#include "foundation/Logs.h"

QString TMemLeak::Dump(bool log)
{
    const QString result = QStringLiteral("Memory Leak OFF");
    if (log)
        ZT_LOG(QStringLiteral("MEMORY LEAK: result:"), LOG_DEBUG, result, -1);
    return result;
}
