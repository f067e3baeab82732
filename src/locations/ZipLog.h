#pragma once

#include "foundation/Logs.h"

// Records of the archive module name it "Zip" whichever of its files wrote
// them, and the operation by the name the log readers know it under.
#define ZIP_LOG(function, message, level, dump)                                                            \
    do {                                                                                                   \
        if (TLogs* zip_logs_ = gLogs.load(std::memory_order_acquire))                                      \
            zip_logs_->Log(QStringLiteral("Zip"), __LINE__, QString::fromLatin1(function), (message), (level), \
                           (dump), -1);                                                                    \
    } while (0)
