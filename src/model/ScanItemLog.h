#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The scan item's records and exceptions name the module "ScanItem",
// whichever of its files wrote them.

#define SCANITEM_LOG(message, level, dump)                                                                       \
    do {                                                                                                         \
        if (TLogs* scanitem_logs_ = gLogs.load(std::memory_order_acquire))                                       \
            scanitem_logs_->Log(QStringLiteral("ScanItem"), __LINE__, QString::fromLatin1(__func__), (message),  \
                                (level), (dump), -1, false);                                                     \
    } while (0)

#define SCANITEM_EXCEPTION(message, dump)                                                                        \
    ExceptionEx(QStringLiteral("ScanItem"), __LINE__, QString::fromLatin1(__func__), (message), LOG_ERROR,       \
                (dump), -1)
