// Frame conversion: the sizes the scale limits give, the pixels beside
// ffmpeg's own point-sampled conversion, what each mode and flag hands to
// the consumers, the bits-per-pixel table and the display rotation.

#include "AVcodecFramesTestSupport.h"
#include "decode/AVcodecDict.h"
#include "decode/AVcodecFrames.h"
#include "decode/BitmapEx.h"
#include "model/ScanItemThumbnails.h"

#include <QImageReader>

#include <cfloat>
#include <cstring>

using namespace avcodectest;
using platform::gFfmpeg;

namespace {

// Reuses FramesFixture as it is; the tests below rely on its wrapper, hasher, sampler, UseItem,
// MakeFrame and log capture.
class AVcodecFramesTest : public FramesFixture {};

// Each row divides the sides by the two divisors, then raises the result toward the minimums, but
// never past the source size: 800x600 stays 800x600 against 1008x1008.
TEST(AVcodecScaleLimitsTest, MinimumsRaiseTheDividedSizeButNeverEnlargeASmallFrame)
{
    // Limits are read in order as width divisor, height divisor, width minimum, height minimum and
    // a last field that is 0 or 1 here.
    struct Case {
        int32_t width, height;
        sScaleLimits limits;
        int32_t expectedWidth, expectedHeight;
    };
    // In the portrait row with last field 1, 2160x3840 becomes 1920 wide and 3840*1920/2160 = 3413
    // high, so the aspect is kept. The stripe row is 1920/12 = 160 by 1080/12 = 90.
    const Case cases[] = {
        {4000, 3000, {FLT_MAX, FLT_MAX, 1008, 1008, 0}, 1008, 1008},
        {800, 600, {FLT_MAX, FLT_MAX, 1008, 1008, 0}, 800, 600},
        {3840, 2160, {FLT_MAX, FLT_MAX, 1920, 1080, 1}, 1920, 1080},
        {2160, 3840, {FLT_MAX, FLT_MAX, 1920, 1080, 1}, 1920, 3413},
        // The stripe's height: divided alike, no minimum.
        {1920, 1080, {12.0F, 12.0F, 0, 0, 1}, 160, 90},
        // A divisor that gives no finite size keeps the side.
        {640, 480, {0.0F, 2.0F, 0, 0, 0}, 640, 240},
    };
    // Failures print the source size so a failing row can be found in the table.
    for (const Case& c : cases) {
        int32_t w = 0;
        int32_t h = 0;
        ScaledFrameSize(c.width, c.height, &c.limits, w, h);
        EXPECT_EQ(w, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expectedHeight) << c.width << "x" << c.height;
    }
    // With no limits at all, the frame keeps its size unchanged.
    int32_t w = 0;
    int32_t h = 0;
    ScaledFrameSize(321, 123, nullptr, w, h);
    EXPECT_EQ(w, 321);
    EXPECT_EQ(h, 123);
}

// MJPEG reports 24 bits whatever the format, even -1. Any other codec gives 0 for an unknown,
// unlisted or hardware format.
TEST(AVcodecPixelFormatsTest, BitsPerPixelByFormatAndMjpegAlways24)
{
    struct Case {
        int32_t codec, format, bits;
    };
    // YUV410P is 9 bits: 8 of luma plus two chroma planes at one sixteenth each, 2*8/16 = 1 byte
    // spread as 1 bit. The raw numbers 222 and 223 are expected to give 0.
    const Case cases[] = {
        {AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, 24}, {AV_CODEC_ID_MJPEG, -1, 24},
        {AV_CODEC_ID_H264, -1, 0},                    {AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, 12},
        {AV_CODEC_ID_H264, AV_PIX_FMT_YUV410P, 9},    {AV_CODEC_ID_PNG, AV_PIX_FMT_MONOBLACK, 1},
        {AV_CODEC_ID_PNG, AV_PIX_FMT_PAL8, 8},        {AV_CODEC_ID_PNG, AV_PIX_FMT_RGBA, 32},
        {AV_CODEC_ID_PNG, AV_PIX_FMT_RGB48BE, 48},    {AV_CODEC_ID_H264, AV_PIX_FMT_NV21, 0},
        {AV_CODEC_ID_H264, AV_PIX_FMT_YUV440P, 0},    {AV_CODEC_ID_H264, AV_PIX_FMT_VAAPI, 0},
        {AV_CODEC_ID_TIFF, AV_PIX_FMT_GBRPF32LE, 96}, {AV_CODEC_ID_TIFF, AV_PIX_FMT_GBRAPF32BE, 128},
        {AV_CODEC_ID_TIFF, AV_PIX_FMT_GRAYF32LE, 0},  {AV_CODEC_ID_H264, 222, 0},
        {AV_CODEC_ID_H264, 223, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBitsPerPixel(c.codec, c.format), c.bits) << c.codec << " " << c.format;
}

// An Orientation code is used ahead of the rotate tag. "8" with rotate "180" still gives 90.
TEST_F(AVcodecFramesTest, RotationFromOrientationCodesRotateDegreesAndElseTheDisplayMatrix)
{
    struct Case {
        const char* orientation;
        const char* rotate;
        int32_t expected;
    };
    // Rotate degrees are normalised into 0..359: -90 gives 270, and 450 gives 90. A leading space
    // is accepted.
    const Case cases[] = {
        {"6", nullptr, 270}, {"8", "180", 90}, {"3", nullptr, 180}, {"1", "90", 0},
        {nullptr, "90", 90}, {nullptr, "-90", 270}, {nullptr, "450", 90}, {nullptr, " 180", 180},
        // No quarter turn, or no number: the stream decides, and there is none.
        {nullptr, "45", 0}, {nullptr, "ninety", 0},
    };
    for (const Case& c : cases) {
        // A fresh dictionary is built and freed for each row, so no key leaks into the next case.
        AVDictionary* metadata = nullptr;
        if (c.orientation != nullptr)
            gFfmpeg.av_dict_set(&metadata, "Orientation", c.orientation, 0);
        if (c.rotate != nullptr)
            gFfmpeg.av_dict_set(&metadata, "rotate", c.rotate, 0);
        // A null stream means no display matrix can answer once the tags fail.
        EXPECT_EQ(GetStreamRotation(nullptr, metadata), c.expected)
            << (c.orientation ? c.orientation : "-") << " " << (c.rotate ? c.rotate : "-");
        gFfmpeg.av_dict_free(&metadata);
    }

    // An orientation wins over the stream's own matrix (rotated.mp4 says 90).
    auto decoded = DecodeFirstFrame(MediaFixture(QStringLiteral("rotated.mp4")));
    ASSERT_TRUE(decoded);
    AVDictionary* metadata = nullptr;
    gFfmpeg.av_dict_set(&metadata, "Orientation", "6", 0);
    // The stream is passed here, but the orientation tag still decides.
    EXPECT_EQ(GetStreamRotation(decoded->Input->Stream, metadata), 270);
    gFfmpeg.av_dict_free(&metadata);
}

// The angle is compared with ffprobe's reading of the clip's display matrix for each of the four
// quarter turns.
TEST_F(AVcodecFramesTest, RotationOfClipsAsTheirDisplayMatrixSaysForFfprobe)
{
    for (const int angle : {0, 90, 180, 270}) {
        // A tiny two-frame mpeg4 clip is generated with the rotate tag set on its video stream.
        const QString clip = MakeClip(QStringLiteral("turned%1.mp4").arg(angle),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=64x48:rate=5"), QStringLiteral("-frames:v"),
                                       QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                       QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(angle)});
        const ToolRun probe = RunTool(QStringLiteral("ffprobe"),
                                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                       QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                       QStringLiteral("stream_side_data=rotation"), QStringLiteral("-of"),
                                       QStringLiteral("default=nw=1"), clip});
        ASSERT_EQ(probe.exitCode, 0);
        // ffprobe prints the matrix's counter-clockwise angle; none for 0.
        const int counterClockwise = ProbeValue(probe.out, QStringLiteral("rotation")).toInt();
        // The clockwise angle in 0..359: a reading of -90 gives (90 % 360 + 360) % 360 = 90, and a
        // reading of 90 gives (-90 + 360) % 360 = 270.
        const int expected = ((-counterClockwise) % 360 + 360) % 360;
        auto decoded = DecodeFirstFrame(clip);
        ASSERT_TRUE(decoded);
        // Passing the stream's metadata or none must give the same angle, so the display matrix
        // alone decides for these clips.
        EXPECT_EQ(GetStreamRotation(decoded->Input->Stream, decoded->Input->Stream->metadata), expected) << angle;
        EXPECT_EQ(GetStreamRotation(decoded->Input->Stream, nullptr), expected) << angle;
    }
}

// Our conversion of a decoded frame against
//   ffmpeg -vf scale=W:H:flags=neighbor,format=F -f rawvideo
// row by row; both run one point-sampling scaler from the decoder's format.
TEST_F(AVcodecFramesTest, ConvertedFramesMatchFfmpegsPointSampledConversionPixelForPixel)
{
    struct Source {
        const char* name;
        const char* pixelFormat;
    };
    // ffv1 is lossless, so the decoded frame holds exactly the pixels ffmpeg later reads back from
    // the same file.
    const Source sources[] = {{"yuv420.mkv", "yuv420p"}, {"yuv444.mkv", "yuv444p"}};
    struct Target {
        float div;
        int32_t format;
        const char* ffmpegFormat;
        int32_t bytesPerPixel;
    };
    // The targets cover an even halving, a non-integer divisor, a divisor below one, and grey
    // output at one byte per pixel.
    const Target targets[] = {{2.0F, AV_PIX_FMT_BGR24, "bgr24", 3},
                              {1.5F, AV_PIX_FMT_BGR24, "bgr24", 3},
                              {0.8F, AV_PIX_FMT_BGR24, "bgr24", 3},
                              {3.0F, AV_PIX_FMT_GRAY8, "gray", 1}};
    for (const Source& source : sources) {
        const QString clip = MakeClip(QString::fromLatin1(source.name),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc2=size=320x240:rate=5"), QStringLiteral("-frames:v"),
                                       QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                                       QString::fromLatin1(source.pixelFormat), QStringLiteral("-c:v"),
                                       QStringLiteral("ffv1")});
        auto decoded = DecodeFirstFrame(clip);
        ASSERT_TRUE(decoded) << source.name;
        for (const Target& target : targets) {
            // No minimums and a last field of 0, so the size comes from the divisors alone.
            const sScaleLimits limits{target.div, target.div, 0, 0, 0};
            int32_t w = 0;
            int32_t h = 0;
            // The expected size is taken from ScaledFrameSize, and the same size is handed to
            // ffmpeg's scale filter.
            ScaledFrameSize(320, 240, &limits, w, h);
            TBitmapEx bitmap;
            // AVFrame2BMP returns false on success and true on failure, as the later failure tests
            // show.
            ASSERT_FALSE(AVFrame2BMP(*wrapper, decoded->Input->Decoder, decoded->Frame, 0, target.format, 0, &limits,
                                     nullptr, &bitmap));
            ASSERT_EQ(bitmap.Width(), w);
            ASSERT_EQ(bitmap.Height(), h);

            const ToolRun reference = RunTool(
                QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), clip, QStringLiteral("-frames:v"),
                 QStringLiteral("1"), QStringLiteral("-vf"),
                 QStringLiteral("scale=%1:%2:flags=neighbor,format=%3").arg(w).arg(h).arg(target.ffmpegFormat),
                 QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
            ASSERT_EQ(reference.exitCode, 0);
            // Raw video on stdout is packed rows with no padding. Only that many bytes of each
            // bitmap scan line are compared, so any padding is ignored.
            const size_t row = size_t(w) * size_t(target.bytesPerPixel);
            ASSERT_EQ(size_t(reference.out.size()), row * size_t(h));
            // Mismatching rows are counted instead of stopping at the first, so the message shows
            // how widespread a difference is.
            int differentRows = 0;
            for (int y = 0; y < h; ++y)
                if (std::memcmp(bitmap.ScanLine(y), reference.out.constData() + row * size_t(y), row) != 0)
                    ++differentRows;
            EXPECT_EQ(differentRows, 0) << source.name << " " << w << "x" << h << " " << target.ffmpegFormat;
        }
    }
}

TEST_F(AVcodecFramesTest, DarkCheckDecidesTheThumbnailAndOnlyADarkCheckWritesTheState)
{
    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    const auto frame = MakeFrame(640, 360, true);

    // Thumbnail with dark check on a dark frame: one check, no thumbnail.
    hasher->Dark = true;
    TFrameCheck check;
    // A frame found dark yields one call with the check but no hash, and DarkState 1.
    EXPECT_FALSE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                             kFrameThumbnail | kFrameDarkCheck, nullptr, &check, nullptr));
    ASSERT_EQ(hasher->Calls.size(), 1U);
    EXPECT_TRUE(hasher->Calls[0].CheckDark);
    EXPECT_FALSE(hasher->Calls[0].Hash);
    EXPECT_EQ(check.DarkState, 1);
    EXPECT_FALSE(ThumbnailExists(video));

    // Thumbnail alone: the hasher is asked for no check, the state stays
    // unknown and no thumbnail is made.
    hasher->Calls.clear();
    // A fresh check is used so the -1 expected below is its starting state, not a leftover.
    check = TFrameCheck();
    // Without the dark-check flag the hasher is still called once, but the thumbnail is not made.
    EXPECT_FALSE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameVideo, AV_PIX_FMT_BGR24, kFrameThumbnail,
                             nullptr, &check, nullptr));
    ASSERT_EQ(hasher->Calls.size(), 1U);
    EXPECT_FALSE(hasher->Calls[0].CheckDark);
    EXPECT_EQ(check.DarkState, -1);
    EXPECT_FALSE(ThumbnailExists(video));

    // A usable frame with fingerprint, thumbnail and check: hashed and
    // checked at once, then the thumbnail, fitted into the screen.
    hasher->Dark = false;
    hasher->Calls.clear();
    check = TFrameCheck();
    // The wrapper's rotation is handed to the hasher as is.
    wrapper->Rotation = 90;
    // One call carries both the dark check and the hash, and Status 1 comes from the fake's hash
    // branch.
    EXPECT_FALSE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                             kFrameFingerprint | kFrameThumbnail | kFrameDarkCheck, nullptr, &check, nullptr));
    ASSERT_EQ(hasher->Calls.size(), 1U);
    EXPECT_TRUE(hasher->Calls[0].CheckDark && hasher->Calls[0].Hash);
    EXPECT_EQ(hasher->Calls[0].Rotation, 90);
    EXPECT_EQ(check.Status, 1);
    ASSERT_TRUE(ThumbnailExists(video));
    // 640x360 into 320x200 is 320x180, then turned.
    EXPECT_EQ(QImageReader(GetThumbnailPath(video)).size(), QSize(180, 320));
}

// Only stripe and dark check are asked for, so the frame is checked but never hashed and no
// thumbnail appears.
TEST_F(AVcodecFramesTest, StripeFrameIsNamedAfterTheFramesDecodingTimestamp)
{
    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    // The stripe directory is created first; the frame file is expected inside it.
    ASSERT_TRUE(QDir().mkpath(GetStripePath(video)));
    // The timestamp has a bit set above the low 32. The file is named S0000001A, so only the low
    // 32 bits appear, as eight uppercase hex digits.
    const auto frame = MakeFrame(192, 108, false, 0x10000001AULL);
    TFrameCheck check;
    EXPECT_FALSE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                             kFrameStripe | kFrameDarkCheck, nullptr, &check, nullptr));
    EXPECT_EQ(check.DarkState, 0);
    EXPECT_EQ(FilesIn(GetStripePath(video)), QStringList{QStringLiteral("S0000001A.jpg")});
    EXPECT_FALSE(ThumbnailExists(video));

    // A dark frame goes into no stripe.
    hasher->Dark = true;
    // A dark frame with its own timestamp would make a second file, so a count of 1 shows it was
    // skipped.
    const auto dark = MakeFrame(192, 108, true, 0x2B);
    check = TFrameCheck();
    EXPECT_FALSE(AVFrame2BMP(*wrapper, dark->Decoder, dark->Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                             kFrameStripe | kFrameDarkCheck, nullptr, &check, nullptr));
    EXPECT_EQ(FilesIn(GetStripePath(video)).size(), 1);
}

TEST_F(AVcodecFramesTest, StillImageGoesToTheSamplerBottomRowFirstWithItsGeometry)
{
    const auto frame = MakeFrame(120, 80);
    // The decoder claims PNG with YUV420P. The record then gets 12 bits from the decoder's format
    // while the sampled bitmap is 24-bit.
    frame->Decoder->codec_id = AV_CODEC_ID_PNG;
    frame->Decoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // 270 turns the record's size to 80x120 and is the single angle the sampler is asked for.
    wrapper->Rotation = 270;
    TBitmapEx converted;
    EXPECT_FALSE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameStillImage, AV_PIX_FMT_BGR24,
                             kFrameFingerprint, nullptr, nullptr, &converted));
    ASSERT_EQ(sampler.Binds, 1);
    EXPECT_EQ(sampler.Width, 120);
    EXPECT_EQ(sampler.Height, 80);
    EXPECT_EQ(sampler.BitsPerPixel, 24);
    EXPECT_EQ(sampler.Stride, RowBytes(120, pf24bit));
    EXPECT_EQ(sampler.Reserved, 0);
    EXPECT_EQ(sampler.CodecId, AV_CODEC_ID_PNG);
    // The first row in memory is the picture's bottom row.
    EXPECT_EQ(std::memcmp(sampler.FirstRow.data(), converted.ScanLine(79), 120 * 3), 0);
    // This guards the previous check: were the top and bottom rows equal, it would prove nothing.
    EXPECT_NE(std::memcmp(sampler.FirstRow.data(), converted.ScanLine(0), 120 * 3), 0);
    // The record: the decoder's size turned, its depth, rotation and codec.
    EXPECT_EQ(sampler.Info.Width, 80);
    EXPECT_EQ(sampler.Info.Height, 120);
    EXPECT_EQ(sampler.Info.BitsPerPixel, 12);
    EXPECT_EQ(sampler.Info.Rotation, 270);
    EXPECT_EQ(sampler.Info.CodecId, AV_CODEC_ID_PNG);
    EXPECT_EQ(sampler.Samplings, std::vector<int32_t>{270});

    // A picture the sampler refuses is a failure, and is not sampled.
    sampler.Refuse = true;
    // No bitmap is asked for here; the refusal alone must make the call fail.
    EXPECT_TRUE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameStillImage, AV_PIX_FMT_BGR24,
                            kFrameFingerprint, nullptr, nullptr, nullptr));
    EXPECT_EQ(sampler.Samplings.size(), 1U);
    EXPECT_TRUE(logText().contains(QStringLiteral("AVcodec failed!")));
}

// Stands in for avcodec_send_frame and rejects every frame.
int FailingSendFrame(AVCodecContext*, const AVFrame*)
{
    return AVERROR(EINVAL);
}

// Stands in for avcodec_receive_packet; EAGAIN means no packet is ready.
int NothingYet(AVCodecContext*, AVPacket*)
{
    return AVERROR(EAGAIN);
}

// Answered as a success without a picture, the sampler would hash the
// picture it was given before; the hasher too.
TEST_F(AVcodecFramesTest, AFrameThatCannotBeEncodedFailsAndReachesNoConsumer)
{
    TScanItem& video = UseItem(QStringLiteral("clip.mp4"));
    const auto frame = MakeFrame(64, 48);
    // Pass 0 makes sending the frame fail. Pass 1 sends normally but the encoder never yields a
    // packet.
    for (int way = 0; way < 2; ++way) {
        ScopedEntry send(gFfmpeg.avcodec_send_frame, way == 0 ? &FailingSendFrame : gFfmpeg.avcodec_send_frame);
        ScopedEntry receive(gFfmpeg.avcodec_receive_packet, way == 1 ? &NothingYet : gFfmpeg.avcodec_receive_packet);
        TFrameCheck check;
        TBitmapEx bitmap;
        // Each failure is tried both as a still image with a bitmap and as a video frame with a
        // dark check.
        EXPECT_TRUE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameStillImage, AV_PIX_FMT_BGR24,
                                kFrameFingerprint | kFrameThumbnail, nullptr, nullptr, &bitmap))
            << way;
        EXPECT_TRUE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameVideo, AV_PIX_FMT_BGR24,
                                kFrameFingerprint | kFrameThumbnail | kFrameDarkCheck, nullptr, &check, nullptr))
            << way;
        // A failed conversion leaves the caller's bitmap empty.
        EXPECT_TRUE(bitmap.Empty());
    }
    // No consumer may see a frame that failed, whichever way it failed.
    EXPECT_EQ(sampler.Binds, 0);
    EXPECT_TRUE(hasher->Calls.empty());
    EXPECT_FALSE(ThumbnailExists(video));
}

TEST_F(AVcodecFramesTest, AScalerThatCannotBeMadeFails)
{
    const auto frame = MakeFrame(64, 48);
    // Dividing 64x48 by FLT_MAX with no minimum to raise it leaves no size a scaler can be built
    // for.
    const sScaleLimits nothing{FLT_MAX, FLT_MAX, 0, 0, 0};
    TBitmapEx bitmap;
    EXPECT_TRUE(AVFrame2BMP(*wrapper, frame->Decoder, frame->Frame, kFrameStillImage, AV_PIX_FMT_BGR24, 0, &nothing,
                            nullptr, &bitmap));
    EXPECT_TRUE(logText().contains(QStringLiteral("AVcodec: Failed!")));
}

} // namespace
