#pragma once

#include "foundation/Logs.h"

// The file-kind tables' records name the module "IdCards", whichever of its
// files writes them.
#define IDCARDS_LOG(message, level, dump) \
    ZT_LOG_AT(QStringLiteral("IdCards"), QString::fromLatin1(__func__), message, level, dump)
