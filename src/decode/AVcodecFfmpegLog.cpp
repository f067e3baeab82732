#include "decode/AVcodecFfmpegLog.h"

#include "decode/AVcodecLog.h"
#include "platform/FfmpegLibraries.h"

#include <QByteArray>

#include <cstdarg>

namespace {

void LogFfmpegMessage(void* avcl, int level, const char* format, va_list args)
{
    if (level > AV_LOG_INFO)
        return;
    if (!LogLevelOn(LOG_VERBOSE))
        return;
    // FFmpeg may write one line in several calls; each thread keeps its
    // unfinished line until the newline comes.
    thread_local QByteArray pending;
    thread_local int printPrefix = 1;
    char piece[1024];
    va_list copy;
    va_copy(copy, args);
    platform::gFfmpeg.av_log_format_line2(avcl, level, format, copy, piece, int(sizeof piece), &printPrefix);
    va_end(copy);
    pending += piece;
    if (!pending.endsWith('\n'))
        return;
    pending.chop(1);
    AVCODEC_LOG("FFmpeg", QString::fromUtf8(pending), LOG_VERBOSE, QString(), -1);
    pending.clear();
}

} // namespace

void InstallFfmpegLogBridge()
{
    platform::gFfmpeg.av_log_set_callback(&LogFfmpegMessage);
}
