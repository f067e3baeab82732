// Video processing: the information of the fixtures as ffprobe reads them,
// the frames sampled for the fingerprint, the thumbnail and the stripe, and
// damaged files.

#include "AVcodecFramesTestSupport.h"
#include "decode/AVcodecVideo.h"
#include "filekinds/IdCardsCodecCards.h"
#include "model/ScanItemThumbnails.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QRegularExpression>

#include <cstring>

using namespace avcodectest;
using platform::gFfmpeg;

namespace {

// A frame hasher whose hash follows the picture and which calls a picture
// dark when its mean brightness is low; it records what it was asked and
// can raise an abort flag after some hashed frames.
class ContentVideoHash : public RecordingVideoHash {
public:
    std::atomic<bool>* AbortAfter = nullptr;
    int AbortAfterFrames = 0;
    int Hashed = 0;

    void ComputeFrameHash(const uint8_t* bmp, size_t size, int32_t rotation, TFrameCheck* check, bool bCheckDark,
                          bool bHash) override
    {
        Calls.push_back({rotation, bCheckDark, bHash, size});
        uint32_t offset = 0;
        std::memcpy(&offset, bmp + 10, sizeof(offset));
        uint64_t sum = 0;
        uint32_t hash = 2166136261U;
        for (size_t i = offset; i < size; ++i) {
            sum += bmp[i];
            hash = (hash ^ bmp[i]) * 16777619U;
        }
        if (bCheckDark)
            check->DarkState = size > offset && sum / (size - offset) < 24 ? 1 : 0;
        if (bHash) {
            check->Hash = hash;
            check->Status = 1;
            if (++Hashed == AbortAfterFrames && AbortAfter != nullptr)
                AbortAfter->store(true);
        }
    }
};

const TVideoFrameMap& Frames(const TScanItem& item, int window)
{
    return item.VideoSubHash()->FrameMaps[size_t(window)];
}

class VideoTest : public FramesFixture {
protected:
    void SetUp() override
    {
        FramesFixture::SetUp();
        device.Kind = skVideo;
        UseContentHasher(wrapper.get());
    }

    void UseContentHasher(TAVcodec* avcodec)
    {
        auto hash = std::make_unique<ContentVideoHash>();
        content = hash.get();
        avcodec->VideoHash = std::move(hash);
    }

    // A scan item of the file, with its video frame maps.
    TScanItem& VideoItem(const QString& path)
    {
        const QFileInfo file(path);
        items.push_back(Make(file.absolutePath(), file.fileName(), uint64_t(file.size())));
        TScanItem& item = *items.back();
        item.CreateSubHash();
        EXPECT_NE(item.VideoSubHash(), nullptr);
        return item;
    }

    // The 600 s clips are too large to commit: made as the fixture script
    // makes the shorter ones.
    QString LongClip(bool mpeg4)
    {
        const QString name = mpeg4 ? QStringLiteral("video-600-mpeg4.mp4") : QStringLiteral("video-600.mp4");
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc2=size=64x48:rate=2:duration=600"), QStringLiteral("-g"),
                              QStringLiteral("2")};
        if (mpeg4)
            arguments << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-q:v")
                      << QStringLiteral("31");
        else
            arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-crf")
                      << QStringLiteral("45");
        return MakeClip(name, arguments);
    }

    // Stripe frames by their time in the stream's time base.
    std::vector<int64_t> StripeTimes(const TScanItem& item)
    {
        std::vector<int64_t> times;
        for (const QString& name : FilesIn(GetStripePath(item)))
            times.push_back(name.mid(1, 8).toLongLong(nullptr, 16));
        std::sort(times.begin(), times.end());
        return times;
    }

    ContentVideoHash* content = nullptr;
};

// ffprobe's view of a file's first video stream and first audio stream.
struct Probe {
    QString frameRate;
    int width = 0;
    int height = 0;
    QString bitRate;
    QString codec;
    double duration = 0;
    int channels = -1;
    QString rotation;
};

Probe ProbeFile(const QString& path)
{
    Probe probe;
    const ToolRun video = RunTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("v:0"), QStringLiteral("-show_streams"), QStringLiteral("-show_format"),
                                   path});
    probe.frameRate = ProbeValue(video.out, QStringLiteral("avg_frame_rate"));
    if (probe.frameRate == QStringLiteral("0/0"))
        probe.frameRate = ProbeValue(video.out, QStringLiteral("r_frame_rate"));
    probe.width = ProbeValue(video.out, QStringLiteral("width")).toInt();
    probe.height = ProbeValue(video.out, QStringLiteral("height")).toInt();
    probe.bitRate = ProbeValue(video.out, QStringLiteral("bit_rate"));
    probe.codec = ProbeValue(video.out, QStringLiteral("codec_name"));
    QString duration = ProbeValue(video.out, QStringLiteral("duration"));
    probe.duration = duration.toDouble();
    probe.rotation = ProbeValue(video.out, QStringLiteral("rotation"));
    const ToolRun audio = RunTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                   QStringLiteral("a:0"), QStringLiteral("-show_streams"), path});
    const QString channels = ProbeValue(audio.out, QStringLiteral("channels"));
    if (!channels.isEmpty())
        probe.channels = channels.toInt();
    return probe;
}

int FrameRate1000(const QString& rate)
{
    const QStringList parts = rate.split(u'/');
    return int(std::lround(parts[0].toDouble() * 1000.0 / parts[1].toDouble()));
}

} // namespace

TEST_F(VideoTest, InformationAgreesWithFfprobe)
{
    const QStringList names{
        QStringLiteral("video-60.mp4"),        QStringLiteral("video-130.mp4"),
        QStringLiteral("video-60-mpeg4.mp4"),  QStringLiteral("video-130-mpeg4.mp4"),
        QStringLiteral("video-keyframes10s.mp4"), QStringLiteral("video-black.mp4"),
        QStringLiteral("video-nodts.mkv"),     QStringLiteral("video-nodts.avi"),
        QStringLiteral("clip.mp4"),            QStringLiteral("clip.avi"),
        QStringLiteral("rotated.mp4"),
    };
    QStringList paths;
    for (const QString& name : names)
        paths << MediaFixture(name);
    paths << LongClip(false) << LongClip(true);
    const std::map<QString, int> codecIds{{QStringLiteral("h264"), AV_CODEC_ID_H264},
                                          {QStringLiteral("mpeg4"), AV_CODEC_ID_MPEG4}};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const Probe probe = ProbeFile(path);
        TScanItem& item = VideoItem(path);
        sVideoInfo info;
        info.AudioChannels = -7;
        ASSERT_EQ(wrapper->ProcessVideo(item, info, true, false, 0), 0);
        EXPECT_EQ(info.FrameRate1000, FrameRate1000(probe.frameRate));
        const bool turned = probe.rotation == QStringLiteral("-90") || probe.rotation == QStringLiteral("90");
        EXPECT_EQ(info.Width, turned ? probe.height : probe.width);
        EXPECT_EQ(info.Height, turned ? probe.width : probe.height);
        EXPECT_EQ(info.BitRate, probe.bitRate.toInt()); // "N/A" reads as 0, as FFmpeg leaves it
        EXPECT_EQ(info.CodecId, codecIds.at(probe.codec));
        if (probe.duration > 0) {
            const double frameMs = 1000.0 * 1000.0 / info.FrameRate1000;
            EXPECT_NEAR(double(info.DurationMs), probe.duration * 1000.0, frameMs);
        } else {
            EXPECT_GT(info.DurationMs, 0); // measured by decoding the end
        }
        EXPECT_EQ(info.AudioChannels, probe.channels == -1 ? -7 : probe.channels);
        EXPECT_EQ(info.Rotation, probe.rotation == QStringLiteral("-90") ? 90 : 0);
    }
}

TEST_F(VideoTest, AudioOnlyFileHasNoVideoStream)
{
    zt::test::LogCapture log;
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("tone.mp3")));
    sVideoInfo info;
    info.AudioChannels = -7;
    EXPECT_EQ(wrapper->ProcessVideo(item, info, true, false, 0), 3);
    EXPECT_EQ(info.AudioChannels, -7);
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")),
              QStringList{QStringLiteral("ProcessVideo: AVcodec: No video stream found!")});
}

namespace {

int (*realFindStreamInfo)(AVFormatContext*, AVDictionary**) = nullptr;
// What the double takes away from every stream after the real call.
bool dropAverageRate = false;
bool dropStartTime = false;

// Leaves the streams without what some containers do not tell.
int FindStreamInfoWithout(AVFormatContext* format, AVDictionary** options)
{
    const int result = realFindStreamInfo(format, options);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (dropAverageRate)
            format->streams[i]->avg_frame_rate = AVRational{0, 0};
        if (dropStartTime)
            format->streams[i]->start_time = AV_NOPTS_VALUE;
    }
    return result;
}

} // namespace

TEST_F(VideoTest, StreamsThatLeaveValuesUnsetProcessNormally)
{
    realFindStreamInfo = gFfmpeg.avformat_find_stream_info;
    ScopedEntry entry(gFfmpeg.avformat_find_stream_info, &FindStreamInfoWithout);

    dropAverageRate = true;
    dropStartTime = false;
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, true, false, 0), 0);
    EXPECT_EQ(info.FrameRate1000, 2000) << "the real frame rate";
    EXPECT_NEAR(double(info.DurationMs), 60000.0, 500.0);

    // An unset start time counts as 0: the same frames as with the real one.
    dropAverageRate = false;
    dropStartTime = true;
    TScanItem& unset = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    ASSERT_EQ(wrapper->ProcessVideo(unset, info, false, false, 0), 0);
    dropStartTime = false;
    TScanItem& normal = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    ASSERT_EQ(wrapper->ProcessVideo(normal, info, false, false, 0), 0);
    ASSERT_FALSE(Frames(normal, 0).empty());
    EXPECT_EQ(Frames(unset, 0).size(), Frames(normal, 0).size());
    EXPECT_EQ(Frames(unset, 0).begin()->first, Frames(normal, 0).begin()->first);
}

// A video of one frame gives no distance between frames: no key-frame
// judgement, no further pass.
TEST_F(VideoTest, SingleFrameVideoSkipsTheKeyFrameTest)
{
    const QString path = MakeClip(QStringLiteral("one-frame.mp4"),
                                  {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc2=size=64x48:rate=1:duration=1"), QStringLiteral("-c:v"),
                                   QStringLiteral("mpeg4")}); // no decoder delay: the one packet gives the frame
    TScanItem& item = VideoItem(path);
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
    ASSERT_EQ(Frames(item, 0).size(), 1U);
    EXPECT_EQ(Frames(item, 0).begin()->second.Second, 0);
    EXPECT_EQ(content->Hashed, 1);
}

// A 1080-line frame and 100-line stripe: the divisor 10.8 must not leave
// the stripe frame a line short.
TEST_F(VideoTest, StripeFramesHaveTheSetHeight)
{
    Settings.VideoStripeHeight = 100;
    const QString path = MakeClip(QStringLiteral("tall.mp4"),
                                  {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc2=size=1920x1080:rate=1:duration=2"), QStringLiteral("-c:v"),
                                   QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    TScanItem& item = VideoItem(path);
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
    const QStringList stripe = FilesIn(GetStripePath(item));
    ASSERT_FALSE(stripe.isEmpty());
    const ToolRun probe = RunTool(QStringLiteral("ffprobe"),
                                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                   GetStripePath(item) + u'/' + stripe.first()});
    EXPECT_EQ(ProbeValue(probe.out, QStringLiteral("height")), QStringLiteral("100"));
    EXPECT_EQ(ProbeValue(probe.out, QStringLiteral("width")), QStringLiteral("177"));
}

namespace {

AVCodecContext* (*realAllocContext)(const AVCodec*) = nullptr;
int decoderContexts = 0;

AVCodecContext* CountingAllocContext(const AVCodec* codec)
{
    ++decoderContexts;
    return realAllocContext(codec);
}

} // namespace

TEST_F(VideoTest, ExcludedCodecIsRefusedBeforeADecoderIsMade)
{
    writeInt(QStringLiteral("IdCards\\Codec\\27"), QStringLiteral("Excluded"), 1);
    const TCodecIdCards codecCards([](int32_t) { return QString(); });
    gCodecIdCards.store(&codecCards);
    realAllocContext = gFfmpeg.avcodec_alloc_context3;
    ScopedEntry entry(gFfmpeg.avcodec_alloc_context3, &CountingAllocContext);
    decoderContexts = 0;
    zt::test::LogCapture log;
    sVideoInfo info;
    TScanItem& h264 = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    EXPECT_EQ(wrapper->ProcessVideo(h264, info, true, false, 0), 3);
    EXPECT_EQ(decoderContexts, 0);
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")),
              QStringList{QStringLiteral("ProcessVideo: AVcodec: Codec rejected!")});
    EXPECT_TRUE(log.text().contains(QStringLiteral("CodecId:27 (H264)")));

    TScanItem& mpeg4 = VideoItem(MediaFixture(QStringLiteral("video-60-mpeg4.mp4")));
    EXPECT_EQ(wrapper->ProcessVideo(mpeg4, info, true, false, 0), 0);
    gCodecIdCards.store(nullptr);
}

namespace {

int (*realReceiveFrame)(AVCodecContext*, AVFrame*) = nullptr;
int tryAgainLeft = 0;

// The first answers ask for more input; their frames are dropped.
int ReceiveAfterTryingAgain(AVCodecContext* context, AVFrame* frame)
{
    const int result = realReceiveFrame(context, frame);
    if (tryAgainLeft > 0) {
        --tryAgainLeft;
        if (result >= 0)
            platform::gFfmpeg.av_frame_unref(frame);
        return AVERROR(EAGAIN);
    }
    return result;
}

} // namespace

TEST_F(VideoTest, HundredTryAgainPacketsInARowAreToleratedNotMore)
{
    realReceiveFrame = gFfmpeg.avcodec_receive_frame;
    ScopedEntry entry(gFfmpeg.avcodec_receive_frame, &ReceiveAfterTryingAgain);
    for (const auto& [answers, result] : {std::pair{100, 0}, std::pair{101, 3}}) {
        SCOPED_TRACE(answers);
        zt::test::LogCapture log;
        tryAgainLeft = answers;
        TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-60-mpeg4.mp4")));
        sVideoInfo info;
        EXPECT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), result);
        EXPECT_EQ(log.count(QStringLiteral("AVcodec failed! infinite EAGAIN loop!")), result == 0 ? 0 : 1);
    }
}

// One window decoded through: each planned position (every 950 ms from 0)
// gives the first frame at or after it, 500 ms apart at 2 frames/s.
TEST_F(VideoTest, ShortVideoIsSampledAtThePlannedPositionsAndRepeatably)
{
    for (const QString& name : {QStringLiteral("video-60.mp4"), QStringLiteral("video-60-mpeg4.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        TScanItem& item = VideoItem(MediaFixture(name));
        sVideoInfo info;
        ASSERT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
        const TVideoFrameMap& frames = Frames(item, 0);
        ASSERT_EQ(frames.size(), 63U); // 0, 950, ... 58900: the last frame is at 59500
        int32_t planned = 0;
        for (const auto& [ms, entry] : frames) {
            // The step is rounded to the time base once, so positions may
            // drift past a frame that lies exactly on the plan: one frame.
            EXPECT_GE(ms, planned);
            EXPECT_LE(ms, planned + 500);
            EXPECT_EQ(entry.Second, 0);
            planned += 950;
        }
        EXPECT_TRUE(Frames(item, 1).empty());

        TScanItem& again = VideoItem(MediaFixture(name));
        ASSERT_EQ(wrapper->ProcessVideo(again, info, false, false, 0), 0);
        ASSERT_EQ(Frames(again, 0).size(), frames.size());
        EXPECT_TRUE(std::equal(frames.begin(), frames.end(), Frames(again, 0).begin(),
                               [](const auto& a, const auto& b) {
                                   return a.first == b.first && a.second.Hash == b.second.Hash &&
                                          a.second.First == b.second.First;
                               }));

        // The first usable frame makes the thumbnail; the stripe takes
        // frames anywhere in the single window, at most VideoStripeNum.
        EXPECT_TRUE(QFile::exists(GetThumbnailPath(item)));
        const std::vector<int64_t> stripe = StripeTimes(item);
        EXPECT_GE(stripe.size(), 1U);
        EXPECT_LE(stripe.size(), size_t(Settings.VideoStripeNum.load()));
    }
}

// Two windows, sampled by seeking: each frame lies one step after the one
// before, within a frame; the stripe keeps 10 s between its frames and
// takes at most half of them from the first window.
TEST_F(VideoTest, LongVideoIsSampledInTwoWindowsBySeeking)
{
    const QString path = LongClip(false);
    TScanItem& item = VideoItem(path);
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
    const int32_t begins[2] = {305000, 475000};
    for (int window = 0; window < 2; ++window) {
        SCOPED_TRACE(window);
        const TVideoFrameMap& frames = Frames(item, window);
        ASSERT_GE(frames.size(), 90U);
        EXPECT_GE(frames.begin()->first, begins[window]);
        EXPECT_LT(frames.begin()->first, begins[window] + 500);
        EXPECT_LE(frames.rbegin()->first, begins[window] + 95000 + 500);
        for (auto it = frames.begin(), next = std::next(it); next != frames.end(); ++it, ++next) {
            EXPECT_GE(next->first - it->first, 950);
            EXPECT_LT(next->first - it->first, 950 + 500);
        }
    }
    EXPECT_TRUE(QFile::exists(GetThumbnailPath(item)));
    const std::vector<int64_t> stripe = StripeTimes(item);
    const int32_t stripeNum = Settings.VideoStripeNum.load();
    ASSERT_GE(stripe.size(), 2U);
    EXPECT_LE(stripe.size(), size_t(stripeNum));
    // The clip's time base is 1/16384 s for 2 frames/s in MP4: read it back.
    const AVRational timeBase = wrapper->TimeBase;
    const int64_t tenSeconds = 10 * int64_t(timeBase.den) / timeBase.num;
    for (size_t i = 1; i < stripe.size(); ++i)
        EXPECT_GE(stripe[i] - stripe[i - 1], tenSeconds);
    const int64_t secondWindow = 475 * int64_t(timeBase.den) / timeBase.num;
    EXPECT_LE(std::count_if(stripe.begin(), stripe.end(), [&](int64_t t) { return t < secondWindow; }),
              stripeNum / 2);
}

TEST_F(VideoTest, ThumbnailModeDecodesUntilTheFirstFrameThatIsNotDark)
{
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    const QString stripeFolder = GetStripePath(item);
    ASSERT_TRUE(QDir().mkpath(stripeFolder));
    QFile kept(stripeFolder + QStringLiteral("/S00000001.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, false, true, 0), 0);
    EXPECT_TRUE(QFile::exists(GetThumbnailPath(item)));
    EXPECT_TRUE(Frames(item, 0).empty()) << "no frame hash in thumbnail mode";
    EXPECT_EQ(FilesIn(stripeFolder), QStringList{QStringLiteral("S00000001.jpg")});
    ASSERT_EQ(content->Calls.size(), 1U) << "the first frame is usable: one dark check";
    EXPECT_FALSE(content->Calls[0].Hash);

    // Three dark seconds first: the thumbnail is the first frame after them.
    const QString darkStart = MakeClip(
        QStringLiteral("dark-start.mp4"),
        {QStringLiteral("-filter_complex"),
         QStringLiteral("color=black:s=64x48:r=2:d=3[b];testsrc2=s=64x48:r=2:d=5[t];[b][t]concat=n=2:v=1:a=0"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    TScanItem& late = VideoItem(darkStart);
    content->Calls.clear();
    ASSERT_EQ(wrapper->ProcessVideo(late, info, false, true, 0), 0);
    EXPECT_TRUE(QFile::exists(GetThumbnailPath(late)));
    EXPECT_EQ(content->Calls.size(), 4U) << "the sampled frames at 0, 1 and 2 s are dark, the one at 3 s is not";

    // A black video never gives a thumbnail: the pass runs to the window's end.
    TScanItem& black = VideoItem(MediaFixture(QStringLiteral("video-black.mp4")));
    content->Calls.clear();
    ASSERT_EQ(wrapper->ProcessVideo(black, info, false, true, 0), 0);
    EXPECT_FALSE(QFile::exists(GetThumbnailPath(black)));
    EXPECT_GT(content->Calls.size(), 10U);
}

TEST_F(VideoTest, BlackVideoIsHashedWithoutThumbnailOrStripe)
{
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-black.mp4")));
    // A stripe of an earlier run goes: the new one starts empty.
    ASSERT_TRUE(QDir().mkpath(GetStripePath(item)));
    QFile stale(GetStripePath(item) + QStringLiteral("/S00000001.jpg"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
    // The same picture every time: recorded once every 1500 ms at least.
    const TVideoFrameMap& frames = Frames(item, 0);
    ASSERT_GE(frames.size(), 2U);
    for (auto it = frames.begin(), next = std::next(it); next != frames.end(); ++it, ++next)
        EXPECT_GE(next->first - it->first, 1500);
    EXPECT_FALSE(QFile::exists(GetThumbnailPath(item)));
    EXPECT_TRUE(QFileInfo(GetStripePath(item)).isDir());
    EXPECT_TRUE(FilesIn(GetStripePath(item)).isEmpty());
}

// Seeking a video with key frames 10 s apart gives key frames only: the
// frames between them are fetched by further passes, marked as such.
TEST_F(VideoTest, SparseKeyFramesAreCompletedByFurtherPasses)
{
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-keyframes10s.mp4")));
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, false, false, 0), 0);
    const TVideoFrameMap& frames = Frames(item, 0);
    const auto filled = std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.second.Second == 1; });
    const auto keyFrames = std::count_if(frames.begin(), frames.end(),
                                         [](const auto& f) { return f.second.First == 1 && f.second.Second == 0; });
    EXPECT_GE(keyFrames, 8);
    EXPECT_GT(filled, 0);

    // Gap filling off: the key frames stay alone.
    Settings.SPRS = -1;
    TScanItem& alone = VideoItem(MediaFixture(QStringLiteral("video-keyframes10s.mp4")));
    ASSERT_EQ(wrapper->ProcessVideo(alone, info, false, false, 0), 0);
    EXPECT_TRUE(std::none_of(Frames(alone, 0).begin(), Frames(alone, 0).end(),
                             [](const auto& f) { return f.second.Second == 1; }));
}

// Gaps are filled from their earlier frame on, one frame a second, except
// where that frame lies in the central band of the recorded span.
TEST_F(VideoTest, GapCompletionLeavesTheCentralBandAlone)
{
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    sVideoInfo info;
    ASSERT_EQ(wrapper->ProcessVideo(item, info, true, false, 0), 0);
    TAVcodecInput input(*wrapper);
    static constexpr TAVcodecOpenTexts texts{"ProcessVideo", "\r\r", "open", "info", "stream", LOG_ERROR};
    ASSERT_TRUE(input.Open(AVMEDIA_TYPE_VIDEO, texts));
    ASSERT_TRUE(QDir().mkpath(GetStripePath(item))); // gap passes add to the stripe
    // H.264 at 64x48 without a typical gap: MinStep 3500, Percent 40,
    // Threshold 8000; the band is [20000, 30000] of the span 0..50000.
    TVideoFrameMap& frames = item.VideoSubHash()->FrameMaps[0];
    for (const int32_t ms : {0, 5000, 21000, 40000, 50000})
        frames[ms] = {1, 1, 0};
    sVideoSegments plan;
    ComputeVideoSegments(plan, 60000);
    ASSERT_EQ(wrapper->CompleteGaps(input.Format, input.StreamIndex, input.Decoder, plan, 0, 0), 0);

    std::vector<int32_t> filled;
    for (const auto& [ms, entry] : frames)
        if (entry.Second == 1)
            filled.push_back(ms);
    // 5000..21000: span 21000 - 3500 - 5000 = 12500 ms, 13 frames from 5000
    // (already there), then 6000, 7000 ...; 40000..50000: 7 frames.
    std::vector<int32_t> expected;
    for (int32_t ms = 6000; ms <= 17000; ms += 1000)
        expected.push_back(ms);
    for (int32_t ms = 41000; ms <= 46000; ms += 1000)
        expected.push_back(ms);
    EXPECT_EQ(filled, expected);
}

TEST_F(VideoTest, StopAnswersAtOnce)
{
    std::atomic<bool> abort{false};
    TAVcodec stoppable(&abort, nullptr);
    UseContentHasher(&stoppable);
    content->AbortAfter = &abort;
    content->AbortAfterFrames = 3;
    TScanItem& item = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    sVideoInfo info;
    EXPECT_EQ(stoppable.ProcessVideo(item, info, false, false, 0), 1);
    EXPECT_EQ(content->Hashed, 3);

    TScanItem& info1 = VideoItem(MediaFixture(QStringLiteral("video-60.mp4")));
    EXPECT_EQ(stoppable.ProcessVideo(info1, info, true, false, 0), 1) << "a set flag turns any result into 1";
}

TEST_F(VideoTest, DamagedVideosFailWithOneLogLineOrSucceed)
{
    const QString garbage = home.path() + QStringLiteral("/garbage.mkv");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(20000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        file.write(bytes);
    }
    // Matroska keeps its index at the start: cut short, it still opens.
    const QString cutMkv = home.path() + QStringLiteral("/cut.mkv");
    {
        QFile source(MediaFixture(QStringLiteral("video-nodts.mkv")));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile file(cutMkv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source.read(source.size() / 2));
    }
    struct Case {
        QString path;
        int32_t result;
    };
    const Case cases[] = {
        {MediaFixture(QStringLiteral("truncated.mp4")), 3},
        {MediaFixture(QStringLiteral("empty.mp4")), 3},
        {MediaFixture(QStringLiteral("text.mp4")), 3},
        {garbage, 3},
        {cutMkv, 0},
        {MediaFixture(QStringLiteral("video-nodts.mkv")), 0},
        {MediaFixture(QStringLiteral("video-nodts.avi")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const bool infoOnly : {true, false}) {
            zt::test::LogCapture log;
            TScanItem& item = VideoItem(c.path);
            sVideoInfo info;
            EXPECT_EQ(wrapper->ProcessVideo(item, info, infoOnly, false, 0), c.result);
            // FFmpeg's own messages come through the same log; ours are counted.
            const QStringList own = log.records(QStringLiteral("AVcodec")).filter(QRegularExpression(QStringLiteral("^(?!FFmpeg:)")));
            EXPECT_EQ(own.size(), c.result == 0 ? 0 : 1) << own.join(u'\n').toStdString();
            if (c.result == 0 && !infoOnly) {
                EXPECT_FALSE(Frames(item, 0).empty());
            }
        }
    }
}
