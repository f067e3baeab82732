#pragma once

#include "foundation/Logs.h"

// Records of the location tree name their module as the log readers know it
// ("DiskView", "DiskWatcher", "NetworkServers") whichever file wrote them,
// and the operation by its own name.
#define LOCATION_LOG(source, function, message, level, dump, errorCode)                                       \
    do {                                                                                                    \
        if (TLogs* location_logs_ = gLogs.load(std::memory_order_acquire))                                  \
            location_logs_->Log(QStringLiteral(source), __LINE__, QString::fromLatin1(function), (message),     \
                                (level), (dump), (errorCode));                                              \
    } while (0)
