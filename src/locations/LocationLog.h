#pragma once

#include "foundation/Logs.h"

// Records of the location tree name their module as the log readers know it
// ("DiskView", "DiskWatcher", "NetworkServers") whichever file wrote them,
// and the operation by its own name.
#define LOCATION_LOG(source, function, message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral(source), QString::fromLatin1(function), message, level, dump, errorCode)
