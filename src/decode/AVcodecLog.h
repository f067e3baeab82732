#pragma once

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

// The FFmpeg wrapper's records and exceptions name the module "AVcodec",
// whichever of its files wrote them, and the operation the log readers know.
#define AVCODEC_LOG(function, message, level, dump, errorCode) \
    ZT_LOG_AT(QStringLiteral("AVcodec"), QStringLiteral(function), message, level, dump, errorCode)

#define AVCODEC_EXCEPTION(function, message)                                                                 \
    ExceptionEx(QStringLiteral("AVcodec"), __LINE__, QStringLiteral(function), (message), LOG_ERROR, QString(), -1)
