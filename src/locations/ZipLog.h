#pragma once

#include "foundation/Logs.h"

// Records of the archive module name it "Zip" whichever of its files wrote
// them, and the operation by the name the log readers know it under.
#define ZIP_LOG(function, message, level, dump) \
    ZT_LOG_AT(QStringLiteral("Zip"), QString::fromLatin1(function), message, level, dump)
