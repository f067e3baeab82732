#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The table engine's records and exceptions name the module "DBLite" (the
// table set's, "DBLiteDesc"), whichever of its files raised them, so that the
// log reads the same however the engine's sources are split.

#define DBLITE_EXCEPTION(message, dump, errorCode)                                                                \
    ExceptionEx(QStringLiteral("DBLite"), __LINE__, QString::fromLatin1(__func__), (message), LOG_ERROR, (dump), \
                int32_t(errorCode))

#define DBLITE_LOG(message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral("DBLite"), QString::fromLatin1(__func__), message, level, dump, int32_t(errorCode))
