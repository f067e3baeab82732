// The video frame hash and the fingerprint pass it serves:
//   - the time to hash one decoded frame (24-bit BMP image, border search,
//     uniform check, 16 x 16 cell sums, DCT, bits) at 480 x 270, 720p, 1080p
//     and 2160p, as Google Benchmark timings;
//   - video seconds fingerprinted per second of wall time on generated 1080p
//     H.264 clips, the wrapper with its real hasher as a similar-videos worker
//     builds it, on one thread and on several (one clip per thread at a
//     time), beside ffmpeg decoding the same files to null (-threads 1 one
//     file after another, and as many single-threaded ffmpeg processes side
//     by side).
// Needs ffmpeg.
//
// Usage: bench_video_hash [--clips N] [--seconds S] [--threads T]
//                         [Google Benchmark flags]
//   N clips (default 4) of S seconds (default 30) at 25 frames/s; T threads
//   for the "all threads" figures (default: the processor count).

#include "decode/AVcodec.h"
#include "decode/AVcodecLibraries.h"
#include "decode/AVcodecVideo.h"
#include "engine/ScanParams.h"
#include "foundation/Stringsbank.h"
#include "similarity/ScanFileVideoWork.h"
#include "similarity/Videohash.h"

#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "BenchTools.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A 24-bit bottom-up BMP file image of a picture with structure everywhere
// and no dark border, as the decoder hands frames to the hasher.
std::vector<uint8_t> MakeFrame(int32_t width, int32_t height)
{
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageSize = stride * uint32_t(height);
    std::vector<uint8_t> bmp(54 + imageSize, 0);
    const auto put = [&bmp](size_t at, uint32_t value, size_t bytes) { std::memcpy(&bmp[at], &value, bytes); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, uint32_t(bmp.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, imageSize, 4);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bmp.data() + 54 + size_t(height - 1 - y) * stride;
        const double v = double(y) / height;
        for (int32_t x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double wave = 0.5 + 0.5 * std::sin(9.0 * u + 4.0 * v * v);
            row[3 * x] = uint8_t(40 + 200 * u);
            row[3 * x + 1] = uint8_t(40 + 200 * wave);
            row[3 * x + 2] = uint8_t(40 + 200 * v);
        }
    }
    return bmp;
}

void FrameHash(benchmark::State& state)
{
    const std::vector<uint8_t> frame = MakeFrame(int32_t(state.range(0)), int32_t(state.range(1)));
    TVideoHasher hasher;
    TFrameCheck check;
    for (auto _ : state) {
        check = TFrameCheck();
        hasher.ComputeFrameHash(frame.data(), frame.size(), 0, &check, true, true);
        benchmark::DoNotOptimize(check.Hash);
    }
    if (check.Status != 1)
        state.SkipWithError("the frame gave no usable hash");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrameHash)
    ->Args({480, 270})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

bool MakeClip(const QString& path, int seconds, int variant)
{
    // Each clip its own picture, so that no two files are alike.
    const QString source = variant % 2 == 0 ? QStringLiteral("testsrc2") : QStringLiteral("smptehdbars");
    return Run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("%1=size=1920x1080:rate=25:duration=%2").arg(source).arg(seconds),
                QStringLiteral("-vf"), QStringLiteral("hue=h=%1*t").arg(10 + 20 * variant), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-threads"), QStringLiteral("3"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
}

// One worker's fingerprint pass over a clip; the frames its fingerprint
// keeps, -1 failed.
int64_t Fingerprint(TScanFileVideoWork& work, BenchDevice& device, const QString& path)
{
    const auto item = MakeBenchItem(device, path);
    sVideoInfo info;
    if (work.Avcodec->ProcessVideo(*item->scanItem, info, false, false, int32_t(work.Params->VideoAnalysisMode)) != 0)
        return -1;
    const TVideoSubHash& fingerprint = *item->scanItem->VideoSubHash();
    return int64_t(fingerprint.FrameMaps[0].size() + fingerprint.FrameMaps[1].size());
}

// `threads` workers take the clips in turn; the wall time in seconds, or a
// negative value when a pass failed.
double FingerprintAll(const QStringList& clips, int threads, const ScanParams& params, BenchDevice& device,
                      int64_t& frames)
{
    std::atomic<int> next{0};
    std::atomic<int64_t> hashed{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> terminated{false};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            TScanFileVideoWork work(params, &terminated, nullptr);
            if (!work.CreateAVcodec()) {
                failed = true;
                return;
            }
            work.Avcodec->ScreenWidth = 1366;
            work.Avcodec->ScreenHeight = 768;
            for (int i = next++; i < clips.size(); i = next++) {
                const int64_t n = Fingerprint(work, device, clips[i]);
                if (n < 0)
                    failed = true;
                else
                    hashed += n;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    frames = hashed;
    return failed ? -1.0 : Seconds(timer);
}

// ffmpeg decoding every clip to null with one decoding thread, `processes`
// of them side by side.
double FfmpegAll(const QStringList& clips, int processes)
{
    std::atomic<int> next{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> runners;
    for (int t = 0; t < processes; ++t)
        runners.emplace_back([&] {
            for (int i = next++; i < clips.size(); i = next++)
                Run(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-nostdin"), QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-i"),
                     clips[i], QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        });
    for (std::thread& runner : runners)
        runner.join();
    return Seconds(timer);
}

int ClipThroughput(int clipCount, int seconds, int threads)
{
    QTemporaryDir dir;
    QStringList clips;
    for (int i = 0; i < clipCount; ++i) {
        clips << dir.path() + QStringLiteral("/clip%1.mp4").arg(i);
        if (!MakeClip(clips.back(), seconds, i)) {
            std::fprintf(stderr, "ffmpeg could not make the clip\n");
            return 1;
        }
    }
    ScanParams params;
    BenchDevice device(skVideo);
    const double videoSeconds = double(clipCount) * seconds;
    std::printf("\n%d clips of %d s, 1080p H.264 at 25 frames/s (%.0f s of video):\n", clipCount, seconds,
                videoSeconds);
    for (const int n : {1, threads}) {
        int64_t frames = 0;
        const double ours = Best(2, [&] {
            if (FingerprintAll(clips, n, params, device, frames) < 0)
                frames = -1;
        });
        if (frames < 0) {
            std::fprintf(stderr, "a fingerprint pass failed\n");
            return 1;
        }
        const double reference = Best(2, [&] { FfmpegAll(clips, n); });
        std::printf("  %d thread%s: fingerprints %.1f video s/s (%.2f s, %lld frames kept); "
                    "ffmpeg -threads 1 -f null x%d %.1f video s/s (%.2f s); ratio ours/ffmpeg %.2f\n",
                    n, n == 1 ? "" : "s", videoSeconds / ours, ours, qlonglong(frames), n, videoSeconds / reference,
                    reference, reference / ours);
    }
    return 0;
}

int IntOption(int& argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) {
            const int value = std::max(1, std::atoi(argv[i + 1]));
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            return value;
        }
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const int clips = IntOption(argc, argv, "--clips", 4);
    const int seconds = IntOption(argc, argv, "--seconds", 30);
    const int threads = IntOption(argc, argv, "--threads", int(std::max(1u, std::thread::hardware_concurrency())));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    BenchProgramHome programHome;
    TStringsBank bank(true);
    gStringsBank = &bank;
    if (InstallAndLoadLib() != 0) {
        std::fprintf(stderr, "the FFmpeg libraries did not load\n");
        return 1;
    }
    const int result = ClipThroughput(clips, seconds, threads);
    gStringsBank = nullptr;
    FreeRessources();
    return result;
}
