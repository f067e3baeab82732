#include "decode/AVcodec.h"
#include "decode/AVcodecAudio.h"
#include "decode/AudioHash.h"

#include "settings/SettingsPlayer.h"

#include <cmath>
#include <cstring>

namespace {

// Float samples of full scale become 26624, not 32767: the fingerprints
// were built on that scale. Beyond it they saturate instead of wrapping.
int16_t ScaledFloat(double sample)
{
    const double scaled = sample * 26624.0;
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 32767.0)
        return 32767;
    if (scaled <= -32768.0)
        return -32768;
    return int16_t(std::trunc(scaled));
}

template <typename T>
T Load(const uint8_t* base, int64_t index)
{
    T value;
    std::memcpy(&value, base + index * int64_t(sizeof(T)), sizeof(T));
    return value;
}

// Reads the frames of one call: sample `channel` of frame `i`, wherever
// the layout keeps it. Planar layouts hand only the first two planes.
class SampleReader {
public:
    SampleReader(const sSampleLayout& layout, const uint8_t* plane0, const uint8_t* plane1, int32_t channels)
        : format_(layout.bPlanar ? layout.SampleFormat - AV_SAMPLE_FMT_U8P : layout.SampleFormat)
        , planar_(layout.bPlanar)
        , channels_(channels)
        , plane0_(plane0)
        , plane1_(plane1 != nullptr ? plane1 : plane0)
    {
    }

    // The packed format of the samples (0 U8 ... 4 DBL).
    int32_t Packed() const { return format_; }
    bool Planar() const { return planar_; }
    bool Stereo() const { return channels_ >= 2; }

    // As the decoder gives it: unsigned for U8, the integer for S16 and S32.
    int64_t Integer(int64_t frame, int32_t channel) const
    {
        const uint8_t* base = nullptr;
        int64_t index = 0;
        Locate(frame, channel, base, index);
        switch (format_) {
        case AV_SAMPLE_FMT_U8:
            return base[index];
        case AV_SAMPLE_FMT_S16:
            return Load<int16_t>(base, index);
        default:
            return Load<int32_t>(base, index);
        }
    }

    double Real(int64_t frame, int32_t channel) const
    {
        const uint8_t* base = nullptr;
        int64_t index = 0;
        Locate(frame, channel, base, index);
        return format_ == AV_SAMPLE_FMT_FLT ? double(Load<float>(base, index)) : Load<double>(base, index);
    }

    // The one sample per frame that the fingerprint takes: the channel, or
    // the mean of the first two.
    int16_t Mono(int64_t i) const
    {
        switch (format_) {
        case AV_SAMPLE_FMT_U8:
            return Stereo() ? int16_t((Integer(i, 0) + Integer(i, 1) - 256) * 128) : int16_t((Integer(i, 0) - 128) * 256);
        case AV_SAMPLE_FMT_S16:
            if (!Stereo())
                return int16_t(Integer(i, 0));
            // Interleaved pairs shift (toward minus infinity), planes divide.
            return planar_ ? int16_t((Integer(i, 0) + Integer(i, 1)) / 2) : int16_t((Integer(i, 0) + Integer(i, 1)) >> 1);
        case AV_SAMPLE_FMT_S32:
            return Stereo() ? int16_t((Integer(i, 0) + Integer(i, 1)) >> 17) : int16_t(Integer(i, 0) >> 16);
        default:
            return Stereo() ? ScaledFloat(0.5 * Real(i, 1) + 0.5 * Real(i, 0)) : ScaledFloat(Real(i, 0));
        }
    }

    // One channel as a 16-bit sample of the player's stereo or mono output.
    int16_t Channel16(int64_t i, int32_t channel) const
    {
        switch (format_) {
        case AV_SAMPLE_FMT_S16:
            return int16_t(Integer(i, channel));
        case AV_SAMPLE_FMT_S32:
            return int16_t(Integer(i, channel) >> 16);
        default:
            return ScaledFloat(Real(i, channel));
        }
    }

private:
    void Locate(int64_t frame, int32_t channel, const uint8_t*& base, int64_t& index) const
    {
        if (planar_) {
            base = channel == 0 ? plane0_ : plane1_;
            index = frame;
        } else {
            base = plane0_;
            index = frame * channels_ + channel;
        }
    }

    int32_t format_;
    bool planar_;
    int32_t channels_;
    const uint8_t* plane0_;
    const uint8_t* plane1_;
};

} // namespace

sSampleLayout MakeSampleLayout(int32_t sampleFormat, int32_t channels)
{
    static constexpr int32_t kBytes[] = {1, 2, 4, 4, 8, 1, 2, 4, 4, 8};
    sSampleLayout layout;
    layout.SampleFormat = sampleFormat;
    const bool known = sampleFormat >= AV_SAMPLE_FMT_U8 && sampleFormat <= AV_SAMPLE_FMT_DBLP;
    layout.BytesPerSourceSample = known ? kBytes[sampleFormat] : 1;
    layout.Channels = channels;
    layout.bPlanar = sampleFormat >= AV_SAMPLE_FMT_U8P && sampleFormat <= AV_SAMPLE_FMT_DBLP;
    return layout;
}

bool TAVcodec::ConvertSamples(TAudioHash* builder, sAudioStreamInfo& info, const sSampleLayout& layout,
                              const uint8_t* plane0, const uint8_t* plane1, int64_t samples, int32_t channels,
                              sWavBuffer* pcm)
{
    // The 64-bit integer formats give no audio: nothing to go on for.
    if (layout.SampleFormat < AV_SAMPLE_FMT_U8 || layout.SampleFormat > AV_SAMPLE_FMT_DBLP || plane0 == nullptr ||
        samples <= 0 || channels <= 0)
        return false;
    const SampleReader reader(layout, plane0, plane1, channels);
    const int32_t count = int32_t(std::min<int64_t>(samples, INT32_MAX / 2));
    bool goOn = true;

    if (builder != nullptr) {
        const int16_t* mono = nullptr;
        if (reader.Packed() == AV_SAMPLE_FMT_S16 && !reader.Stereo()) {
            mono = reinterpret_cast<const int16_t*>(plane0);
        } else {
            if (ConversionBuffer.size() < size_t(count))
                ConversionBuffer.resize(size_t(count));
            for (int32_t i = 0; i < count; ++i)
                ConversionBuffer[size_t(i)] = reader.Mono(i);
            mono = ConversionBuffer.data();
        }
        goOn = builder->AddSamples(mono, count, 1);
    }

    if (pcm != nullptr) {
        const uint8_t* frames = nullptr;
        uint16_t outChannels = 1;
        uint16_t bits = 16;
        if (layout.SampleFormat == AV_SAMPLE_FMT_U8) {
            // 8-bit with every channel, the decoder's bytes as they are.
            frames = plane0;
            outChannels = uint16_t(channels);
            bits = 8;
        } else if (reader.Packed() == AV_SAMPLE_FMT_S16 && !reader.Stereo()) {
            frames = plane0;
        } else {
            const bool meanOnly = layout.SampleFormat == AV_SAMPLE_FMT_U8P ||
                                  layout.SampleFormat == AV_SAMPLE_FMT_S32P ||
                                  layout.SampleFormat == AV_SAMPLE_FMT_DBLP;
            outChannels = reader.Stereo() && !meanOnly ? 2 : 1;
            const size_t needed = size_t(count) * outChannels;
            if (ConversionBuffer.size() < needed)
                ConversionBuffer.resize(needed);
            int16_t* out = ConversionBuffer.data();
            for (int32_t i = 0; i < count; ++i) {
                if (meanOnly) {
                    *out++ = reader.Mono(i);
                } else {
                    *out++ = reader.Channel16(i, 0);
                    if (outChannels == 2)
                        *out++ = reader.Channel16(i, 1);
                }
            }
            frames = reinterpret_cast<const uint8_t*>(ConversionBuffer.data());
        }
        if (pcm->AudioFormat() == 0)
            pcm->SetFormat(outChannels, info.SampleRate, bits);
        const uint32_t stored = AppendPcm(*pcm, frames, uint32_t(count));
        // The cap holds for every format, so no file fills the memory.
        goOn = goOn && stored == uint32_t(count) && PlayerWantsMoreAudio(pcm->TotalFrames, int32_t(info.SampleRate));
    }
    return goOn;
}
