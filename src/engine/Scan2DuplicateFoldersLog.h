#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The duplicate-folders search's records name the module "Scan2", whichever
// of its files wrote them.
#define SCAN2_LOG(function, message, level, dump, errorCode)                                               \
    do {                                                                                                   \
        if (TLogs* scan2_logs_ = gLogs.load(std::memory_order_acquire))                                    \
            scan2_logs_->Log(QStringLiteral("Scan2"), __LINE__, QStringLiteral(function), (message), (level), \
                             (dump), (errorCode));                                                         \
    } while (0)

// Logs the exception being handled at level Error; call only from inside a
// catch block.
#define Scan2LogCaught(function) \
    LogCaughtException(QStringLiteral("Scan2"), __LINE__, (function), QStringLiteral("Exception ..."))
