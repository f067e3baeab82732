#include "decode/AVcodec.h"

#include "decode/AVcodecLibraries.h"
#include "decode/AVcodecLog.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"

#include <cmath>

using platform::gFfmpeg;

TAVcodec::TAVcodec(const std::atomic<bool>* abort, TImage2Grid* frameConsumer)
    : FrameConsumer(frameConsumer)
    , abort_(abort)
{
    if (!IsAVcodecLoaded())
        throw AVCODEC_EXCEPTION("TAVcodec", QStringLiteral("AVcodec: Error with Dlls!"));
}

TAVcodec::~TAVcodec() = default;

void TAVcodec::BeginItem(TScanItem& item)
{
    CurrentItem = &item;
    Path = CacheFile4Analysis(item, true, abort_);
    LogText = item.GetLogText(2);
}

void TAVcodec::BeginFile(const QString& path, const QString& logText)
{
    CurrentItem = nullptr;
    Path = path;
    LogText = logText;
}

void TAVcodec::AppendError(const char* separator, int32_t code)
{
    LogText += QLatin1String(separator) + QStringLiteral("AvCodecError=") + QString::number(code);
}

namespace {

// A packet's time: its decoding timestamp, else its presentation one.
int64_t PacketTime(const AVPacket& packet)
{
    return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

// Rounds half away from zero; a value that no 64-bit count can hold, or
// none at all, is no duration.
int64_t RoundedTicks(double ticks)
{
    if (!std::isfinite(ticks) || std::fabs(ticks) >= 9.2e18)
        return AV_NOPTS_VALUE;
    return std::llround(ticks);
}

} // namespace

int64_t TAVcodec::GetStreamDurationTB(AVFormatContext* format, int32_t streamIndex, AVCodecContext* decoder)
{
    const AVStream* stream = format->streams[streamIndex];
    if (stream->duration != AV_NOPTS_VALUE)
        return stream->duration;
    // Without a frame rate or a time base the counts give no time.
    const bool rates = TimeBase.num > 0 && TimeBase.den > 0 && FrameRate.num > 0 && FrameRate.den > 0;
    if (stream->nb_frames != 0 && rates)
        return RoundedTicks(double(stream->nb_frames) * FrameRate.den * TimeBase.den /
                            (double(TimeBase.num) * FrameRate.num));
    // An unknown container duration is AV_NOPTS_VALUE, not 0.
    if (format->duration != 0 && format->duration != AV_NOPTS_VALUE && TimeBase.num > 0) {
        const uint32_t ms = uint32_t(format->duration / 1000);
        return RoundedTicks(double(ms) * TimeBase.den / (TimeBase.num * 1000.0));
    }
    if (decoder == nullptr)
        return AV_NOPTS_VALUE;

    // Measure: from the last point the demuxer can seek to, read to the end;
    // the stream's last timestamp and its last frame's duration give it.
    AVPacket* packet = gFfmpeg.av_packet_alloc();
    AVFrame* frame = gFfmpeg.av_frame_alloc();
    int64_t result = AV_NOPTS_VALUE;
    if (packet != nullptr && frame != nullptr &&
        gFfmpeg.av_seek_frame(format, streamIndex, INT64_MAX, AVSEEK_FLAG_BACKWARD) >= 0) {
        gFfmpeg.avcodec_flush_buffers(decoder);
        if (gFfmpeg.av_read_frame(format, packet) >= 0)
            result = PacketTime(*packet);
        int64_t lastFrameDuration = 0;
        // Without a first timestamp there is nothing to add to.
        while (result != AV_NOPTS_VALUE) {
            if (IsAborted())
                break;
            if (packet->stream_index == streamIndex) {
                const int64_t time = PacketTime(*packet);
                if (time != AV_NOPTS_VALUE && time > result)
                    result = time;
                const int32_t decoded = Decode(decoder, frame, packet, false);
                if (decoded >= 0)
                    lastFrameDuration = frame->pkt_duration;
                else if (decoded != kAVcodecTryAgain && decoded != AVERROR_EOF)
                    AVCODEC_LOG("GetStreamDurationTB", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
            }
            gFfmpeg.av_packet_unref(packet);
            if (gFfmpeg.av_read_frame(format, packet) < 0) {
                result += lastFrameDuration;
                break;
            }
        }
    }
    if (packet != nullptr)
        gFfmpeg.av_packet_unref(packet);
    gFfmpeg.av_frame_free(&frame);
    gFfmpeg.av_packet_free(&packet);
    return result;
}
