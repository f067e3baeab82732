#include "decode/AudioPcmSource.h"

#include "decode/AVcodecLibraries.h"
#include "decode/AudioHash.h"
#include "platform/FfmpegLibraries.h"

#include <vector>

using platform::gFfmpeg;

TAudioPcmSource::~TAudioPcmSource()
{
    if (frame_ != nullptr)
        gFfmpeg.av_frame_free(&frame_);
    if (convert_ != nullptr)
        gFfmpeg.swr_free(&convert_);
    if (decoder_ != nullptr)
        gFfmpeg.avcodec_free_context(&decoder_);
    if (format_ != nullptr)
        gFfmpeg.avformat_close_input(&format_);
}

bool TAudioPcmSource::Open(const QString& path)
{
    // Entry points may outlive their libraries: the load state decides.
    if (!IsAVcodecLoaded())
        return false;
    const QByteArray name = platform::ffmpegInputName(path);
    if (gFfmpeg.avformat_open_input(&format_, name.constData(), nullptr, nullptr) < 0) {
        format_ = nullptr;
        return false;
    }
    if (gFfmpeg.avformat_find_stream_info(format_, nullptr) < 0)
        return false;
    const AVCodec* codec = nullptr;
    streamIndex_ = gFfmpeg.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex_ < 0 || codec == nullptr)
        return false;
    const AVStream* stream = format_->streams[streamIndex_];
    if (format_->duration == AV_NOPTS_VALUE && stream->duration == AV_NOPTS_VALUE)
        return false;
    decoder_ = gFfmpeg.avcodec_alloc_context3(codec);
    if (decoder_ == nullptr || gFfmpeg.avcodec_parameters_to_context(decoder_, stream->codecpar) < 0 ||
        gFfmpeg.avcodec_open2(decoder_, codec, nullptr) < 0)
        return false;
    const int32_t channels = decoder_->ch_layout.nb_channels;
    if (channels <= 0 || decoder_->sample_rate <= 0)
        return false;
    // A layout without a known order (raw WAV, some ASF) converts as the
    // default layout of its channel count.
    AVChannelLayout layout{};
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        gFfmpeg.av_channel_layout_default(&layout, channels);
    else
        layout = decoder_->ch_layout;
    if (gFfmpeg.swr_alloc_set_opts2(&convert_, &layout, AV_SAMPLE_FMT_S16, decoder_->sample_rate, &layout,
                                    decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0 ||
        gFfmpeg.swr_init(convert_) < 0)
        return false;
    frame_ = gFfmpeg.av_frame_alloc();
    return frame_ != nullptr;
}

void TAudioPcmSource::Describe(sAudioStreamInfo& info) const
{
    const AVStream* stream = format_->streams[streamIndex_];
    info.SampleRate = uint32_t(decoder_->sample_rate);
    info.Channels = uint32_t(decoder_->ch_layout.nb_channels);
    info.BytesPerSample = 2;
    const int64_t bitRate = stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate : format_->bit_rate;
    info.BitRate = uint32_t(bitRate > 0 ? bitRate : 0);
    info.FrameCount = 0;
    // The container's duration first, as ffprobe reports it; a stream
    // duration serves when the container has none.
    int64_t ms = 0;
    if (format_->duration != AV_NOPTS_VALUE)
        ms = (format_->duration + 500) / 1000;
    else
        ms = stream->duration * 1000 * stream->time_base.num / stream->time_base.den;
    info.DurationMs = uint32_t(ms);
}

uint16_t TAudioPcmSource::FormatTag() const
{
    return uint16_t(format_->streams[streamIndex_]->codecpar->codec_tag);
}

bool TAudioPcmSource::HandFrame(TAudioHash& builder, uint64_t byteBudget)
{
    const int32_t channels = decoder_->ch_layout.nb_channels;
    std::vector<int16_t> pcm(size_t(frame_->nb_samples + 64) * size_t(channels));
    uint8_t* out = reinterpret_cast<uint8_t*>(pcm.data());
    const int32_t frames = gFfmpeg.swr_convert(convert_, &out, frame_->nb_samples + 64,
                                               const_cast<const uint8_t**>(frame_->extended_data),
                                               frame_->nb_samples);
    gFfmpeg.av_frame_unref(frame_);
    if (frames < 0)
        return false;
    const uint64_t frameBytes = uint64_t(channels) * 2;
    uint64_t count = uint64_t(frames);
    if (count * frameBytes > byteBudget - bytesOut_)
        count = (byteBudget - bytesOut_) / frameBytes;
    bytesOut_ += count * frameBytes;
    const bool wantsMore = count == 0 || builder.AddSamples(pcm.data(), int32_t(count), channels);
    return wantsMore && bytesOut_ + frameBytes <= byteBudget;
}

bool TAudioPcmSource::Feed(TAudioHash& builder, uint64_t byteBudget)
{
    bytesOut_ = 0;
    AVPacket* packet = gFfmpeg.av_packet_alloc();
    if (packet == nullptr)
        return false;
    bool ok = true;
    bool going = bytesOut_ < byteBudget;
    bool draining = false;
    while (going && ok) {
        if (!draining) {
            const int32_t read = gFfmpeg.av_read_frame(format_, packet);
            if (read == AVERROR_EOF) {
                draining = true;
                ok = gFfmpeg.avcodec_send_packet(decoder_, nullptr) >= 0;
            } else if (read < 0) {
                ok = false;
            } else if (packet->stream_index == streamIndex_) {
                ok = gFfmpeg.avcodec_send_packet(decoder_, packet) >= 0;
            }
            gFfmpeg.av_packet_unref(packet);
        }
        while (ok && going) {
            const int32_t got = gFfmpeg.avcodec_receive_frame(decoder_, frame_);
            if (got == AVERROR(EAGAIN))
                break;
            if (got == AVERROR_EOF) {
                going = false;
                break;
            }
            if (got < 0)
                ok = false;
            else
                going = HandFrame(builder, byteBudget);
        }
        if (draining && going && ok)
            going = false; // the drained decoder answered EAGAIN: nothing left
    }
    gFfmpeg.av_packet_free(&packet);
    return ok;
}

bool FingerprintStream(TAudioPcmSource& source, TAudioHash& builder, TScanItem* item, sAudioStreamInfo& info)
{
    builder.InitNewAudio(item, info);
    if (info.Status != kAudioStatusOk)
        return true;
    // The stream's length in whole frames of interleaved 16-bit PCM.
    const uint64_t block = uint64_t(info.Channels) * 2;
    const uint64_t budget = uint64_t(info.SampleRate) * block * info.DurationMs / 1000 / block * block;
    const bool ok = source.Feed(builder, budget);
    builder.ComputeFingerprint(info);
    return ok;
}
