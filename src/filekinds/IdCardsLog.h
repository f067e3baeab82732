#pragma once

#include "foundation/Logs.h"

// The file-kind tables' records name the module "IdCards", whichever of its
// files writes them.
#define IDCARDS_LOG(message, level, dump)                                                                        \
    do {                                                                                                         \
        if (TLogs* idcards_logs_ = gLogs.load(std::memory_order_acquire))                                        \
            idcards_logs_->Log(QStringLiteral("IdCards"), __LINE__, QString::fromLatin1(__func__), (message),      \
                               (level), (dump), -1, false);                                                      \
    } while (0)
