#include "decode/AVcodec.h"

#include "decode/AVcodecLog.h"

using platform::gFfmpeg;

namespace {

bool IsTryAgain(int32_t code)
{
    return code == AVERROR(EAGAIN) || code == kAVcodecTryAgain;
}

// A decoder that asks for the same packet this many more times is stuck.
constexpr int32_t kMaxTryAgain = 100;

} // namespace

int32_t TAVcodec::Decode(AVCodecContext* context, AVFrame* frame, AVPacket* packet, bool bRetry)
{
    int32_t counter = -1;
    for (;;) {
        int32_t result = gFfmpeg.avcodec_send_packet(context, packet);
        if (result < 0) {
            AppendError("\r\r", result);
            AVCODEC_LOG("Decode", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
            return result;
        }
        result = gFfmpeg.avcodec_receive_frame(context, frame);
        if (result >= 0 || result == AVERROR_EOF)
            return result;
        if (!IsTryAgain(result)) {
            AppendError("\r\r", result);
            AVCODEC_LOG("Decode", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
            return result;
        }
        if (++counter == kMaxTryAgain) {
            AVCODEC_LOG("Decode", QStringLiteral("AVcodec failed! infinite EAGAIN loop!"), LOG_ERROR, LogText, -1);
            return AVERROR_BUG;
        }
        if (!bRetry)
            return kAVcodecTryAgain;
    }
}

int32_t TAVcodec::DecodeAudio(AVCodecContext* context, AVFrame* frame, AVPacket* packet, bool planar,
                              const TAudioSamplesSink& sink, bool& bContinue)
{
    int32_t result = gFfmpeg.avcodec_send_packet(context, packet);
    if (result < 0) {
        AppendError("\r\r", result);
        AVCODEC_LOG("DecodeAudio", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
        return result;
    }
    for (;;) {
        result = gFfmpeg.avcodec_receive_frame(context, frame);
        if (IsTryAgain(result) || result == AVERROR_EOF)
            return 0;
        if (result < 0) {
            AppendError("\r\r", result);
            AVCODEC_LOG("DecodeAudio", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
            return result;
        }
        if (frame->nb_samples == 0)
            continue;
        const int32_t channels = context->ch_layout.nb_channels;
        const uint8_t* second = planar && channels >= 2 ? frame->data[1] : nullptr;
        bContinue = sink(frame->data[0], second, frame->nb_samples, channels);
        if (!bContinue)
            return 0;
    }
}

int32_t TAVcodec::Encode(AVCodecContext* context, AVPacket* packet, AVFrame* frame)
{
    int32_t result = gFfmpeg.avcodec_send_frame(context, frame);
    if (result < 0) {
        AppendError("\r\r", result);
        AVCODEC_LOG("Encode", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
        return result;
    }
    result = gFfmpeg.avcodec_receive_packet(context, packet);
    if (result >= 0 || IsTryAgain(result) || result == AVERROR_EOF)
        return 0;
    AppendError("\r\r", result);
    AVCODEC_LOG("Encode", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
    return result;
}
