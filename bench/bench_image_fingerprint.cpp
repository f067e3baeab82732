// Pictures fingerprinted per second, one thread, by decoding route, on
// generated photographs of 1, 12 and 24 Mpx, beside findimagedupes
// fingerprinting the same files and ffmpeg decoding them to null:
//   - JPEG (quality 90) through FFmpeg and through libjpeg-turbo;
//   - PNG, HEIC (heif-enc) and TIFF (uncompressed);
//   - the JPEG's embedded 160 x 120 EXIF thumbnail.
// The tools' figures include their start-up, run once per file. Best of
// three passes over a warm page cache. Needs convert, heif-enc and exiftool;
// findimagedupes and ffmpeg are reported "not installed" when missing.
//
// Usage: bench_image_fingerprint [--pictures N] (default 4 per size and route)

#include "BenchProgramHome.h"
#include "app/InitExeScanStart.h"
#include "BenchScanItems.h"
#include "BenchTools.h"

#include "engine/ScanParams.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Stringsbank.h"
#include "settings/Settings.h"
#include "similarity/ScanFileImageDecode.h"
#include "similarity/ScanFileImageWork.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory_resource>

namespace {

struct Route {
    const char* Name;
    const char* Suffix;
    int32_t JpegAlt;
    bool Preview;
};

// The two ".jpg" routes read the same file and differ only in JpegAlt. The preview route reads the
// copy that exiftool gave a thumbnail.
constexpr Route kRoutes[] = {
    {"JPEG FFmpeg", ".jpg", 0, false}, {"JPEG libjpeg-turbo", ".jpg", 1, false},
    {"PNG", ".png", 0, false},         {"HEIC", ".heic", 0, false},
    {"TIFF", ".tif", 0, false},        {"embedded preview", "-preview.jpg", 1, true},
};

struct Size {
    const char* Name;
    const char* Geometry;
};

// Each geometry is both convert's -size and the file stem. 1224 × 816 is about 1.0 Mpx, 4240 ×
// 2832 about 12.0 Mpx and 6000 × 4000 exactly 24 Mpx.
constexpr Size kSizes[] = {{"1 Mpx", "1224x816"}, {"12 Mpx", "4240x2832"}, {"24 Mpx", "6000x4000"}};

// The chain of && stops at the first failing step. The PNG is drawn first, from a plasma fractal
// seeded with 3 and blurred, and every other format is converted from it. The shared thumbnail
// file is overwritten for each size.
bool MakePictures(const QString& stem, const char* geometry, const QString& thumbnail)
{
    const QString png = stem + QStringLiteral(".png");
    return Run(QStringLiteral("convert"), {QStringLiteral("-seed"), QStringLiteral("3"), QStringLiteral("-size"),
                                           QString::fromLatin1(geometry), QStringLiteral("plasma:fractal"),
                                           QStringLiteral("-blur"), QStringLiteral("0x1"), png}) &&
           Run(QStringLiteral("convert"),
               {png, QStringLiteral("-quality"), QStringLiteral("90"), stem + QStringLiteral(".jpg")}) &&
           Run(QStringLiteral("convert"), {png, QStringLiteral("-compress"), QStringLiteral("none"),
                                           stem + QStringLiteral(".tif")}) &&
           Run(QStringLiteral("heif-enc"), {png, QStringLiteral("-o"), stem + QStringLiteral(".heic")}) &&
           Run(QStringLiteral("convert"), {png, QStringLiteral("-resize"), QStringLiteral("160x120"), thumbnail}) &&
           QFile::copy(stem + QStringLiteral(".jpg"), stem + QStringLiteral("-preview.jpg")) &&
           Run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                            QStringLiteral("-ThumbnailImage<=") + thumbnail,
                                            stem + QStringLiteral("-preview.jpg")});
}

// Pictures per second of `pictures` fingerprints of the file; 0 when one fails.
double OursPerSecond(const QString& path, int pictures, const Route& route, BenchDevice& device)
{
    // Settings.JpegAlt is a global setting and stays at this route's value after the call returns,
    // so each call sets it again.
    Settings.JpegAlt.store(route.JpegAlt);
    ScanParams params;
    params.bHashExifPreview = route.Preview;
    std::atomic<bool> terminated{false};
    // `terminated` is never set, so the work always runs to the end.
    TScanFileImageWork work(params, 10, std::pmr::new_delete_resource(), &terminated);
    work.CreateAVcodec();
    const std::unique_ptr<BenchItem> bench = MakeBenchItem(device, path);
    TScanItem& item = *bench->scanItem;
    // Ten hash slots, the same count handed to the work above.
    item.AllocSubHashBuffer(10);
    bool failed = false;
    // An exception in any of the three passes sets `failed`, and the route then reports 0 instead
    // of a rate.
    const double seconds = Best(3, [&] {
        for (int i = 0; i < pictures; ++i) {
            try {
                File2Hash(work, item);
            } catch (const ExceptionEx& e) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.Message));
                failed = true;
            }
        }
    });
    // For example, 4 pictures in a best pass of 0.2 s gives 20 pictures/s.
    return failed ? 0.0 : pictures / seconds;
}

double ToolPerSecond(const QString& program, const QStringList& arguments, int pictures)
{
    // Each picture starts the program anew, so the rate includes the program's start-up.
    return pictures / Best(3, [&] {
               for (int i = 0; i < pictures; ++i)
                   Run(program, arguments);
           });
}

// Returns an empty string when the program is not on PATH, which main reads as "not installed".
QString Installed(const char* program)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(program));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int pictures = 4;
    // The loop stops one short of argc so that "--pictures" always has a value after it. A later
    // occurrence wins, and a value of 0 or one that is not a number becomes 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pictures") == 0)
            pictures = std::max(1, std::atoi(argv[i + 1]));
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    // What the program starts; libheif's failure shows in the HEIC route.
    if (StartHeadlessScanServices() != 0) {
        std::fprintf(stderr, "FFmpeg did not load\n");
        return 1;
    }
    // Raised to 50,000,000, above the 24,000,000 pixels of the largest size.
    Settings.ImageResolutionMax.store(50000000);
    const QString findimagedupes = Installed("findimagedupes");
    const QString ffmpeg = Installed("ffmpeg");
    // The generated pictures live in this folder and are removed when it goes out of scope at the
    // end of main.
    QTemporaryDir dir;
    BenchDevice device(skImage);
    std::printf("%-20s %-7s %12s %16s %16s\n", "route", "size", "pictures/s", "findimagedupes/s", "ffmpeg null/s");
    for (const Size& size : kSizes) {
        // For example, <temporary folder>/6000x4000, to which each route appends its suffix.
        const QString stem = dir.path() + QLatin1Char('/') + QString::fromLatin1(size.Geometry);
        if (!MakePictures(stem, size.Geometry, dir.path() + QStringLiteral("/thumbnail.jpg"))) {
            std::fprintf(stderr, "convert, heif-enc or exiftool failed\n");
            return 1;
        }
        // The pictures are made once per size and shared by all six routes.
        for (const Route& route : kRoutes) {
            const QString path = stem + QString::fromLatin1(route.Suffix);
            const double ours = OursPerSecond(path, pictures, route, device);
            const QString reference =
                findimagedupes.isEmpty()
                    ? QStringLiteral("not installed")
                    : QString::number(ToolPerSecond(findimagedupes, {QStringLiteral("-q"), QStringLiteral("-n"), path},
                                                    pictures),
                                      'f', 2);
            const QString decoder =
                ffmpeg.isEmpty()
                    ? QStringLiteral("not installed")
                    : QString::number(ToolPerSecond(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"),
                                                             QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                             QStringLiteral("null"), QStringLiteral("-")},
                                                    pictures),
                                      'f', 2);
            std::printf("%-20s %-7s %12.2f %16s %16s\n", route.Name, size.Name, ours, qPrintable(reference),
                        qPrintable(decoder));
            // Flushing prints each row as soon as it is measured, since a full run takes long.
            std::fflush(stdout);
        }
    }
    gStringsBank = nullptr;
    return 0;
}
