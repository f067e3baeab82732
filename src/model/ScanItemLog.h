#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The scan item's records and exceptions name the module "ScanItem",
// whichever of its files wrote them.

#define SCANITEM_LOG(message, level, dump) \
    ZT_LOG_AT(QStringLiteral("ScanItem"), QString::fromLatin1(__func__), message, level, dump)

#define SCANITEM_EXCEPTION(message, dump)                                                                        \
    ExceptionEx(QStringLiteral("ScanItem"), __LINE__, QString::fromLatin1(__func__), (message), LOG_ERROR,       \
                (dump), -1)
