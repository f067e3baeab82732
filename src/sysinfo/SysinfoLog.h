#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// Records and exceptions of the system information name the module "SysInfo" whichever of
// its files wrote them, and the writing function by its own name.

#define SYSINFO_LOG(message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral("SysInfo"), QString::fromLatin1(__func__), message, level, dump, int32_t(errorCode))

#define SYSINFO_EXCEPTION(message, level, dump, errorCode)                                                       \
    ExceptionEx(QStringLiteral("SysInfo"), __LINE__, QString::fromLatin1(__func__), (message), (level), (dump),   \
                int32_t(errorCode))
