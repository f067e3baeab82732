#pragma once

// A scan item in a temporary home with the FFmpeg libraries loaded, a
// wrapper bound to it with recording consumers, and frames to convert:
// made up in memory, or decoded from clips that ffmpeg generates.

#include "AVcodecConsumerFakes.h"
#include "AVcodecTestSupport.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecInput.h"
#include "model/ScanItemTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace avcodectest {

// A decoder context and one frame of its format, freed together.
struct TestFrame {
    AVCodecContext* Decoder = nullptr;
    AVFrame* Frame = nullptr;

    TestFrame() = default;
    TestFrame(const TestFrame&) = delete;
    TestFrame& operator=(const TestFrame&) = delete;
    ~TestFrame()
    {
        platform::gFfmpeg.av_frame_free(&Frame);
        platform::gFfmpeg.avcodec_free_context(&Decoder);
    }
};

// A `width` x `height` YUV 4:2:0 frame of a smooth pattern (all black with
// `black`), as an H.264 decoder would hand it over.
inline std::unique_ptr<TestFrame> MakeFrame(int width, int height, bool black = false, int64_t dts = 0)
{
    using platform::gFfmpeg;
    auto made = std::make_unique<TestFrame>();
    made->Decoder = gFfmpeg.avcodec_alloc_context3(nullptr);
    made->Decoder->codec_id = AV_CODEC_ID_H264;
    made->Decoder->pix_fmt = AV_PIX_FMT_YUV420P;
    made->Decoder->width = width;
    made->Decoder->height = height;
    made->Frame = gFfmpeg.av_frame_alloc();
    made->Frame->width = width;
    made->Frame->height = height;
    made->Frame->format = AV_PIX_FMT_YUV420P;
    made->Frame->pkt_dts = dts;
    EXPECT_EQ(gFfmpeg.av_frame_get_buffer(made->Frame, 0), 0);
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : (width + 1) / 2;
        const int h = plane == 0 ? height : (height + 1) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int value = plane == 0 ? 16 + (x * 3 + y * 5) % 220 : 64 + (x + y) % 128;
                made->Frame->data[plane][y * made->Frame->linesize[plane] + x] =
                    uint8_t(black ? (plane == 0 ? 16 : 128) : value);
            }
    }
    return made;
}

// A decoded frame of a file and the decoder it came from.
struct DecodedFrame {
    std::unique_ptr<TAVcodecInput> Input;
    AVFrame* Frame = nullptr;

    ~DecodedFrame() { platform::gFfmpeg.av_frame_free(&Frame); }
};

class FramesFixture : public scanitemtest::ScanItemFixture {
protected:
    static void SetUpTestSuite() { ffmpeg = new ScopedFfmpeg; }
    static void TearDownTestSuite()
    {
        delete ffmpeg;
        ffmpeg = nullptr;
    }

    void SetUp() override
    {
        ScanItemFixture::SetUp();
        ASSERT_TRUE(ffmpeg->Loaded());
        wrapper = std::make_unique<TAVcodec>(nullptr, &sampler);
        auto hashRecorder = std::make_unique<RecordingVideoHash>();
        hasher = hashRecorder.get();
        wrapper->VideoHash = std::move(hashRecorder);
        wrapper->ScreenWidth = 320;
        wrapper->ScreenHeight = 200;
    }

    void TearDown() override
    {
        wrapper.reset();
        items.clear();
        ScanItemFixture::TearDown();
    }

    // The wrapper's current item becomes a new item of that name (its card by
    // the extension), with no file on disk: only its key and card matter.
    TScanItem& UseItem(const QString& name)
    {
        items.push_back(Make(QStringLiteral("/media"), name));
        TScanItem& item = *items.back();
        wrapper->CurrentItem = &item;
        wrapper->LogText = item.GetLogText(2);
        return item;
    }

    // Files below a folder, sorted by name.
    static QStringList FilesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // Makes a clip with ffmpeg from its lavfi source and further arguments.
    QString MakeClip(const QString& name, const QStringList& arguments)
    {
        const QString path = home.path() + u'/' + name;
        QStringList all{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
        all << arguments << path;
        EXPECT_EQ(RunTool(QStringLiteral("ffmpeg"), all).exitCode, 0) << name.toStdString();
        return path;
    }

    // The first frame of the clip's video stream.
    std::unique_ptr<DecodedFrame> DecodeFirstFrame(const QString& path)
    {
        using platform::gFfmpeg;
        auto decoded = std::make_unique<DecodedFrame>();
        wrapper->BeginFile(path, path);
        decoded->Input = std::make_unique<TAVcodecInput>(*wrapper);
        static constexpr TAVcodecOpenTexts texts{"ProcessVideo", "\r\r", "open", "info", "stream", LOG_ERROR};
        if (!decoded->Input->Open(AVMEDIA_TYPE_VIDEO, texts))
            return nullptr;
        decoded->Frame = gFfmpeg.av_frame_alloc();
        AVPacket* packet = gFfmpeg.av_packet_alloc();
        bool got = false;
        while (!got && gFfmpeg.av_read_frame(decoded->Input->Format, packet) >= 0) {
            if (packet->stream_index == decoded->Input->StreamIndex)
                got = wrapper->Decode(decoded->Input->Decoder, decoded->Frame, packet, true) == 0;
            gFfmpeg.av_packet_unref(packet);
        }
        gFfmpeg.av_packet_free(&packet);
        return got ? std::move(decoded) : nullptr;
    }

    static ScopedFfmpeg* ffmpeg;
    RecordingImage2Grid sampler;
    RecordingVideoHash* hasher = nullptr;
    std::unique_ptr<TAVcodec> wrapper;
    // Every item made, alive until the test ends.
    std::vector<std::unique_ptr<TScanItem>> items;
};

inline ScopedFfmpeg* FramesFixture::ffmpeg = nullptr;

} // namespace avcodectest
