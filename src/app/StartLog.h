#pragma once

#include "foundation/Logs.h"

// Records of the start-up name their module ("InitExe" or "LibSpec")
// whichever of its files wrote them, and the step by the name the log
// readers know it under.
#define START_LOG(module, function, message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral(module), QStringLiteral(function), message, level, dump, errorCode)
