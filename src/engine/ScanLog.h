#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The scan's records name the module "Scan", whichever of its files wrote
// them.
#define SCAN_LOG(message, level, dump)                                                                      \
    do {                                                                                                    \
        if (TLogs* scan_logs_ = gLogs.load(std::memory_order_acquire))                                      \
            scan_logs_->Log(QStringLiteral("Scan"), __LINE__, QString::fromLatin1(__func__), (message),     \
                            (level), (dump), -1, false);                                                    \
    } while (0)

#define SCAN_EXCEPTION(message, dump)                                                                       \
    ExceptionEx(QStringLiteral("Scan"), __LINE__, QString::fromLatin1(__func__), (message), LOG_ERROR,      \
                (dump), -1)
