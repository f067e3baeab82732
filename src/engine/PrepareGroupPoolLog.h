#pragma once

#include "foundation/Logs.h"

// Records of the file identification name the module "PrepareGroupPool",
// whichever of its files wrote them, and the operation by the name the log
// readers know it under (every rejection of a file is "ProcessFile").
#define PREPARE_LOG(function, message, level, dump, errorCode)                                              \
    do {                                                                                                    \
        if (TLogs* prepare_logs_ = gLogs.load(std::memory_order_acquire))                                   \
            prepare_logs_->Log(QStringLiteral("PrepareGroupPool"), __LINE__, QStringLiteral(function),      \
                               (message), (level), (dump), (errorCode));                                    \
    } while (0)

// Whether records of `level` are written now: texts built only for them
// (rejections of single files, listings of names) are skipped otherwise.
inline bool PrepareLogLevelOn(int32_t level)
{
    const TLogs* logs = gLogs.load(std::memory_order_acquire);
    return logs != nullptr && (logs->LevelMask() & level) != 0;
}
