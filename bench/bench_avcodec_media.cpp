// The FFmpeg wrapper's still-image, audio and metadata readers beside
// FFmpeg's tools:
//   - images/s of 12 MP JPEG and PNG files, information only and decoded
//     for the fingerprint sampler, beside `ffmpeg -i x -f null -`;
//   - ms per audio file on the fingerprint path (decode and convert to
//     16-bit mono until the builder has 20 s), over 30 s MP3 and FLAC files
//     at 44.1 kHz stereo, beside `ffmpeg -t 20 -i x -f s16le -ac 1 -y
//     /dev/null`;
//   - files/s of the container metadata of 200 tagged files, beside one
//     `ffprobe -show_format -show_streams` per file.
// Prints one line per figure and the ratios. Needs ffmpeg and ffprobe.
//
// Usage: bench_avcodec_media [--files N] (audio files per kind, default 10)

#include "decode/AVcodec.h"
#include "decode/AVcodecAudio.h"
#include "decode/AVcodecConsumers.h"
#include "decode/AVcodecLibraries.h"
#include "decode/AudioHash.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "settings/Settings.h"

#include "BenchTools.h"
#include "BenchTwentySeconds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Takes the picture and samples nothing.
class NoSampling : public TImage2Grid {
public:
    // Returns false and does no sampling work, so the sampler adds nothing of its own to the
    // decoded figure.
    bool SetImage2GridSource(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                             MediaInfoRecord*) override
    {
        return false;
    }
    void Image2Grid(int32_t) override {}
};

// Every generating run gets -nostdin and -y, so ffmpeg neither reads the terminal nor stops to ask
// before overwriting a file.
bool Make(const QStringList& arguments)
{
    QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-y")};
    return Run(QStringLiteral("ffmpeg"), all + arguments);
}

// perKind sets only the number of audio files per kind. There are always ten images per kind and a
// hundred tagged files per kind.
int Bench(int perKind)
{
    if (InstallAndLoadLib() != 0) {
        std::fprintf(stderr, "the FFmpeg libraries did not load\n");
        return 1;
    }
    QTemporaryDir dir;
    // These limits are stored before any image is processed; a 4000x3000 frame is 12,000,000
    // pixels, under the 50,000,000 stored here.
    Settings.ImagePixelSizeMin.store(8);
    Settings.ImageResolutionMax.store(50000000);
    for (const QString& kind : {QStringLiteral("jpg"), QStringLiteral("png")}) {
        const QString first = dir.path() + QStringLiteral("/photo0.") + kind;
        // One 4000x3000 testsrc2 frame per kind, then nine copies of it, make ten images.
        if (!Make({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc2=s=4000x3000"), QStringLiteral("-frames:v"), QStringLiteral("1"), first}))
            return 1;
        QStringList images{first};
        for (int i = 1; i < 10; ++i) {
            const QString copy = dir.path() + QStringLiteral("/photo%1.").arg(i) + kind;
            QFile::copy(first, copy);
            images << copy;
        }
        // jpg maps to FF_JPEG, and any other kind maps to FF_PNG.
        const uint16_t format = kind == QLatin1String("jpg") ? uint16_t(FF_JPEG) : uint16_t(FF_PNG);
        NoSampling sampler;
        // Each call builds a new wrapper holding the sampler and counts the images whose
        // ProcessImage returns 0. decode false gives the information figure and true gives the
        // decoded one.
        const auto pass = [&](bool decode) {
            int done = 0;
            TAVcodec wrapper(nullptr, &sampler);
            for (const QString& image : images) {
                // A fresh record per image keeps one file's information out of the next.
                MediaInfoRecord record;
                wrapper.BeginFile(image, QString());
                done += wrapper.ProcessImage(format, false, decode, &record, nullptr) == 0 ? 1 : 0;
            }
            return done;
        };
        int informed = 0;
        int decoded = 0;
        const double info = Best(3, [&] { informed = pass(false); });
        const double full = Best(3, [&] { decoded = pass(true); });
        // One ffmpeg process per image, each decoding to the null muxer.
        const double tool = Best(3, [&] {
            for (const QString& image : images)
                Run(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-i"), image,
                                               QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        });
        const double n = double(images.size());
        // The two ratios are tool / info and tool / full; for example, ffmpeg at 3 s and
        // information at 1 s print 3.00.
        std::printf("12 MP %s, %lld files (%d informed, %d decoded): information %.1f images/s; decoded for the "
                    "sampler %.1f images/s; ffmpeg -f null %.1f images/s; ratios %.2f and %.2f\n",
                    qUtf8Printable(kind), static_cast<long long>(images.size()), informed, decoded, n / info,
                    n / full, n / tool, tool / info, tool / full);
    }

    // The list holds only the copies, not the generated original, so the default of 10 per kind
    // makes 20 files. The copies are numbered from 1 so they never overwrite the original at 0.
    QStringList audio;
    for (const QString& kind : {QStringLiteral("mp3"), QStringLiteral("flac")}) {
        const QString first = dir.path() + QStringLiteral("/0.") + kind;
        // Two channels, a 440 Hz and a 660 Hz sine separated by |, at 44100 Hz for 30 s.
        if (!Make({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("aevalsrc=sin(440*2*PI*t)|sin(660*2*PI*t):s=44100:d=30"), first})) {
            std::fprintf(stderr, "ffmpeg could not make a .%s file\n", qUtf8Printable(kind));
            return 1;
        }
        for (int i = 0; i < perKind; ++i) {
            const QString copy = dir.path() + QStringLiteral("/%1.").arg(i + 1) + kind;
            QFile::copy(first, copy);
            audio << copy;
        }
    }
    int fingerprinted = 0;
    const double ours = Best(3, [&] {
        fingerprinted = 0;
        TAVcodec wrapper;
        // The factory returns a new TwentySeconds object each time it is called.
        wrapper.AudioHashFactory = [] { return std::make_unique<TwentySeconds>(); };
        for (const QString& file : audio) {
            // info starts zeroed, and a file counts only if ProcessAudio returns 0 and Status is
            // still 0 afterwards.
            sAudioStreamInfo info{};
            wrapper.BeginFile(file, QString());
            fingerprinted += wrapper.ProcessAudio(info, false, nullptr) == 0 && info.Status == 0 ? 1 : 0;
        }
    });
    // -t 20 placed before -i limits how much input is read; -ac 1 and s16le give mono 16-bit raw
    // output, which is thrown away.
    const double tool = Best(3, [&] {
        for (const QString& file : audio)
            Run(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-t"), QStringLiteral("20"),
                                           QStringLiteral("-i"), file, QStringLiteral("-f"), QStringLiteral("s16le"),
                                           QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-y"),
                                           QStringLiteral("/dev/null")});
    });
    const double n = double(audio.size());
    // Per-file milliseconds are ours * 1000 / n; for example, 0.8 over 20 files prints 40.00
    // ms/file.
    std::printf("audio fingerprint path, %lld files of 30 s (%d complete): wrapper %.2f ms/file; ffmpeg -t 20 %.2f "
                "ms/file; ratio %.2f\n",
                static_cast<long long>(audio.size()), fingerprinted, ours * 1000 / n, tool * 1000 / n, tool / ours);

    // 200 tagged files: MP3 and M4A, 100 copies each.
    QStringList tagged;
    for (const QString& kind : {QStringLiteral("mp3"), QStringLiteral("m4a")}) {
        const QString first = dir.path() + QStringLiteral("/tagged.") + kind;
        // Each kind is a one-second sine carrying five tags.
        if (!Make({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=1"),
                   QStringLiteral("-metadata"), QStringLiteral("title=Title"), QStringLiteral("-metadata"),
                   QStringLiteral("artist=Artist"), QStringLiteral("-metadata"), QStringLiteral("album=Album"),
                   QStringLiteral("-metadata"), QStringLiteral("track=3"), QStringLiteral("-metadata"),
                   QStringLiteral("date=2015"), first}))
            return 1;
        // Copies tagged0 to tagged99 per kind, with the untagged-number original left out of the
        // list, make 200 files.
        for (int i = 0; i < 100; ++i) {
            const QString copy = dir.path() + QStringLiteral("/tagged%1.").arg(i) + kind;
            QFile::copy(first, copy);
            tagged << copy;
        }
    }
    int read = 0;
    const double metadata = Best(3, [&] {
        read = 0;
        TAVcodec wrapper;
        for (const QString& file : tagged) {
            MediaInfoRecord record;
            wrapper.BeginFile(file, QString());
            // The type comes from the extension, and any name not ending in mp3 is read as M4A.
            read += wrapper.ProcessMetadata(file.endsWith(QLatin1String("mp3")) ? uint16_t(FF_MP3) : uint16_t(FF_M4A),
                                            record, 0x80FC000) == 0
                        ? 1
                        : 0;
        }
    });
    // As with the small files, ffprobe is timed over a single pass.
    const double probe = Best(1, [&] {
        for (const QString& file : tagged)
            Run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                            QStringLiteral("-show_streams"), file});
    });
    const double m = double(tagged.size());
    std::printf("container metadata, %lld files (%d read): wrapper %.1f files/s; ffprobe %.1f files/s; ratio %.2f\n",
                static_cast<long long>(tagged.size()), read, m / metadata, m / probe, probe / metadata);
    FreeRessources();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 10;
    // Only "--files N" is read, with the same bounds check and the same minimum of 1 as the other
    // benchmarks.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::max(1, std::atoi(argv[i + 1]));
    return Bench(files);
}
