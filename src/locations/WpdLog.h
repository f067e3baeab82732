#pragma once

#include "foundation/Logs.h"

// Records of the portable-device client name their module "Wpd" whichever
// of its files wrote them, and the operation by its own name.
#define WPD_LOG(function, message, level, detail, errorCode)                                                      \
    do {                                                                                                          \
        if (TLogs* wpd_logs_ = gLogs.load(std::memory_order_acquire))                                             \
            wpd_logs_->Log(QStringLiteral("Wpd"), __LINE__, QString::fromLatin1(function), (message), (level),     \
                           (detail), (errorCode));                                                                \
    } while (0)

// Whether Verbose records are written now.
inline bool WpdVerboseOn()
{
    const TLogs* logs = gLogs.load(std::memory_order_acquire);
    return logs != nullptr && (logs->LevelMask() & LOG_VERBOSE) != 0;
}
