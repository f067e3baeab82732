#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The exact pool's records name the module "ScanFileX", whichever of its
// files wrote them, and the operation by the name the log readers know.
#define SCANFILEX_LOG(function, message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral("ScanFileX"), QStringLiteral(function), message, level, dump, errorCode)

// Logs the exception being handled; call only from inside a catch block. An
// ExceptionEx keeps its own source; anything else is logged under `function`
// with its message, or with `unknownMessage` when it has none.
#define ScanFileXLogCaught(function, unknownMessage)                                                  \
    LogCaughtException(QStringLiteral("ScanFileX"), __LINE__, QStringLiteral(function),              \
                       QStringLiteral(unknownMessage))
