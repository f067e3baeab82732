#pragma once

#include "foundation/Logs.h"

// Records of the file identification name the module "PrepareGroupPool",
// whichever of its files wrote them, and the operation by the name the log
// readers know it under (every rejection of a file is "ProcessFile").
#define PREPARE_LOG(function, message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral("PrepareGroupPool"), QStringLiteral(function), message, level, dump, errorCode)

