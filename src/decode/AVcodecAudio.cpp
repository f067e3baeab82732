/*
 * Reads the first audio stream of a file with FFmpeg, either only describing it or also decoding
 * it. ProcessAudio opens the file through TAVcodecInput, fills sAudioStreamInfo from the decoder
 * and the stream's duration, then hands the open stream to ReadAudioPackets with either a PCM
 * buffer or a fingerprint builder. ReadAudioPackets reads packets until the end, an error or an
 * abort, decodes those of the chosen stream through DecodeAudio, and passes each frame's samples
 * to ConvertSamples through a sink. Results are 0 done, 1 aborted and 3 failed.
 */
#include "decode/AVcodecAudio.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecInput.h"
#include "decode/AVcodecLog.h"
#include "decode/AudioHash.h"

#include <cmath>

using platform::gFfmpeg;

namespace {

constexpr TAVcodecOpenTexts kAudioTexts{"ProcessAudio",
                                        "\r\n",
                                        "AVcodec: avformat_open_input failed: Couldn't open file!",
                                        "AVcodec: Failed!",
                                        "AVcodec: Failed!",
                                        LOG_ERROR,
                                        "AVcodec: Failed!"};

void LogFailure(const QString& message, const QString& dump)
{
    AVCODEC_LOG("ProcessAudio", message, LOG_ERROR, dump, -1);
}

} // namespace

int32_t TAVcodec::ProcessAudio(TScanItem& item, sAudioStreamInfo& info, bool bInfoOnly, sWavBuffer* pcm)
{
    BeginItem(item);
    return ProcessAudio(info, bInfoOnly, pcm);
}

int32_t TAVcodec::ProcessAudio(sAudioStreamInfo& info, bool bInfoOnly, sWavBuffer* pcm)
{
    // Failures before decoding; those of the packet loop set their own
    // Status, which the fingerprint builder then has the last word on.
    const auto failed = [&info] {
        info.Status = kAudioStatusFailed;
        return 3;
    };
    // The immediately called lambda lets every early exit return its own code, while the abort
    // check at the end still covers all of them: a set abort flag turns any result, failures
    // included, into 1.
    const int32_t result = [&]() -> int32_t {
        TAVcodecInput input(*this);
        if (!input.Open(AVMEDIA_TYPE_AUDIO, kAudioTexts))
            return failed();
        // Without the container's duration nothing tells how long the audio
        // is before it is decoded whole.
        if (input.Format->duration == AV_NOPTS_VALUE) {
            LogFailure(QStringLiteral("AVcodec: Failed!"), LogText);
            return failed();
        }
        // An audio stream has no frame rate: a frame count would be divided
        // by whatever the last video left here, so the container serves.
        FrameRate = AVRational{0, 1};
        // With no decoder context the end is never measured by decoding. What remains is the
        // stream's own duration, then the container's; the zeroed frame rate keeps the frame-count
        // branch out.
        Duration = GetStreamDurationTB(input.Format, input.StreamIndex, nullptr);
        if (Duration == 0 || Duration == AV_NOPTS_VALUE) {
            LogFailure(QStringLiteral("AVcodec: Failed! Audio duration undefined."),
                       LogText + QStringLiteral(" Duration=") + QString::number(Duration));
            return failed();
        }
        AVCodecContext* decoder = input.Decoder;
        const sSampleLayout layout = MakeSampleLayout(decoder->sample_fmt, decoder->ch_layout.nb_channels);
        info.SampleRate = uint32_t(decoder->sample_rate);
        info.Channels = uint32_t(decoder->ch_layout.nb_channels);
        info.BytesPerSample = 2;
        info.BitRate = uint32_t(decoder->bit_rate);
        info.FrameCount = input.Stream->nb_frames;
        // Duration converted to milliseconds through the time base, rounded; e.g. 441000 ticks at
        // 1/44100 gives 441000·1·1000/44100 = 10000 ms.
        info.DurationMs =
            uint32_t(std::llround(double(Duration) * TimeBase.num * 1000.0 / double(TimeBase.den)));
        info.CodecId = uint32_t(decoder->codec_id);
        if (bInfoOnly)
            return 0;
        if (pcm != nullptr)
            return ReadAudioPackets(info, layout, input.StreamIndex, input.Format, decoder, nullptr, pcm);
        // An empty factory leaves no builder, and the request fails with Status 99.
        std::unique_ptr<TAudioHash> builder = AudioHashFactory ? AudioHashFactory() : nullptr;
        if (!builder) {
            LogFailure(QStringLiteral("AVcodec: Failed!"), LogText);
            return failed();
        }
        // InitNewAudio may set a non-ok Status; ReadAudioPackets then reads nothing.
        builder->InitNewAudio(CurrentItem, info);
        return ReadAudioPackets(info, layout, input.StreamIndex, input.Format, decoder, builder.get(), nullptr);
    }();
    return IsAborted() ? 1 : result;
}

int32_t TAVcodec::ReadAudioPackets(sAudioStreamInfo& info, const sSampleLayout& layout, int32_t streamIndex,
                                   AVFormatContext* format, AVCodecContext* decoder, TAudioHash* builder,
                                   sWavBuffer* pcm)
{
    // The builder refused the stream: nothing is read.
    if (info.Status != kAudioStatusOk)
        return 0;
    AVPacket* packet = gFfmpeg.av_packet_alloc();
    AVFrame* frame = gFfmpeg.av_frame_alloc();
    int32_t result = 0;
    // Setting result here skips the loop, but the frees and ComputeFingerprint below still run.
    if (packet == nullptr || frame == nullptr) {
        AVCODEC_LOG("ReadAudioPackets", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
        info.Status = kAudioStatusFailed;
        result = 3;
    }
    // The sink captures locals by reference, so it is only valid during this call.
    const TAudioSamplesSink sink = [&](const uint8_t* plane0, const uint8_t* plane1, int32_t samples,
                                       int32_t channels) {
        return ConvertSamples(builder, info, layout, plane0, plane1, samples, channels, pcm);
    };
    bool goOn = true;
    while (result == 0 && goOn) {
        const int32_t read = gFfmpeg.av_read_frame(format, packet);
        if (read >= 0) {
            if (packet->stream_index == streamIndex &&
                DecodeAudio(decoder, frame, packet, layout.bPlanar, sink, goOn) < 0) {
                info.Status = kAudioStatusFailed;
                result = 3;
            }
        } else if (read == AVERROR_EOF) {
            goOn = false;
        } else {
            AppendError("\r\n", read);
            AVCODEC_LOG("ReadAudioPackets", QStringLiteral("AVcodec failed!"), LOG_ERROR, LogText, -1);
            info.Status = kAudioStatusFailed;
            result = 3;
        }
        gFfmpeg.av_packet_unref(packet);
        // Abort is checked once per packet, and only while reading would go on.
        if (result == 0 && goOn && IsAborted())
            result = 1;
    }
    gFfmpeg.av_frame_free(&frame);
    gFfmpeg.av_packet_free(&packet);
    // The builder always gets the last word, even after a failure or an abort, so it can set the
    // final Status.
    if (builder != nullptr)
        builder->ComputeFingerprint(info);
    return result;
}
