#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The duplicate-folders search's records name the module "Scan2", whichever
// of its files wrote them.
#define SCAN2_LOG(function, message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral("Scan2"), QStringLiteral(function), message, level, dump, errorCode)

// Logs the exception being handled at level Error; call only from inside a
// catch block.
#define Scan2LogCaught(function) \
    LogCaughtException(QStringLiteral("Scan2"), __LINE__, (function), QStringLiteral("Exception ..."))
