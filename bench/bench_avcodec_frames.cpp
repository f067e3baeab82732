// Frame conversion beside FFmpeg's own tools, over the frames of a generated
// 1080p H.264 clip decoded beforehand (decoding is left out of every figure):
//   - conversions/s of 1080p frames to BGR24 bitmaps (scaling, the BMP file
//     and its load), and the share of that time the BMP round trip takes
//     (everything but the swscale conversion alone);
//   - thumbnails/s written as JPEG files of quality 80 for a 1366x768
//     screen (conversion into the screen's box, then the cache's JPEG save);
//   - beside them `ffmpeg -threads 1` doing the same point-sampled scaling to
//     raw BGR24 and to JPEG files, its decoding time taken off.
// Prints one line per figure and the ratios. Needs ffmpeg.
//
// Usage: bench_avcodec_frames [--frames N] (frames of the clip, default 60)

#include "decode/AVcodec.h"
#include "decode/AVcodecFrames.h"
#include "decode/AVcodecInput.h"
#include "decode/AVcodecLibraries.h"
#include "decode/BitmapEx.h"
#include "decode/BitmapExFiles.h"

#include "BenchTools.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using platform::gFfmpeg;

namespace {

constexpr TAVcodecOpenTexts kTexts{"ProcessVideo", "\r\r", "AVcodec: Couldn't open file!",
                                   "AVcodec: Couldn't find stream information!", "AVcodec: No video stream found!",
                                   LOG_WARNING};
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// ffmpeg with the arguments, never waiting for input, overwriting its output.
bool RunFfmpeg(const QStringList& arguments)
{
    return Run(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y")} + arguments);
}

// The swscale part of a conversion alone: context, image, scaling, release.
void ScaleOnly(const AVCodecContext* decoder, const AVFrame* frame, int width, int height)
{
    SwsContext* scaler = gFfmpeg.sws_getContext(frame->width, frame->height, decoder->pix_fmt, width, height,
                                                AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    uint8_t* data[4] = {};
    int linesize[4] = {};
    gFfmpeg.av_image_alloc(data, linesize, width, height, AV_PIX_FMT_BGR24, 32);
    gFfmpeg.sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, data, linesize);
    gFfmpeg.av_freep(static_cast<void*>(&data[0]));
    gFfmpeg.sws_freeContext(scaler);
}

int Bench(int frameCount)
{
    if (InstallAndLoadLib() != 0) {
        std::fprintf(stderr, "the FFmpeg libraries did not load\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString clip = dir.path() + QStringLiteral("/clip1080.mp4");
    if (!RunFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
              QStringLiteral("testsrc2=size=1920x1080:rate=30"), QStringLiteral("-frames:v"),
              QString::number(frameCount), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
              QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), clip})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }

    TAVcodec wrapper;
    wrapper.BeginFile(clip, QString());
    TAVcodecInput input(wrapper);
    if (!input.Open(AVMEDIA_TYPE_VIDEO, kTexts))
        return 1;
    std::vector<AVFrame*> frames;
    AVPacket* packet = gFfmpeg.av_packet_alloc();
    AVFrame* frame = gFfmpeg.av_frame_alloc();
    // Each decoded frame moves into a fresh one, as av_frame_move_ref does.
    const auto keep = [&] {
        AVFrame* copy = gFfmpeg.av_frame_alloc();
        std::swap(*copy, *frame);
        copy->extended_data = copy->data;
        frame->extended_data = frame->data;
        frames.push_back(copy);
    };
    while (gFfmpeg.av_read_frame(input.Format, packet) >= 0) {
        if (packet->stream_index == input.StreamIndex && wrapper.Decode(input.Decoder, frame, packet, false) == 0)
            keep();
        gFfmpeg.av_packet_unref(packet);
    }
    gFfmpeg.avcodec_send_packet(input.Decoder, nullptr);
    while (gFfmpeg.avcodec_receive_frame(input.Decoder, frame) >= 0)
        keep();
    gFfmpeg.av_frame_free(&frame);
    gFfmpeg.av_packet_free(&packet);
    const double n = double(frames.size());

    // Conversions to full-size BGR24 bitmaps.
    TBitmapEx bitmap;
    const double convert = Best(3, [&] {
        for (const AVFrame* f : frames)
            AVFrame2BMP(wrapper, input.Decoder, f, 0, AV_PIX_FMT_BGR24, 0, nullptr, nullptr, &bitmap);
    });
    const double encodeOnly = Best(3, [&] {
        for (const AVFrame* f : frames)
            AVFrame2BMP(wrapper, input.Decoder, f, 0, AV_PIX_FMT_BGR24, 0, nullptr, nullptr, nullptr);
    });
    const double scaleOnly = Best(3, [&] {
        for (const AVFrame* f : frames)
            ScaleOnly(input.Decoder, f, f->width, f->height);
    });

    // Thumbnails: the video pass's box (the screen rounded down to 16), and
    // the cache's JPEG of the bitmap, which the screen's box then holds.
    const sScaleLimits box{FLT_MAX, FLT_MAX, kScreenWidth / 16 * 16, kScreenHeight / 16 * 16, 1};
    const QString thumbnail = dir.path() + QStringLiteral("/Thumbnail.jpg");
    const double thumbnails = Best(3, [&] {
        for (const AVFrame* f : frames) {
            AVFrame2BMP(wrapper, input.Decoder, f, 0, AV_PIX_FMT_BGR24, 0, &box, nullptr, &bitmap);
            SaveToJpegFile(bitmap, thumbnail, 80);
        }
    });
    int32_t thumbWidth = 0;
    int32_t thumbHeight = 0;
    ScaledFrameSize(1920, 1080, &box, thumbWidth, thumbHeight);

    const QStringList in{QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"), clip};
    const double decodeOnly = Best(
        3, [&] { RunFfmpeg(in + QStringList{QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}); });
    const double toolConvert = Best(3, [&] {
        RunFfmpeg(in + QStringList{QStringLiteral("-vf"), QStringLiteral("scale=1920:1080:flags=neighbor,format=bgr24"),
                             QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("/dev/null")});
    }) - decodeOnly;
    // MJPEG's -q:v 4 comes near libjpeg's quality 80 in size.
    const double toolThumbnails = Best(3, [&] {
        RunFfmpeg(in + QStringList{QStringLiteral("-vf"),
                             QStringLiteral("scale=%1:%2:flags=neighbor,format=yuvj420p").arg(thumbWidth).arg(thumbHeight),
                             QStringLiteral("-q:v"), QStringLiteral("4"), QStringLiteral("-f"), QStringLiteral("image2"),
                             QStringLiteral("-update"), QStringLiteral("1"), dir.path() + QStringLiteral("/tool.jpg")});
    }) - decodeOnly;

    std::printf("frames: %d of 1920x1080 yuv420p; ffmpeg decoding alone %.3f s (taken off its figures)\n",
                int(frames.size()), decodeOnly);
    std::printf("convert to BGR24 bitmap: %.1f conversions/s; ffmpeg scale+rawvideo %.1f/s; ratio %.2f\n", n / convert,
                n / toolConvert, toolConvert / convert);
    std::printf("  swscale alone %.1f/s; BMP round trip %.0f%% of a conversion (encoding %.0f%%, loading %.0f%%)\n",
                n / scaleOnly, 100.0 * (convert - scaleOnly) / convert, 100.0 * (encodeOnly - scaleOnly) / convert,
                100.0 * (convert - encodeOnly) / convert);
    std::printf("thumbnails %dx%d as JPEG q80: %.1f thumbnails/s; ffmpeg scale+mjpeg %.1f/s; ratio %.2f\n", thumbWidth,
                thumbHeight, n / thumbnails, n / toolThumbnails, toolThumbnails / thumbnails);
    for (AVFrame*& f : frames)
        gFfmpeg.av_frame_free(&f);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int frames = 60;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0)
            frames = std::max(1, std::atoi(argv[i + 1]));
    const int result = Bench(frames);
    FreeRessources();
    return result;
}
