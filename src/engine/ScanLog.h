#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The scan's records name the module "Scan", whichever of its files wrote
// them.
#define SCAN_LOG(message, level, dump) \
    ZT_LOG_AT(QStringLiteral("Scan"), QString::fromLatin1(__func__), message, level, dump)

#define SCAN_EXCEPTION(message, dump)                                                                       \
    ExceptionEx(QStringLiteral("Scan"), __LINE__, QString::fromLatin1(__func__), (message), LOG_ERROR,      \
                (dump), -1)
