// The FFmpeg wrapper's speed beside FFmpeg's own tools:
//   - frames/s of the decoding loop (read a packet, Decode) over a generated
//     1080p H.264 clip, beside `ffmpeg -threads 1 -i clip -f null -`;
//   - files/s of the opening steps (open, stream information, decoder) and
//     closing over 200 small files, beside one `ffprobe` per file.
// Prints one line per figure and the ratios. Needs ffmpeg and ffprobe.
//
// Usage: bench_avcodec [--seconds N] (length of the 1080p clip, default 10)

#include "decode/AVcodec.h"
#include "decode/AVcodecInput.h"
#include "decode/AVcodecLibraries.h"

#include "BenchTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using platform::gFfmpeg;

namespace {

// The texts passed to every TAVcodecInput::Open call in this file; the three messages cover a
// failed file open, failed stream information and a missing video stream.
constexpr TAVcodecOpenTexts kTexts{"ProcessVideo", "\r\r", "AVcodec: Couldn't open file!",
                                   "AVcodec: Couldn't find stream information!", "AVcodec: No video stream found!",
                                   LOG_WARNING};

// Decodes every frame of the first video stream; the frame count.
int64_t DecodeAll(const QString& path)
{
    // The wrapper is built inside DecodeAll, so each timed run also pays for building it and for
    // tearing down the input when the function returns.
    TAVcodec wrapper;
    wrapper.BeginFile(path, QString());
    TAVcodecInput input(wrapper);
    // A failed open gives -1, which Bench then prints as the frame count and divides by the time.
    if (!input.Open(AVMEDIA_TYPE_VIDEO, kTexts))
        return -1;
    // One packet and one frame are reused for the whole file and freed at the end; the -1 return
    // comes before they are allocated.
    AVPacket* packet = gFfmpeg.av_packet_alloc();
    AVFrame* frame = gFfmpeg.av_frame_alloc();
    int64_t frames = 0;
    // av_read_frame returns a negative value at end of file or on error, and either one ends the
    // loop.
    while (gFfmpeg.av_read_frame(input.Format, packet) >= 0) {
        // Packets of other streams are skipped; a negative Decode result is not counted, but
        // reading goes on.
        if (packet->stream_index == input.StreamIndex && wrapper.Decode(input.Decoder, frame, packet, false) >= 0)
            ++frames;
        // Every packet is unreferenced, decoded or not, so the reused packet does not keep the
        // previous buffers into the next read.
        gFfmpeg.av_packet_unref(packet);
    }
    // The frames the decoder still holds.
    gFfmpeg.avcodec_send_packet(input.Decoder, nullptr);
    // The null packet sent just before puts the decoder into draining, so this loop collects the
    // frames it held back and stops at its negative end-of-stream result.
    while (gFfmpeg.avcodec_receive_frame(input.Decoder, frame) >= 0)
        ++frames;
    gFfmpeg.av_frame_free(&frame);
    gFfmpeg.av_packet_free(&packet);
    return frames;
}

// Returns the exit code: 1 if the libraries cannot be loaded or a test file cannot be made, 0 once
// both figures are printed.
int Bench(int clipSeconds)
{
    // This must succeed before any gFfmpeg or wrapper call below.
    if (InstallAndLoadLib() != 0) {
        std::fprintf(stderr, "the FFmpeg libraries did not load\n");
        return 1;
    }
    // The clip and the small files live here, and the directory is removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const QString clip = dir.path() + QStringLiteral("/clip1080.mp4");
    std::fprintf(stderr, "making a %d s 1080p H.264 clip...\n", clipSeconds);
    // testsrc2 at 30 frames/s, so the default 10 s gives 300 frames; -g 60 puts a keyframe every
    // 60 frames.
    if (!Run(QStringLiteral("ffmpeg"),
             {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
              QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(clipSeconds),
              QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
              QStringLiteral("-g"), QStringLiteral("60"), clip})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }

    // frames keeps the count from whichever timed run came last.
    int64_t frames = 0;
    // Best's result is used as a time: for example, 300 frames over 0.5 gives 600 frames/s, and
    // tool / ours above 1 means the wrapper was faster.
    const double ours = Best(3, [&] { frames = DecodeAll(clip); });
    const double tool = Best(3, [&] {
        // The ffmpeg time also covers starting the process. Run's result is ignored here.
        Run(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-threads"), QStringLiteral("1"),
                                       QStringLiteral("-i"), clip, QStringLiteral("-f"), QStringLiteral("null"),
                                       QStringLiteral("-")});
    });
    std::printf("decode 1080p H.264: %lld frames; wrapper %.1f frames/s; ffmpeg -threads 1 %.1f frames/s; ratio %.2f\n",
                static_cast<long long>(frames), double(frames) / ours, double(frames) / tool, tool / ours);

    // 200 small files: ten kinds, twenty copies each.
    const QString small = dir.path() + QStringLiteral("/small");
    QDir().mkpath(small);
    const QStringList kinds = {QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("avi"), QStringLiteral("mov"),
                               QStringLiteral("webm"), QStringLiteral("ts"), QStringLiteral("flv"), QStringLiteral("m4v"),
                               QStringLiteral("mpg"), QStringLiteral("ogv")};
    QStringList files;
    for (const QString& kind : kinds) {
        const QString first = small + QStringLiteral("/0.") + kind;
        // For each kind, one second of 160x120 testsrc at 25 frames/s, with the container chosen
        // from the extension.
        if (!Run(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), first})) {
            std::fprintf(stderr, "ffmpeg could not make a .%s file\n", qUtf8Printable(kind));
            return 1;
        }
        files << first;
        // Copies 1 to 19 plus the original make twenty per kind. Each name is appended whether or
        // not its copy succeeded, so files always ends with 200 entries.
        for (int i = 1; i < 20; ++i) {
            const QString copy = small + QStringLiteral("/%1.").arg(i) + kind;
            QFile::copy(first, copy);
            files << copy;
        }
    }
    int opened = 0;
    // A single wrapper serves all 200 files through BeginFile, and each file gets a fresh
    // TAVcodecInput that goes out of scope at the end of its iteration.
    const double open = Best(3, [&] {
        opened = 0;
        TAVcodec wrapper;
        for (const QString& file : files) {
            wrapper.BeginFile(file, QString());
            TAVcodecInput input(wrapper);
            opened += input.Open(AVMEDIA_TYPE_VIDEO, kTexts) ? 1 : 0;
        }
    });
    // ffprobe gets one timed pass against the wrapper's three, with 200 process launches in that
    // pass.
    const double probe = Best(1, [&] {
        for (const QString& file : files)
            Run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), file});
    });
    const double n = double(files.size());
    // ratio is probe / open; for example, 4 s against 0.5 s prints 8.00.
    std::printf("open+stream info+close, %lld files (%d opened): wrapper %.1f files/s; ffprobe %.1f files/s; ratio %.2f\n",
                static_cast<long long>(files.size()), opened, n / open, n / probe, probe / open);
    FreeRessources();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Only "--seconds N" is read. The loop stops before the last argument, so argv[i + 1] always
    // exists. atoi gives 0 for text that is not a number, and max raises that to 1, so "--seconds
    // x" means 1 s. A later occurrence overrides an earlier one.
    int seconds = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
    return Bench(seconds);
}
