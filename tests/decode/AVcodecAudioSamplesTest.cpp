// The sample conversion of one decoded frame, for the fingerprint builder
// (16-bit mono) and the player's PCM buffer, over FFmpeg's ten sample
// formats with one, two and five channels; and the player's length cap.

#include "AVcodecTestSupport.h"
#include "RecordingAudioHash.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecAudio.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace avcodectest;
using namespace decodetest;

namespace {

// Three frames of the first two channels of a packed kind, and what the
// conversion must make of them.
struct Kind {
    double source[3][2];
    int16_t mono1[3];         // one channel
    int16_t mono2[3];         // the mean of two, interleaved
    int16_t mono2Planar[3];   // the mean of two, planar
    int16_t stereo[3][2];     // the player's 16-bit pair
};

// Index: the packed format, 0 U8 ... 4 DBL.
const Kind kKinds[5] = {
    // U8: unsigned around 128.
    {{{200, 100}, {0, 255}, {128, 128}},
     {18432, -32768, 0},
     {5632, -128, 0},
     {5632, -128, 0},
     {}},
    // S16: interleaved pairs round down, planes toward zero.
    {{{1001, -2000}, {-3, 0}, {32767, 32767}},
     {1001, -3, 32767},
     {-500, -2, 32767},
     {-499, -1, 32767},
     {{1001, -2000}, {-3, 0}, {32767, 32767}}},
    // S32: the upper half; the mean without overflow.
    {{{0x12345678, 0x7FFFFFFF}, {-327680, -1}, {INT32_MIN, INT32_MIN}},
     {4660, -5, -32768},
     {18714, -3, -32768},
     {18714, -3, -32768},
     {{4660, 32767}, {-5, -1}, {-32768, -32768}}},
    // FLT: full scale is 26624, truncated toward zero, saturated beyond.
    {{{1.0, -1.0}, {2.0, -3.0}, {-0.1, 0.2}},
     {26624, 32767, -2662},
     {0, -13312, 1331},
     {0, -13312, 1331},
     {{26624, -26624}, {32767, -32768}, {-2662, 5324}}},
    // DBL: the same.
    {{{1.0, -1.0}, {2.0, -3.0}, {-0.1, 0.2}},
     {26624, 32767, -2662},
     {0, -13312, 1331},
     {0, -13312, 1331},
     {{26624, -26624}, {32767, -32768}, {-2662, 5324}}},
};

// The source value of frame `i`, channel `c`; channels past the second
// hold a filler that must never reach the output but U8's raw bytes.
double SourceValue(int packed, int i, int c)
{
    if (c < 2)
        return kKinds[packed].source[i][c];
    return packed == 0 ? 17 + c : 0.25;
}

void Store(int packed, double value, uint8_t* at)
{
    switch (packed) {
    case 0: *at = uint8_t(value); break;
    case 1: { const int16_t v = int16_t(value); std::memcpy(at, &v, 2); break; }
    case 2: { const int32_t v = int32_t(value); std::memcpy(at, &v, 4); break; }
    case 3: { const float v = float(value); std::memcpy(at, &v, 4); break; }
    default: std::memcpy(at, &value, 8); break;
    }
}

// The frames in the decoder's layout: one buffer when interleaved, one per
// channel when planar.
std::vector<std::vector<uint8_t>> Frames(int format, int channels, int frames)
{
    const bool planar = format >= 5;
    const int packed = planar ? format - 5 : format;
    const int bytes = MakeSampleLayout(format, channels).BytesPerSourceSample;
    std::vector<std::vector<uint8_t>> planes(planar ? channels : 1,
                                             std::vector<uint8_t>(size_t(bytes * frames * (planar ? 1 : channels))));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double value = SourceValue(packed, i % 3, c);
            if (planar)
                Store(packed, value, planes[size_t(c)].data() + i * bytes);
            else
                Store(packed, value, planes[0].data() + (i * channels + c) * bytes);
        }
    return planes;
}

std::vector<int16_t> Samples16(const sWavBuffer& pcm)
{
    std::vector<int16_t> out(pcm.TotalFrames * pcm.ChannelCount());
    std::memcpy(out.data(), pcm.Blocks.at(0).get(), out.size() * 2);
    return out;
}

class AVcodecAudioSamplesTest : public FfmpegSuite {
protected:
    void SetUp() override
    {
        FfmpegSuite::SetUp();
        Settings.IPCMD.store(15000);
    }
    void TearDown() override { Settings.IPCMD.store(savedCap); }

    // Converts `frames` frames once for a builder and once for a buffer.
    bool Convert(int format, int channels, int frames, AudioHashRecord* record, sWavBuffer* pcm)
    {
        const auto planes = Frames(format, channels, frames);
        const sSampleLayout layout = MakeSampleLayout(format, channels);
        const uint8_t* second = layout.bPlanar && channels >= 2 ? planes[1].data() : nullptr;
        std::unique_ptr<RecordingAudioHash> builder;
        if (record != nullptr)
            builder = std::make_unique<RecordingAudioHash>(*record, size_t(1) << 30);
        return wrapper.ConvertSamples(builder.get(), info, layout, planes[0].data(), second, frames, channels, pcm);
    }

    int32_t savedCap = Settings.IPCMD.load();
    TAVcodec wrapper;
    sAudioStreamInfo info{.SampleRate = 44100};
};

TEST_F(AVcodecAudioSamplesTest, EveryFormatGivesTheBuilderItsMonoAndThePlayerItsForm)
{
    for (int format = AV_SAMPLE_FMT_U8; format <= AV_SAMPLE_FMT_DBLP; ++format) {
        const bool planar = format >= 5;
        const Kind& kind = kKinds[planar ? format - 5 : format];
        for (const int channels : {1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << channels << " channels");
            AudioHashRecord record;
            EXPECT_TRUE(Convert(format, channels, 3, &record, nullptr));
            std::vector<int16_t> mono(3);
            for (int i = 0; i < 3; ++i)
                mono[size_t(i)] = channels == 1 ? kind.mono1[i] : planar ? kind.mono2Planar[i] : kind.mono2[i];
            EXPECT_EQ(record.Samples, mono);
            EXPECT_EQ(record.Channels, std::vector<int32_t>{1});

            sWavBuffer pcm;
            EXPECT_TRUE(Convert(format, channels, 3, nullptr, &pcm));
            EXPECT_EQ(pcm.AudioFormat(), 1);
            EXPECT_EQ(pcm.SampleRate(), 44100u);
            EXPECT_EQ(pcm.TotalFrames, 3u);
            if (format == AV_SAMPLE_FMT_U8) {
                // 8-bit with every channel, the decoder's bytes as they are.
                EXPECT_EQ(pcm.ChannelCount(), channels);
                EXPECT_EQ(pcm.BitsPerSample(), 8);
                const auto planes = Frames(format, channels, 3);
                EXPECT_EQ(std::memcmp(pcm.Blocks.at(0).get(), planes[0].data(), planes[0].size()), 0);
                continue;
            }
            EXPECT_EQ(pcm.BitsPerSample(), 16);
            const bool meanOnly = format == AV_SAMPLE_FMT_U8P || format == AV_SAMPLE_FMT_S32P ||
                                  format == AV_SAMPLE_FMT_DBLP;
            if (channels == 1 || meanOnly) {
                EXPECT_EQ(pcm.ChannelCount(), 1);
                EXPECT_EQ(Samples16(pcm), mono);
            } else {
                EXPECT_EQ(pcm.ChannelCount(), 2);
                EXPECT_EQ(pcm.BlockAlign(), 4);
                std::vector<int16_t> pairs;
                for (int i = 0; i < 3; ++i)
                    pairs.insert(pairs.end(), {kind.stereo[i][0], kind.stereo[i][1]});
                EXPECT_EQ(Samples16(pcm), pairs);
            }
        }
    }
}

TEST_F(AVcodecAudioSamplesTest, ThePlayerBufferStopsAtTheCapInEveryFormat)
{
    // 15000 ms at 44.1 kHz; the frame that reaches it is kept whole.
    constexpr uint32_t kCapFrames = 661500;
    constexpr int kFrame = 1152;
    for (int format = AV_SAMPLE_FMT_U8; format <= AV_SAMPLE_FMT_DBLP; ++format) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        sWavBuffer pcm;
        int calls = 0;
        while (Convert(format, 2, kFrame, nullptr, &pcm) && calls < 10000)
            ++calls;
        EXPECT_GE(pcm.TotalFrames, kCapFrames);
        EXPECT_LT(pcm.TotalFrames, kCapFrames + kFrame);
        EXPECT_EQ(pcm.TotalFrames % kFrame, 0u);
    }
}

TEST_F(AVcodecAudioSamplesTest, SixtyFourBitFormatsGiveNothingAndStop)
{
    for (const int format : {int(AV_SAMPLE_FMT_S64), int(AV_SAMPLE_FMT_S64P)}) {
        const std::vector<uint8_t> frames(64);
        AudioHashRecord record;
        RecordingAudioHash builder(record, 100);
        sWavBuffer pcm;
        EXPECT_FALSE(wrapper.ConvertSamples(&builder, info, MakeSampleLayout(format, 1), frames.data(), nullptr, 8,
                                            1, &pcm));
        EXPECT_EQ(record.AddCalls, 0);
        EXPECT_EQ(pcm.AudioFormat(), 0);
        EXPECT_EQ(MakeSampleLayout(format, 1).BytesPerSourceSample, 1);
    }
}

} // namespace
