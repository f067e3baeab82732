#pragma once

#include "foundation/Logs.h"

// Records of the start-up name their module ("InitExe" or "LibSpec")
// whichever of its files wrote them, and the step by the name the log
// readers know it under.
#define START_LOG(module, function, message, level, dump, errorCode)                                          \
    do {                                                                                                      \
        if (TLogs* start_logs_ = gLogs.load(std::memory_order_acquire))                                       \
            start_logs_->Log(QStringLiteral(module), __LINE__, QStringLiteral(function), (message), (level),   \
                             (dump), (errorCode));                                                            \
    } while (0)
