// The scan item's metadata reading of pictures (request 0x02000700: GPS
// position, camera model, serial number, date taken) through the EXIF
// reader, beside one `exiftool -fast2 -n -j` batch over the same files:
//   - 1,000 camera-like 12 MP JPEGs (4000x3000, EXIF with make, model,
//     serial number, date, exposure, GPS and a thumbnail), and
//   - a few large uncompressed TIFFs with the same tags;
// files/s over a warm page cache (the best of three passes; exiftool's
// perl start is counted once per batch), and the bytes each pass asks of
// the kernel per file (rchar of /proc/self/io). Needs convert and exiftool.
//
// Usage: bench_exif_metadata [--files N] [--tiffs N] (default 1000 and 4)

#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "metadata/MediaInfo.h"

#include "BenchTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kScanItemImageMask = 0x02000700;

// Reads every file as the scan item does; how many gave a camera model.
int ReadAll(const QStringList& files)
{
    static const IdCard card{.FT = FT_IMAGE, .FF = FF_JPEG, .Metadata = eCodecImageMetadata};
    int found = 0;
    for (const QString& path : files) {
        MediaInfoRecord record;
        RetreiveInfo(record, &card, nullptr, path, kScanItemImageMask);
        if (record.Available & MI_CAMERA_MODEL)
            ++found;
    }
    return found;
}

bool Tag(const QString& path, bool thumbnail, const QString& thumb)
{
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-n"),
                          QStringLiteral("-Make=Bench Maker"), QStringLiteral("-Model=Bench Camera 12"),
                          QStringLiteral("-CameraSerialNumber=0123456789"), QStringLiteral("-ExposureTime=0.004"),
                          QStringLiteral("-ISO=400"), QStringLiteral("-FNumber=2.8"),
                          QStringLiteral("-FocalLength=35"), QStringLiteral("-DateTimeOriginal=2023:01:02 03:04:05"),
                          QStringLiteral("-GPSLatitude=48.8566"), QStringLiteral("-GPSLatitudeRef=N"),
                          QStringLiteral("-GPSLongitude=2.35"), QStringLiteral("-GPSLongitudeRef=E"),
                          QStringLiteral("-GPSAltitude=35"), QStringLiteral("-GPSAltitudeRef=0"),
                          QStringLiteral("-Orientation=6")};
    if (thumbnail)
        arguments << QStringLiteral("-ThumbnailImage<=") + thumb;
    return Run(QStringLiteral("exiftool"), arguments << path);
}

struct Figures {
    double ours = 0;
    double tool = 0;
    uint64_t oursRead = 0;
    int found = 0;
};

Figures Measure(const QStringList& files, const QString& listFile)
{
    Figures f;
    const uint64_t before = ReadChars();
    f.found = ReadAll(files);
    f.oursRead = ReadChars() - before;
    f.ours = Best(3, [&] { ReadAll(files); });
    f.tool = Best(3, [&] {
        Run(QStringLiteral("exiftool"), {QStringLiteral("-fast2"), QStringLiteral("-n"), QStringLiteral("-j"),
                                         QStringLiteral("-@"), listFile});
    });
    return f;
}

void Print(const char* what, const QStringList& files, const Figures& f)
{
    uint64_t sizes = 0;
    for (const QString& path : files)
        sizes += uint64_t(QFileInfo(path).size());
    const double n = double(files.size());
    std::printf("%s: %d files, %.0f bytes each; %d with a camera model\n", what, int(files.size()),
                double(sizes) / n, f.found);
    std::printf("  ours      %10.1f files/s  %12.0f bytes read per file\n", n / f.ours, double(f.oursRead) / n);
    std::printf("  exiftool  %10.1f files/s  (one -fast2 -n -j batch)\n", n / f.tool);
    std::printf("  ratio ours/exiftool  %.1f\n", f.tool / f.ours);
}

QString WriteList(const QString& base, const QString& name, const QStringList& files)
{
    const QString listFile = base + QLatin1Char('/') + name;
    QFile out(listFile);
    out.open(QIODevice::WriteOnly);
    out.write(files.join(QLatin1Char('\n')).toUtf8());
    return listFile;
}

int Bench(int fileCount, int tiffCount)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    const QString jpeg = base + QStringLiteral("/t.jpg");
    const QString tiff = base + QStringLiteral("/t.tif");
    const QString thumb = base + QStringLiteral("/thumb.jpg");
    std::fprintf(stderr, "making the templates...\n");
    // Noise over a gradient compresses like a photograph.
    const QStringList picture{QStringLiteral("-size"), QStringLiteral("4000x3000"), QStringLiteral("gradient:skyblue-olive"),
                              QStringLiteral("-attenuate"), QStringLiteral("0.4"), QStringLiteral("+noise"),
                              QStringLiteral("Gaussian")};
    if (!Run(QStringLiteral("convert"), QStringList(picture) << QStringLiteral("-quality") << QStringLiteral("90") << jpeg)
        || !Run(QStringLiteral("convert"), QStringList(picture) << QStringLiteral("-compress") << QStringLiteral("none")
                                                                << tiff)
        || !Run(QStringLiteral("convert"), {jpeg, QStringLiteral("-resize"), QStringLiteral("160x120"), thumb})
        || !Tag(jpeg, true, thumb) || !Tag(tiff, false, thumb)) {
        std::fprintf(stderr, "convert or exiftool failed\n");
        return 1;
    }
    QStringList jpegs, tiffs;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = base + QStringLiteral("/%1.jpg").arg(i);
        QFile::copy(jpeg, path);
        jpegs << path;
    }
    for (int i = 0; i < tiffCount; ++i) {
        const QString path = base + QStringLiteral("/%1.tif").arg(i);
        QFile::copy(tiff, path);
        tiffs << path;
    }
    const Figures j = Measure(jpegs, WriteList(base, QStringLiteral("jpegs.txt"), jpegs));
    const Figures t = Measure(tiffs, WriteList(base, QStringLiteral("tiffs.txt"), tiffs));
    Print("12 MP camera-like JPEGs", jpegs, j);
    Print("large TIFFs", tiffs, t);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 1000;
    int tiffs = 4;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--files") == 0)
            files = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--tiffs") == 0)
            tiffs = std::atoi(argv[i + 1]);
    }
    return Bench(std::max(files, 1), std::max(tiffs, 1));
}
