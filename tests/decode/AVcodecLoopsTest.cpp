// The send/receive loops with FFmpeg's answers scripted, and the decoding
// measure of a raw stream's duration watched packet by packet.

#include "AVcodecTestSupport.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecInput.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <vector>

using namespace avcodectest;
using platform::gFfmpeg;

namespace {

// What the doubles answer and how often they were called.
struct Script {
    std::deque<int> sends;   // answers of avcodec_send_packet; 0 once empty
    std::deque<int> receives; // of avcodec_receive_frame; the last repeats
    int sendCalls = 0;
    int receiveCalls = 0;
};
// The doubles are plain functions in the function table, so they reach the test's script through
// this pointer, which SetUp sets and TearDown clears.
Script* gScript = nullptr;

int SendDouble(AVCodecContext*, const AVPacket*)
{
    ++gScript->sendCalls;
    // With no send answers scripted, every send succeeds.
    if (gScript->sends.empty())
        return 0;
    const int answer = gScript->sends.front();
    gScript->sends.pop_front();
    return answer;
}

int ReceiveDouble(AVCodecContext*, AVFrame*)
{
    ++gScript->receiveCalls;
    // front() needs at least one answer, so every test scripts one receive or more. The last one
    // is never popped and answers every later call.
    const int answer = gScript->receives.front();
    if (gScript->receives.size() > 1)
        gScript->receives.pop_front();
    return answer;
}

class AVcodecLoopsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ffmpeg = new ScopedFfmpeg; }
    static void TearDownTestSuite()
    {
        delete ffmpeg;
        ffmpeg = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ffmpeg->Loaded());
        gScript = &script;
        wrapper.BeginFile(QStringLiteral("/some/file.mp4"), QStringLiteral("item"));
    }
    void TearDown() override { gScript = nullptr; }

    // Null context, frame and packet work only because the doubles ignore their arguments.
    int Decode(bool retry) { return wrapper.Decode(nullptr, nullptr, nullptr, retry); }

    static ScopedFfmpeg* ffmpeg;
    zt::test::LogCapture log;
    Script script;
    // Member order puts both doubles in place before the wrapper is built.
    ScopedEntry<decltype(gFfmpeg.avcodec_send_packet)> send{gFfmpeg.avcodec_send_packet, &SendDouble};
    ScopedEntry<decltype(gFfmpeg.avcodec_receive_frame)> receive{gFfmpeg.avcodec_receive_frame, &ReceiveDouble};
    TAVcodec wrapper;
};

ScopedFfmpeg* AVcodecLoopsTest::ffmpeg = nullptr;

TEST_F(AVcodecLoopsTest, EndlessTryAgainEndsAtTheHundredAndFirstAnswerWithRetryAndAtOnceWithout)
{
    for (const int tryAgain : {AVERROR(EAGAIN), kAVcodecTryAgain}) {
        script = Script{{}, {tryAgain}};
        // With retry on, an unchanging try-again makes send and receive run 101 times each before
        // AVERROR_BUG. Without retry, the first try-again returns kAVcodecTryAgain after one send.
        // Both spellings act alike.
        EXPECT_EQ(Decode(true), AVERROR_BUG);
        EXPECT_EQ(script.sendCalls, 101);
        EXPECT_EQ(script.receiveCalls, 101);

        script = Script{{}, {tryAgain}};
        EXPECT_EQ(Decode(false), kAVcodecTryAgain);
        EXPECT_EQ(script.sendCalls, 1);
    }
    // Only the two retrying runs log, one record each, and no code is appended to the log text.
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")),
              QStringList(2, QStringLiteral("Decode: AVcodec failed! infinite EAGAIN loop!")));
    EXPECT_EQ(wrapper.LogText, "item");
}

TEST_F(AVcodecLoopsTest, AFrameAfterSomeTryAgainsAndTheEndOfTheStreamComeBackAsTheyAre)
{
    // Each try-again leads to another send: two of them and then a frame make three sends and 0.
    script = Script{{}, {AVERROR(EAGAIN), AVERROR(EAGAIN), 0}};
    EXPECT_EQ(Decode(true), 0);
    EXPECT_EQ(script.sendCalls, 3);

    script = Script{{}, {AVERROR_EOF}};
    // The end of the stream comes back unchanged and is not logged.
    EXPECT_EQ(Decode(true), AVERROR_EOF);
    EXPECT_TRUE(log.records(QStringLiteral("AVcodec")).isEmpty());
}

TEST_F(AVcodecLoopsTest, EachFailureAppendsItsCodeToTheLogTextUntilTheNextFileStarts)
{
    // The first call fails at the send with ENOMEM. The second has no sends left, so it sends and
    // then fails at the receive. Each appends "\r\rAvCodecError=" and its code, so the second
    // record's text starts with the first's and that text is counted twice.
    script = Script{{AVERROR(ENOMEM)}, {AVERROR_INVALIDDATA}};
    EXPECT_EQ(Decode(true), AVERROR(ENOMEM));
    EXPECT_EQ(Decode(true), AVERROR_INVALIDDATA);
    EXPECT_EQ(wrapper.LogText, QStringLiteral("item\r\rAvCodecError=%1\r\rAvCodecError=%2")
                                   .arg(AVERROR(ENOMEM))
                                   .arg(AVERROR_INVALIDDATA));
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")), QStringList(2, QStringLiteral("Decode: AVcodec failed!")));
    // Every record carries the log text as it was then.
    EXPECT_EQ(log.count(QStringLiteral("item\r\rAvCodecError=%1").arg(AVERROR(ENOMEM))), 2);

    // A new file starts the log text afresh.
    wrapper.BeginFile(QStringLiteral("/some/other.mp4"), QStringLiteral("other"));
    EXPECT_EQ(wrapper.LogText, "other");
}

TEST_F(AVcodecLoopsTest, AudioFramesGoToTheSinkUntilItStopsAndTryAgainIsNoFailure)
{
    // A planar two-channel frame whose planes are the test's own arrays. The sink asks to go on
    // only until it has seen two calls.
    AVCodecContext context{};
    context.ch_layout.nb_channels = 2;
    AVFrame* frame = gFfmpeg.av_frame_alloc();
    uint8_t left[4] = {}, right[4] = {};
    frame->data[0] = left;
    frame->data[1] = right;
    frame->nb_samples = 2;
    std::vector<std::pair<bool, int>> seen; // second plane given, samples
    const TAudioSamplesSink sink = [&](const uint8_t* first, const uint8_t* second, int32_t samples, int32_t channels) {
        EXPECT_EQ(first, left);
        EXPECT_EQ(channels, 2);
        seen.emplace_back(second == right, samples);
        return seen.size() < 2;
    };
    bool goOn = true;
    script = Script{{}, {0, 0, 0, AVERROR(EAGAIN)}};
    // Retry on: the sink's false after the second frame stops the loop and clears goOn, yet the
    // call returns 0, so the third scripted frame is never handed over.
    EXPECT_EQ(wrapper.DecodeAudio(&context, frame, nullptr, true, sink, goOn), 0);
    EXPECT_FALSE(goOn);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 2}, {true, 2}}));

    seen.clear();
    goOn = true;
    script = Script{{}, {0, AVERROR(EAGAIN)}};
    // Retry off: one frame, then the try-again ends the call with 0 and leaves goOn alone. Here
    // the sink's second pointer is not `right`.
    EXPECT_EQ(wrapper.DecodeAudio(&context, frame, nullptr, false, sink, goOn), 0);
    EXPECT_TRUE(goOn);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{false, 2}}));

    script = Script{{}, {AVERROR_INVALIDDATA}};
    EXPECT_EQ(wrapper.DecodeAudio(&context, frame, nullptr, false, sink, goOn), AVERROR_INVALIDDATA);
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")), QStringList{QStringLiteral("DecodeAudio: AVcodec failed!")});
    // The planes point at stack arrays, so the frame's pointers to them are cleared before the
    // frame is freed.
    frame->data[0] = frame->data[1] = nullptr;
    gFfmpeg.av_frame_free(&frame);
}

// The measure of a raw stream's duration, with the packets it reads and
// the frames it receives watched.
struct Watch {
    int videoStream = -1;
    int64_t firstTime = AV_NOPTS_VALUE; // of the first packet read, any stream
    std::vector<int64_t> times; // of each video packet read, dts else pts
    // -1 never matches because the counter starts at 1, so no abort comes unless a test picks a
    // count.
    int framesBeforeAbort = -1;
    std::atomic<bool>* abort = nullptr;
    bool dropDts = false;
    bool dropPts = false;
    int frames = 0;
};
Watch* gWatch = nullptr;
decltype(gFfmpeg.av_read_frame) gRealRead = nullptr;
decltype(gFfmpeg.avcodec_receive_frame) gRealReceive = nullptr;

// Changes the packet after the real read, so the wrapper itself sees the dropped times. The
// recorded time prefers dts, falls back to pts, and is AV_NOPTS_VALUE when both are dropped.
int WatchedRead(AVFormatContext* format, AVPacket* packet)
{
    const int result = gRealRead(format, packet);
    if (result >= 0) {
        if (gWatch->dropDts)
            packet->dts = AV_NOPTS_VALUE;
        if (gWatch->dropPts)
            packet->pts = AV_NOPTS_VALUE;
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (gWatch->firstTime == AV_NOPTS_VALUE)
            gWatch->firstTime = time;
        if (packet->stream_index == gWatch->videoStream)
            gWatch->times.push_back(time);
    }
    return result;
}

int WatchedReceive(AVCodecContext* context, AVFrame* frame)
{
    const int result = gRealReceive(context, frame);
    // Counts only frames actually received, and sets the flag the wrapper was built with once the
    // chosen count is reached.
    if (result >= 0 && ++gWatch->frames == gWatch->framesBeforeAbort)
        gWatch->abort->store(true);
    return result;
}

class AVcodecMeasureTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ffmpeg = new ScopedFfmpeg; }
    static void TearDownTestSuite()
    {
        delete ffmpeg;
        ffmpeg = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ffmpeg->Loaded());
        // The real entries are kept before Measure replaces them, so the watching doubles can
        // forward to them.
        gRealRead = gFfmpeg.av_read_frame;
        gRealReceive = gFfmpeg.avcodec_receive_frame;
        gWatch = &watch;
    }
    void TearDown() override { gWatch = nullptr; }

    // The measured duration of the Matroska clip's video, its container
    // duration hidden so that only decoding can tell it.
    int64_t Measure()
    {
        watch.abort = &abort;
        ScopedEntry read(gFfmpeg.av_read_frame, &WatchedRead);
        ScopedEntry receive(gFfmpeg.avcodec_receive_frame, &WatchedReceive);
        TAVcodec wrapper(&abort);
        wrapper.BeginFile(MediaFixture(QStringLiteral("clip.mkv")), QString());
        TAVcodecInput input(wrapper);
        EXPECT_TRUE(input.Open(AVMEDIA_TYPE_VIDEO, {"ProcessVideo", "\r\r", "open", "info", "none", LOG_ERROR}));
        if (input.Stream == nullptr)
            return 0;
        const AVRational rate = input.Stream->r_frame_rate, base = input.Stream->time_base;
        // Ticks of the time base per frame: a 1/1000 time base at 25 frames per second gives 1000
        // x 1 / (1 x 25) = 40.
        frameTicks = int64_t(base.den) * rate.den / (int64_t(base.num) * rate.num);
        EXPECT_EQ(input.Stream->duration, AV_NOPTS_VALUE);
        EXPECT_EQ(input.Stream->nb_frames, 0);
        // The stream has no duration or frame count, and the container's duration is cleared here,
        // so GetStreamDurationTB has only packets and decoding to go by.
        input.Format->duration = AV_NOPTS_VALUE;
        watch.videoStream = input.StreamIndex;
        return wrapper.GetStreamDurationTB(input.Format, input.StreamIndex, input.Decoder);
    }

    static ScopedFfmpeg* ffmpeg;
    zt::test::LogCapture log;
    std::atomic<bool> abort{false};
    Watch watch;
    int64_t frameTicks = 0;
};

ScopedFfmpeg* AVcodecMeasureTest::ffmpeg = nullptr;

TEST_F(AVcodecMeasureTest, TheLastPacketsTimePlusTheLastFramesDurationFromTheLastKeyFrameOn)
{
    const int64_t duration = Measure();
    ASSERT_GE(watch.times.size(), 2u);
    // The seek lands on the last key frame, several frames before the end:
    // the first packet's time alone would fall short.
    EXPECT_LT(watch.times.size(), 20u);
    // The later of the first packet read after the seek, from any stream, and the last video
    // packet, plus one frame.
    EXPECT_EQ(duration, std::max(watch.firstTime, watch.times.back()) + frameTicks);
    // 20 frames, as ffprobe counts them, within one frame: the first packet
    // after the seek may be the audio's, which ends a little later.
    EXPECT_LE(std::abs(duration - 20 * frameTicks), frameTicks);
    EXPECT_TRUE(log.records(QStringLiteral("AVcodec")).isEmpty());
}

TEST_F(AVcodecMeasureTest, TheAbortFlagStopsTheMeasureWithoutAddingTheFramesDuration)
{
    watch.framesBeforeAbort = 2;
    const int64_t duration = Measure();
    ASSERT_GE(watch.times.size(), 2u);
    // The flag is seen before the packet after the second frame's.
    EXPECT_EQ(duration, std::max(watch.firstTime, watch.times[1]));
    EXPECT_LT(duration, 20 * frameTicks - frameTicks);
}

TEST_F(AVcodecMeasureTest, PacketsWithoutADecodingTimeGiveTheirPresentationTimeAndWithoutEitherNoDuration)
{
    watch.dropDts = true;
    const int64_t fromPts = Measure();
    EXPECT_EQ(fromPts, std::max(watch.firstTime, watch.times.back()) + frameTicks);
    EXPECT_LE(std::abs(fromPts - 20 * frameTicks), frameTicks);

    // A fresh Watch clears the times, the first time and the frame count left by the first
    // measure.
    watch = Watch{};
    watch.dropDts = watch.dropPts = true;
    // With no time on any packet, the measure has nothing to go by and answers AV_NOPTS_VALUE.
    EXPECT_EQ(Measure(), AV_NOPTS_VALUE);
}

} // namespace
