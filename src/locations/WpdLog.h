#pragma once

#include "foundation/Logs.h"

// Records of the portable-device client name their module "Wpd" whichever
// of its files wrote them, and the operation by its own name.
#define WPD_LOG(function, message, level, detail, errorCode) \
    ZT_LOG_AT(QStringLiteral("Wpd"), QString::fromLatin1(function), message, level, detail, errorCode)

