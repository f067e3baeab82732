// The PCM decoding behind the Media Foundation and Windows Media readers,
// beside FFmpeg's tools, with 1 and 8 threads:
//   - ms per file of the fingerprint path (GetInfoData: interleaved 16-bit
//     PCM at the file's rate and channels until the builder has 20 s) over
//     30 s MP3, AAC, WMA and FLAC files at 44.1 kHz stereo, beside
//     `ffmpeg -t 20 -i x -f s16le -y /dev/null`;
//   - ms per file of the stream properties (GetInfo), beside `ffprobe
//     -show_format -show_streams`.
// Prints one line per figure with the ratios. Needs ffmpeg and ffprobe.
//
// Usage: bench_audio_readers [--files N] (files per kind, default 8)

#include "decode/AVcodecLibraries.h"
#include "decode/AudioHash.h"
#include "decode/AudioPcmSource.h"

#include "BenchTools.h"
#include "BenchTwentySeconds.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs `work` on every file, spread over `threads` threads; the files done.
int OverThreads(const QStringList& files, int threads, const std::function<bool(const QString&)>& work)
{
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (int i = next++; i < files.size(); i = next++)
                done += work(files[i]) ? 1 : 0;
        });
    for (std::thread& thread : pool)
        thread.join();
    return done;
}

int Bench(int perKind)
{
    if (InstallAndLoadLib() != 0) {
        std::fprintf(stderr, "the FFmpeg libraries did not load\n");
        return 1;
    }
    QTemporaryDir dir;
    const std::pair<const char*, QStringList> kinds[] = {
        {"mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"m4a", {"-c:a", "aac", "-b:a", "160k"}},
        {"wma", {"-c:a", "wmav2", "-b:a", "160k"}},
        {"flac", {"-c:a", "flac"}},
    };
    for (const auto& [kind, codec] : kinds) {
        const QString first = dir.path() + QStringLiteral("/0.") + QLatin1String(kind);
        if (!Run(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-y", "-f", "lavfi", "-i",
                             "aevalsrc=sin(440*2*PI*t)|sin(660*2*PI*t):s=44100:d=30"} +
                     codec + QStringList{first})) {
            std::fprintf(stderr, "ffmpeg could not make a .%s file\n", kind);
            return 1;
        }
        QStringList files;
        for (int i = 0; i < perKind * 8; ++i) {
            const QString copy = dir.path() + QStringLiteral("/%1.").arg(i + 1) + QLatin1String(kind);
            QFile::copy(first, copy);
            files << copy;
        }
        for (const int threads : {1, 8}) {
            // One thread reads perKind files; eight read eight times as many.
            const QStringList set = files.mid(0, perKind * threads);
            const double n = double(set.size());
            int fed = 0;
            const double data = Best(3, [&] {
                fed = OverThreads(set, threads, [](const QString& file) {
                    TAudioPcmSource source;
                    if (!source.Open(file))
                        return false;
                    sAudioStreamInfo info;
                    source.Describe(info);
                    TwentySeconds builder;
                    return FingerprintStream(source, builder, nullptr, info) && info.Status == 0;
                });
            });
            const double decodeTool = Best(3, [&] {
                OverThreads(set, threads, [](const QString& file) {
                    return Run(QStringLiteral("ffmpeg"), {"-nostdin", "-t", "20", "-i", file, "-f", "s16le", "-y",
                                                          "/dev/null"});
                });
            });
            int described = 0;
            const double info = Best(3, [&] {
                described = OverThreads(set, threads, [](const QString& file) {
                    TAudioPcmSource source;
                    sAudioStreamInfo info;
                    if (!source.Open(file))
                        return false;
                    source.Describe(info);
                    return info.SampleRate == 44100;
                });
            });
            const double probeTool = Best(3, [&] {
                OverThreads(set, threads, [](const QString& file) {
                    return Run(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", file});
                });
            });
            std::printf("%-4s %d thread(s), %d files: GetInfoData %.2f ms/file (%d complete), ffmpeg -t 20 %.2f "
                        "ms/file, ratio %.2f; GetInfo %.2f ms/file (%d), ffprobe %.2f ms/file, ratio %.2f\n",
                        kind, threads, int(n), data * 1000 / n, fed, decodeTool * 1000 / n, decodeTool / data,
                        info * 1000 / n, described, probeTool * 1000 / n, probeTool / info);
        }
    }
    FreeRessources();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 8;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(1, std::atoi(argv[i + 1]));
    return Bench(files);
}
