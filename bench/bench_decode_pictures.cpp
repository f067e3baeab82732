// The display pictures beside the reference tools:
//   - HEIC decoding (1920x1080 from heif-enc), ms per picture with 8 threads
//     decoding at once, HeifCS 0 (no lock) and 2 (the whole decoding
//     locked), beside heif-convert per picture with its start-up (a 16x16
//     picture's run) subtracted;
//   - GetImage of a 24 MP JPEG at 1/8 beside `djpeg -scale 1/8`;
//   - a desktop thumbnail from a valid cache entry beside one made from the
//     24 MP file.
// Best of three passes over a warm page cache. Needs convert, heif-enc,
// heif-convert and djpeg.
//
// Usage: bench_decode_pictures [--pictures N] (default 32)

#include "decode/BitmapEx.h"
#include "decode/GetImage.h"
#include "decode/Heif.h"
#include "decode/Thumbnail2Image.h"
#include "platform/FileUrl.h"
#include "settings/Settings.h"

#include "BenchTools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Eight threads draw from one shared counter, so the per-picture figure is throughput with eight
// decodes in flight, not the latency of a single decode.
constexpr int kThreads = 8;

// Returns milliseconds per picture as the best wall time of three passes, times 1000, divided by
// pictures; for example, 32 pictures in 0.16 s gives 5 ms.
double HeifPerPicture(const QString& heic, int pictures, int lockScope)
{
    // HeifCS is a global setting, so it is stored before any pass starts, and every decode in all
    // three passes runs under that lock scope.
    Settings.HeifCS.store(lockScope);
    return Best(3, [&] {
               // fetch_add hands out tickets 0, 1, 2, …, and a thread stops at the first ticket at
               // or past pictures. Exactly pictures decodes run whatever the thread count, and
               // none run when pictures is 0.
               std::atomic<int> next{0};
               std::vector<std::thread> threads;
               for (int t = 0; t < kThreads; ++t)
                   threads.emplace_back([&] {
                       while (next.fetch_add(1) < pictures) {
                           // A fresh bitmap for each decode means no buffer is reused from the
                           // previous picture; the decoded result is thrown away.
                           TBitmapEx bitmap;
                           heif::Decode(heic, bitmap, pf24bit);
                       }
                   });
               // Joining inside the timed lambda makes a pass last until the slowest thread has
               // finished its last decode.
               for (std::thread& t : threads)
                   t.join();
           }) *
           1000.0 / pictures;
}

// Writes a large-size thumbnail in the freedesktop cache layout. The file is a PNG named by the
// MD5 hex of the file URI, with Thumb::URI and Thumb::MTime text entries that a lookup can match
// against the file.
void WriteCacheEntry(const QString& path, const QString& cacheHome)
{
    const QByteArray uri = platform::fileUrl(path);
    // 256x171 keeps the 3:2 shape of 6000x4000 inside 256.
    QImage image(256, 171, QImage::Format_RGB32);
    image.fill(qRgb(40, 80, 120));
    image.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
    // The modification time is written in whole seconds from the file as it is now, so the entry
    // matches only while the JPEG stays untouched.
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    const QString folder = cacheHome + QStringLiteral("/thumbnails/large");
    // The cache home is a fresh temporary folder, so the thumbnails/large path must be created
    // before the save.
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') +
               QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
               QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int pictures = 32;
    // Only whole flag-value pairs are read, so a trailing "--pictures" with no value is ignored;
    // atoi gives 0 for text that is not a number.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pictures") == 0)
            pictures = std::atoi(argv[i + 1]);
    QTemporaryDir dir;
    // Pointing the cache home at the temporary folder keeps every thumbnail lookup inside it. This
    // must happen before the first GetThumbnail call.
    qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    const QString png = dir.path() + QStringLiteral("/hd.png");
    const QString heic = dir.path() + QStringLiteral("/hd.heic");
    const QString tinyPng = dir.path() + QStringLiteral("/tiny.png");
    const QString tiny = dir.path() + QStringLiteral("/tiny.heic");
    const QString jpeg = dir.path() + QStringLiteral("/24mp.jpg");
    // The || chain stops at the first tool that fails, so no later file is made.
    if (!Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1920x1080"),
                                         QStringLiteral("plasma:fractal"), png}) ||
        !Run(QStringLiteral("heif-enc"), {png, QStringLiteral("-o"), heic}) ||
        !Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:red"), tinyPng}) ||
        !Run(QStringLiteral("heif-enc"), {tinyPng, QStringLiteral("-o"), tiny}) ||
        !Run(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("6000x4000"),
                                         QStringLiteral("plasma:fractal"), QStringLiteral("-quality"),
                                         QStringLiteral("90"), jpeg})) {
        std::fprintf(stderr, "convert or heif-enc failed\n");
        return 1;
    }
    if (heif::LoadRessources() != 0) {
        std::fprintf(stderr, "libheif did not load\n");
        return 1;
    }

    const double unlocked = HeifPerPicture(heic, pictures, 0);
    const double locked = HeifPerPicture(heic, pictures, 2);
    // Y4M: the cheapest output it writes, so its time is mostly decoding.
    const QString out = dir.path() + QStringLiteral("/out.y4m");
    // A 16x16 conversion costs almost nothing beyond the tool's start-up. Subtracting it leaves
    // the decode, for example 0.060 s − 0.045 s = 15 ms.
    const double startUp = Best(3, [&] { Run(QStringLiteral("heif-convert"), {tiny, out}); });
    const double tool = Best(3, [&] { Run(QStringLiteral("heif-convert"), {heic, out}); });
    const double toolMs = (tool - startUp) * 1000.0;
    std::printf("HEIC 1920x1080, %d threads: HeifCS 0 %.2f ms/picture, HeifCS 2 %.2f ms/picture; "
                "heif-convert %.2f ms/picture (Y4M output, start-up %.2f ms subtracted); ratio HeifCS 0 %.2f, HeifCS 2 %.2f\n",
                kThreads, unlocked, locked, toolMs, startUp * 1000.0, unlocked / toolMs, locked / toolMs);

    sGetImageOptions options;
    options.eCodec = 4;
    options.bPreviewAllowed = 0;
    options.JpegFlags = 1;
    // 750x500 is 6000x4000 divided by 8, the size that djpeg -scale 1/8 produces.
    options.MinWidth = 750;
    options.MinHeight = 500;
    const double ours = Best(3, [&] {
        TBitmapEx bitmap;
        sGetImageResult result;
        GetImage(result, jpeg, nullptr, bitmap, &options);
    });
    const double djpeg = Best(3, [&] {
        Run(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), QStringLiteral("-outfile"),
                                      dir.path() + QStringLiteral("/out.ppm"), jpeg});
    });
    std::printf("JPEG 6000x4000 at 1/8: GetImage %.2f ms, djpeg -scale 1/8 %.2f ms, ratio %.2f\n", ours * 1000.0,
                djpeg * 1000.0, ours / djpeg);

    // Timed before WriteCacheEntry; if the two blocks swapped places, this figure would also be
    // read from the entry.
    const double generated = Best(3, [&] {
        TBitmapEx bitmap;
        GetThumbnail(jpeg, &bitmap, nullptr, 256, 256, nullptr);
    });
    WriteCacheEntry(jpeg, dir.path());
    const double cached = Best(3, [&] {
        TBitmapEx bitmap;
        GetThumbnail(jpeg, &bitmap, nullptr, 256, 256, nullptr);
    });
    // A ratio below 1 means the cache hit is faster than making the thumbnail.
    std::printf("Thumbnail 256x256 of the 24 MP JPEG: cache hit %.2f ms, generated %.2f ms, ratio %.3f\n",
                cached * 1000.0, generated * 1000.0, cached / generated);
    return 0;
}
