// The video frame pass beside ffmpeg, over generated 1080p H.264 clips of
// 60 s (one window, decoded through) and 600 s (two windows, sampled by
// seeking):
//   - fingerprint mode: videos/s, frames hashed/s and seeks per video, the
//     frame hasher a stand-in that reads every 64th byte of each picture
//     (the real one lives above the decoder);
//   - beside it ffmpeg on one thread decoding the same windows and
//     converting one frame per step to full-size BGR24
//     (video_pass_reference.sh, given the planned positions);
//   - thumbnail mode: the time per video.
// Prints one line per figure and the ratios. Needs ffmpeg.
//
// Usage: bench_video_pass [--fps N] (frames/s of the clips, default 25)

#include "decode/AVcodec.h"
#include "decode/AVcodecLibraries.h"
#include "decode/AVcodecVideo.h"
#include "foundation/Stringsbank.h"

#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "BenchTools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using platform::gFfmpeg;

namespace {

// Touches every 64th byte: enough to make the picture's memory count.
class SamplingHash : public TVideoHash {
public:
    int64_t Hashed = 0;
    void SetItem(TScanItem*, uint32_t) override {}
    void ComputeFrameHash(const uint8_t* bmp, size_t size, int32_t, TFrameCheck* check, bool bCheckDark,
                          bool bHash) override
    {
        uint32_t hash = 2166136261U;
        uint64_t sum = 0;
        for (size_t i = 54; i < size; i += 64) {
            hash = (hash ^ bmp[i]) * 16777619U;
            sum += bmp[i];
        }
        if (bCheckDark)
            check->DarkState = sum * 64 / (size + 1) < 24 ? 1 : 0;
        if (bHash) {
            check->Hash = hash;
            check->Status = 1;
            ++Hashed;
        }
    }
};

int (*realSeek)(AVFormatContext*, int, int64_t, int64_t, int64_t, int) = nullptr;
int64_t seeks = 0;
int CountingSeek(AVFormatContext* format, int stream, int64_t minTs, int64_t ts, int64_t maxTs, int flags)
{
    ++seeks;
    return realSeek(format, stream, minTs, ts, maxTs, flags);
}

bool MakeClip(const QString& path, int seconds, int fps)
{
    return Run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(fps).arg(seconds),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                QStringLiteral("-g"), QString::number(2 * fps), QStringLiteral("-threads"), QStringLiteral("3"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
}

int BenchClip(const QString& clip, int seconds, TAVcodec& wrapper, SamplingHash& hash, BenchDevice& device)
{
    sVideoInfo info;
    {
        auto item = MakeBenchItem(device, clip);
        if (wrapper.ProcessVideo(*item->scanItem, info, true, false, 0) != 0) {
            std::fprintf(stderr, "the clip did not open\n");
            return 1;
        }
    }
    constexpr int kRuns = 3;
    int64_t hashed = 0;
    int64_t seekCount = 0;
    const double fingerprint = Best(kRuns, [&] {
        auto item = MakeBenchItem(device, clip);
        hash.Hashed = 0;
        seeks = 0;
        wrapper.ProcessVideo(*item->scanItem, info, false, false, 0);
        hashed = hash.Hashed;
        seekCount = seeks;
    });
    const double thumbnail = Best(kRuns, [&] {
        auto item = MakeBenchItem(device, clip);
        wrapper.ProcessVideo(*item->scanItem, info, false, true, 0);
    });

    sVideoSegments plan;
    ComputeVideoSegments(plan, int32_t(info.DurationMs));
    QStringList arguments{clip};
    for (const sVideoWindow& window : plan.Windows)
        if (window.LengthMs != 0)
            arguments << QString::number(window.BeginMs) << QString::number(window.LengthMs)
                      << QString::number(window.StepMs);
    const QString script = QStringLiteral(ZENTROVO_BENCH_DIR "/video_pass_reference.sh");
    const double reference = Best(kRuns, [&] { Run(script, arguments); });

    std::printf("%d s 1080p H.264 (%s, %d window%s):\n", seconds, plan.bLongVideo ? "seeking" : "decoded through",
                plan.Windows[1].LengthMs != 0 ? 2 : 1, plan.Windows[1].LengthMs != 0 ? "s" : "");
    std::printf("  fingerprint: %.3f s/video = %.2f videos/s; %lld frames hashed = %.1f frames/s; %lld seeks/video\n",
                fingerprint, 1.0 / fingerprint, qlonglong(hashed), double(hashed) / fingerprint,
                qlonglong(seekCount));
    std::printf("  ffmpeg -threads 1 on the same windows to BGR24: %.3f s; ratio ffmpeg/ours %.2f\n", reference,
                reference / fingerprint);
    std::printf("  thumbnail mode: %.3f s/video\n", thumbnail);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int fps = 25;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--fps") == 0)
            fps = std::max(1, std::atoi(argv[i + 1]));
    BenchProgramHome programHome;
    TStringsBank bank(true);
    gStringsBank = &bank;
    if (InstallAndLoadLib() != 0) {
        std::fprintf(stderr, "the FFmpeg libraries did not load\n");
        return 1;
    }
    int result = 0;
    {
        QTemporaryDir dir;
        TAVcodec wrapper;
        auto hash = std::make_unique<SamplingHash>();
        SamplingHash& hashRef = *hash;
        wrapper.VideoHash = std::move(hash);
        wrapper.ScreenWidth = 1366;
        wrapper.ScreenHeight = 768;
        realSeek = gFfmpeg.avformat_seek_file;
        gFfmpeg.avformat_seek_file = &CountingSeek;
        BenchDevice device(skVideo);
        for (const int seconds : {60, 600}) {
            const QString clip = dir.path() + QStringLiteral("/clip%1.mp4").arg(seconds);
            if (!MakeClip(clip, seconds, fps)) {
                std::fprintf(stderr, "ffmpeg could not make the clip\n");
                result = 1;
                break;
            }
            result = BenchClip(clip, seconds, wrapper, hashRef, device);
            if (result != 0)
                break;
        }
        gFfmpeg.avformat_seek_file = realSeek;
    }
    gStringsBank = nullptr;
    FreeRessources();
    return result;
}
