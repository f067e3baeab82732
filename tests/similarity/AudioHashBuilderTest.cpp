/*
 * Tests TAudioHashBuilder through the calls a reader makes: InitNewAudio checks the stream info
 * and sets its Status, AddSamples takes chunks of interleaved 16-bit frames, finds where the sound
 * starts, mixes down and picks samples into a buffer until it returns false, and
 * ComputeFingerprint sets the final Status and the words. One builder is reused across cases, so
 * InitNewAudio has to clear what the last stream left. The signals are generated here, so the
 * expected samples follow from the code that makes them.
 */
#include "similarity/AudioHashBuilder.h"

#include "decode/AVcodecAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

using TChunk = std::vector<int16_t>;

// Channels stays 1 here; the channel count the cases depend on is the one passed to AddSamples.
sAudioStreamInfo Stream(uint32_t rate, uint32_t durationMs, uint32_t bytes = 2)
{
    sAudioStreamInfo info;
    info.SampleRate = rate;
    info.DurationMs = durationMs;
    info.BytesPerSample = bytes;
    info.Channels = 1;
    return info;
}

// Frames of `channels` interleaved samples, frame f made by `value`.
TChunk Frames(int32_t first, int32_t count, int32_t channels, const std::function<std::vector<int16_t>(int32_t)>& value)
{
    TChunk chunk;
    for (int32_t f = first; f < first + count; ++f)
        for (const int16_t s : value(f))
            chunk.push_back(s);
    // The resize trims or pads with zeros to count × channels, so a value that gives more or fewer
    // samples per frame still yields whole frames.
    chunk.resize(size_t(count) * size_t(channels));
    return chunk;
}

TChunk Mono(int32_t count, const std::function<int16_t(int32_t)>& value, int32_t first = 0)
{
    return Frames(first, count, 1, [&](int32_t f) { return std::vector<int16_t>{value(f)}; });
}

// A sine of amplitude 8000 at hz, for frame f of a stream at rate; frame 0 gives 0.
int16_t Tone(int32_t f, double rate, double hz = 440.0)
{
    return int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * hz * f / rate)));
}

// The stream checks, the sound start, the pick and the end states, each as
// the builder meets them through its interface.
TEST(AudioHashBuilder, StreamsAsTheReadersFeedThem)
{
    // Stereo frames whose left and right differ by one, so that the mean
    // rounds down: (-3, -2) gives -3.
    const auto stereo = [](int32_t f) {
        // Frame 0 is a loud 1000 that starts the sound; then left climbs from -3000 by 3 per
        // frame, repeating every 5000 frames: frame 1 gives (-2997, -2996), kept as -2997.
        const int16_t left = int16_t(f == 0 ? 1000 : 3 * (f % 5000) - 3000);
        return std::vector<int16_t>{left, int16_t(left + 1)};
    };
    const auto six = [](int32_t f) {
        // The mean of the first two is f % 2000 + 1 (1.5 rounded down); the four ±30000 channels
        // would change it if they were mixed in.
        return std::vector<int16_t>{int16_t(f % 2000), int16_t(f % 2000 + 3), 30000, -30000, 30000, 30000};
    };
    // Status 0 passes; 2 comes from a duration under 15000 ms and is told before a low rate; 99
    // from a rate under 6300 Hz or samples that are not 16-bit; 1 from a stream that stays quiet
    // or whose audible part is 10 s. At 6300 Hz every frame is kept, 15000 ms giving 94500
    // samples; at 44100 Hz frame 7n after the start is kept, 44100 / 7 = 6300.
    const struct Case {
        const char* name;
        sAudioStreamInfo info;
        int32_t channels;
        std::vector<TChunk> chunks;
        int32_t status;
        int32_t skipped; // -1: not checked
        // The first keptCount samples kept.
        std::function<int16_t(int32_t)> kept;
        int32_t keptCount;
    } cases[] = {
        // A first chunk of one loud frame starts the sound at once.
        {"15000 ms passes", Stream(6300, 15000), 1,
         {Mono(1, [](int32_t) { return int16_t(1000); }), Mono(94499, [](int32_t f) { return Tone(f, 6300); }, 1)},
         0, 0, [](int32_t n) { return n == 0 ? int16_t(1000) : Tone(n, 6300); }, 94500},
        {"14999 ms too short", Stream(44100, 14999), 1, {Mono(4096, [](int32_t f) { return Tone(f, 44100); })}, 2,
         -1, nullptr, 0},
        {"6299 Hz too slow", Stream(6299, 20000), 1, {}, 99, -1, nullptr, 0},
        {"8-bit samples", Stream(44100, 20000, 1), 1, {}, 99, -1, nullptr, 0},
        {"24-bit samples", Stream(44100, 20000, 3), 1, {}, 99, -1, nullptr, 0},
        {"short and slow: duration told first", Stream(6299, 14999), 1, {}, 2, -1, nullptr, 0},
        // A one-frame chunk starts the sound; from there frame 7n is picked.
        {"44.1 kHz stereo pick",
         Stream(44100, 20000),
         2,
         {Frames(0, 1, 2, stereo), Frames(1, 700000, 2, stereo)},
         0,
         0,
         [](int32_t n) { return int16_t(n == 0 ? 1000 : 3 * ((7 * n) % 5000) - 3000); },
         90000},
        {"six channels: the first two", Stream(6300, 16000), 6, {Frames(0, 1, 6, six), Frames(1, 100000, 6, six)},
         0, 0, [](int32_t n) { return int16_t(n % 2000 + 1); }, 94500},
        {"44.1 kHz start moves to the peak",
         Stream(44100, 20000),
         1,
         {Mono(1000000,
               [](int32_t f) { return int16_t(f < 40 ? 0 : f <= 45 ? 261 + f : f == 46 ? 250 : Tone(f, 44100)); })},
         0,
         45,
         [](int32_t n) { return int16_t(n == 0 ? 306 : Tone(45 + 7 * n, 44100)); },
         1000},
        {"6300 Hz start by amplitude",
         Stream(6300, 20000),
         1,
         {Mono(200000, [](int32_t f) { return int16_t(f < 40 ? 0 : 301); })},
         0,
         41,
         [](int32_t) { return int16_t(301); },
         1000},
        {"one silent frame, then one loud",
         Stream(6300, 16000),
         1,
         {Mono(1, [](int32_t) { return int16_t(0); }), Mono(1, [](int32_t) { return int16_t(5); }),
          Mono(100000, [](int32_t f) { return Tone(f, 6300); })},
         0,
         1,
         [](int32_t n) { return n == 0 ? int16_t(5) : Tone(n - 1, 6300); },
         1000},
        {"silence within the limits", Stream(6300, 20000), 1,
         {Mono(126000, [](int32_t f) { return int16_t(f % 2 == 0 ? 300 : -250); })}, 1, 126000, nullptr, 0},
        {"20 s with 10 s of silence",
         Stream(44100, 20000),
         1,
         {Mono(441000, [](int32_t) { return int16_t(0); }),
          Mono(441000, [](int32_t f) { return Tone(f, 44100); }, 441000)},
         1,
         -1,
         nullptr,
         0},
    };
    TAudioHashBuilder builder;
    // At 44100 Hz the start moves to the peak of the rise: frames 40 to 45 climb to 306 and frame
    // 46 falls, so 45 frames are skipped and 306 is kept first. Samples of 300 and -250 never
    // start the sound; 301 does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sAudioStreamInfo info = c.info;
        // info is a copy so that InitNewAudio can set its Status without touching the case.
        builder.InitNewAudio(nullptr, info);
        // As a reader does, samples go only to a stream that passed InitNewAudio, and feeding
        // stops at the first false.
        if (info.Status == 0)
            for (const TChunk& chunk : c.chunks)
                if (!builder.AddSamples(chunk.data(), int32_t(chunk.size()) / c.channels, c.channels))
                    break;
        // ComputeFingerprint runs only if the feeding left Status at 0.
        if (info.Status == 0)
            builder.ComputeFingerprint(info);
        EXPECT_EQ(info.Status, c.status);
        if (c.skipped >= 0) {
            EXPECT_EQ(builder.SkippedFrames(), c.skipped);
        }
        // An ASSERT, so the loop below never reads past the buffer.
        ASSERT_GE(builder.Samples().size(), size_t(c.keptCount));
        for (int32_t n = 0; n < c.keptCount; ++n)
            ASSERT_EQ(builder.Samples()[size_t(n)], c.kept(n)) << "sample " << n;
    }
}

// The audible duration, and what a silent or shortened stream leaves.
TEST(AudioHashBuilder, AudibleDurationCountsFromTheSoundStart)
{
    // 10 s of silence, then 10 s of tone, at 44100 Hz.
    TAudioHashBuilder builder;
    sAudioStreamInfo info = Stream(44100, 20000);
    builder.InitNewAudio(nullptr, info);
    const TChunk silence = Mono(441000, [](int32_t) { return int16_t(0); });
    const TChunk sound = Mono(441000, [](int32_t f) { return Tone(f, 44100); }, 441000);
    EXPECT_TRUE(builder.AddSamples(silence.data(), int32_t(silence.size()), 1));
    // While only silence has come, nothing counts as audible.
    EXPECT_EQ(info.AudibleDurationMs, 0u);
    EXPECT_TRUE(builder.AddSamples(sound.data(), int32_t(sound.size()), 1));
    EXPECT_NEAR(double(info.AudibleDurationMs), 10000.0, 2.0);
    // 10 s at 6300 samples a second, less the move to the first peak.
    EXPECT_NEAR(double(builder.Samples().size()), 63000.0, 10.0);
    builder.ComputeFingerprint(info);
    // Only 10 s is audible, so ComputeFingerprint sets Status 1 although InitNewAudio passed the
    // stream.
    EXPECT_EQ(info.Status, 1);
}

// Once the sound has started, where the reader cuts its chunks changes
// nothing; and a chunk that fills the buffer ends the feeding.
TEST(AudioHashBuilder, ChunkSplitsGiveTheSameBuffer)
{
    // Fed at once, these samples fill the buffer to kCapacity and AddSamples returns false.
    const TChunk whole = Mono(44100 * 17, [](int32_t f) { return Tone(f, 48000, 523.0); });
    TAudioHashBuilder one;
    sAudioStreamInfo info = Stream(48000, 17000);
    one.InitNewAudio(nullptr, info);
    EXPECT_FALSE(one.AddSamples(whole.data(), int32_t(whole.size()), 1));
    const std::vector<int16_t> reference(one.Samples().begin(), one.Samples().end());
    ASSERT_EQ(reference.size(), size_t(TAudioHashBuilder::kCapacity));
    // A fixed seed gives the same chunk sizes on every run.
    std::mt19937 random(7);
    TAudioHashBuilder split;
    for (int32_t round = 0; round < 8; ++round) {
        sAudioStreamInfo again = Stream(48000, 17000);
        split.InitNewAudio(nullptr, again);
        size_t at = 0;
        bool wants = true;
        while (wants && at < whole.size()) {
            // The first chunk holds the sound's start, found chunk by chunk.
            const size_t length =
                at == 0 ? 1000 : std::min(whole.size() - at, size_t(1 + random() % (round == 0 ? 3 : 9000)));
            // Round 0 cuts chunks of 1 to 3 samples, the other rounds up to 9000, and the last
            // chunk is cut short at the end of the data.
            wants = split.AddSamples(whole.data() + at, int32_t(length), 1);
            at += length;
        }
        // Every round fills the buffer before the data runs out.
        EXPECT_FALSE(wants);
        ASSERT_EQ(std::vector<int16_t>(split.Samples().begin(), split.Samples().end()), reference) << round;
    }
}

TEST(AudioHashBuilder, BandsCoverThePartsBins)
{
    // Start and end bin of each of the 32 bands; each band starts on the end bin of the band two
    // before it, 35 closing band 0 and opening band 2.
    const int32_t bins[32][2] = {{16, 35},   {25, 46},   {35, 57},   {46, 68},   {57, 80},   {68, 92},   {80, 105},
                                 {92, 118},  {105, 131}, {118, 146}, {131, 160}, {146, 176}, {160, 192}, {176, 208},
                                 {192, 226}, {208, 244}, {226, 262}, {244, 282}, {262, 302}, {282, 323}, {302, 345},
                                 {323, 367}, {345, 391}, {367, 415}, {391, 441}, {415, 467}, {441, 495}, {467, 523},
                                 {495, 553}, {523, 584}, {553, 616}, {584, 650}};
    const TAudioHashBuilder builder;
    ASSERT_EQ(builder.FilterBank().Filters().size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(builder.FilterBank().Filters()[i].StartBin, bins[i][0]) << i;
        EXPECT_EQ(builder.FilterBank().Filters()[i].EndBin, bins[i][1]) << i;
    }
    const struct {
        int32_t length;
        std::vector<float> weights;
    } triangles[] = {{1, {1}},
                     {2, {1, 1}},
                     {3, {0, 1, 0}},
                     {4, {0, 1, 1, 0}},
                     {5, {0, 0.5f, 1, 0.5f, 0}},
                     {6, {0, 0.5f, 1, 1, 0.5f, 0}}};
    // A filter from bin 10 to 10 + length - 1 has one weight per bin, rising to 1 and falling;
    // from length 3 the ends are 0, and length 5 steps by a half.
    for (const auto& t : triangles)
        EXPECT_EQ(TTriangleFilter(10, 10 + t.length - 1).Weights, t.weights) << t.length;
}

// Golden words of generated signals: a change to the transform, the bands,
// the pick or the rounding order changes the cached fingerprints.
TEST(AudioHashBuilder, GoldenWordsOfGeneratedSignals)
{
    // The note changes every half second: note = floor(2t), and the base is 220 Hz raised by (5 ×
    // note) mod 12 semitones, so note 3 gives 3 semitones. Three sines at ratios 1, 1.25 and 1.5,
    // each of amplitude 6000, keep the sum within 18000; the right channel is half the left.
    const auto chord = [](int32_t f) {
        const double t = f / 44100.0;
        const double note = std::floor(t * 2.0);
        const double base = 220.0 * std::pow(2.0, std::fmod(note * 5.0, 12.0) / 12.0);
        const double v = 6000.0 * (std::sin(2 * M_PI * base * t) + std::sin(2 * M_PI * base * 1.25 * t) +
                                   std::sin(2 * M_PI * base * 1.5 * t));
        const int16_t s = int16_t(std::lround(v));
        return std::vector<int16_t>{s, int16_t(s / 2)};
    };
    std::mt19937 random(42);
    TChunk noise(48000 * 16);
    int32_t smooth = 0;
    for (int16_t& s : noise) {
        // Each sample is seven eighths of the last plus an eighth of a uniform value in
        // -10000..10000, integer division rounding toward zero; seed 42 fixes the sequence.
        smooth = (smooth * 7 + int32_t(random() % 20001) - 10000) / 8;
        s = int16_t(smooth);
    }
    // Phase 100t + 30t² gives a frequency of 100 + 60t Hz, rising from 100 Hz to 1060 Hz at 16 s,
    // sampled at 6300 Hz.
    const TChunk sweep = Mono(6300 * 16, [](int32_t f) {
        const double t = f / 6300.0;
        return int16_t(std::lround(12000.0 * std::sin(2 * M_PI * (100.0 * t + 30.0 * t * t))));
    });
    const struct {
        const char* name;
        uint32_t rate;
        int32_t channels;
        TChunk pcm;
        TAudioWords words;
    } sources[] = {
        {"chord", 44100, 2, Frames(0, 44100 * 16, 2, chord), {0xF183CF07, 0xF183CF07, 0xF1C3CF07, 0x8F038CE3, 0x8F038CE3, 0x8F038CE3, 0xC7FC3BC7, 0xC3B87F83, 0xC3B87F83, 0xFF07FC03, 0xFF07F803, 0xF70E7803, 0xE701DC03, 0xE701FE03, 0xF701FE03, 0xF1B8CCE3, 0xF1F8CCE3, 0x7399C4E3, 0xE01E33C3, 0xE11E33C3, 0xE11E33C3, 0xFB81EF07, 0xFB81EF07, 0xFB83FF07}},
        {"noise", 48000, 1, noise, {0x2320401A, 0x0320221A, 0x23242A0A, 0xBB3CBE51, 0xBB3F3E41, 0xB93F3E51, 0x1C1932C0, 0xDC1B3240, 0xD80B1240, 0x0813248F, 0x8833228F, 0xB8D6228F, 0x1906EE63, 0x3BE6EE63, 0xA7E2CE63, 0x732E37CA, 0x573E37CA, 0x473F37DA, 0xEDCA3D10, 0xEE8A3D90, 0xCE8E2FB0, 0xC7DFE5F0, 0x87FFE7B0, 0x83FF27B0}},
        {"sweep", 6300, 1, sweep, {0x7F8003FF, 0x7F8003FF, 0xFF0001FF, 0xFF80FC0F, 0xFE80FC0F, 0xFC00FE0F, 0x1E03C3C3, 0x1E03C3C3, 0x1E61C3C3, 0xC7C71CE3, 0xC7C71CE3, 0xC7471CE3, 0xD9CC6632, 0x99CC6632, 0x19CC6632, 0x33399998, 0x33399998, 0x33399998, 0x66664C98, 0x66664C98, 0x64664C98, 0x6CC9B6C8, 0x6CC9B6C8, 0x6CC9B6C8}},
    };
    TAudioHashBuilder builder;
    for (const auto& s : sources) {
        // Every source is told as 16000 ms, past the 15000 ms minimum.
        sAudioStreamInfo info = Stream(s.rate, 16000);
        builder.InitNewAudio(nullptr, info);
        // All frames go in one call; the Status check after ComputeFingerprint shows that the
        // stream was accepted.
        builder.AddSamples(s.pcm.data(), int32_t(s.pcm.size()) / s.channels, s.channels);
        builder.ComputeFingerprint(info);
        ASSERT_EQ(info.Status, 0) << s.name;
        EXPECT_EQ(builder.Words(), s.words) << s.name;
    }
}

} // namespace
