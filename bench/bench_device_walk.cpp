// Portable devices over a declared folder: objects per second of the scan
// walk over 50,000 files in a deep tree (one identification thread handing
// every file to its filters and the identical-files pool), beside the
// identification of the same folder as a folder of the disk, the bare
// folder walk and `find`; and MB/s of copying one 64 MiB object into the
// cache at the Part's default chunk (the device gives none: 10,240 bytes)
// and at 1 MiB, beside `cp`. Each figure is the best of three warm runs.
//
// Usage: bench_device_walk [tree folder]. The tree is made once and kept
// (default: $TMPDIR/zentrovo-bench-device).

#include "BenchIdentificationScan.h"
#include "BenchProgramHome.h"
#include "BenchTools.h"
#include "engine/PrepareGroupPoolThread.h"
#include "foundation/Stringsbank.h"
#include "locations/Wpd.h"
#include "locations/WpdObject.h"
#include "locations/WpdScanClient.h"
#include "platform/DeclaredDevices.h"
#include "platform/Locations.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kChainDepth = 5;
constexpr int kBranches = 10;
constexpr int kFilesPerLeaf = 50;
// 10 × 10 × 10 leaves × 50 files = 50,000 files.
constexpr int kFiles = kBranches * kBranches * kBranches * kFilesPerLeaf;
// 64 << 20 = 67,108,864 bytes.
constexpr qsizetype kCopySize = 64 << 20;
constexpr int kRounds = 3;

// Writes with a single POSIX write and truncates any earlier content. A short write returns false,
// and so does a failed open.
bool writeFile(const QString& path, const QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written;
}

// Five single folders, then three levels of ten: 1,000 leaves of 50 files,
// nine levels deep; and the object to copy.
bool makeTree(const QString& root)
{
    // The marker is written last, so a tree whose build was interrupted has no marker and is
    // rebuilt over the old files, which O_TRUNC overwrites.
    const QString marker = root + QStringLiteral("/.complete");
    if (QFile::exists(marker))
        return true;
    std::printf("making %d files under %s ...\n", kFiles, qPrintable(root));
    // The chain runs root/tree/level0/…/level4, five single folders above the branching part.
    QString chain = root + QStringLiteral("/tree");
    for (int level = 0; level < kChainDepth; ++level)
        chain += QStringLiteral("/level%1").arg(level);
    for (int a = 0; a < kBranches; ++a)
        for (int b = 0; b < kBranches; ++b)
            for (int c = 0; c < kBranches; ++c) {
                const QString folder = QStringLiteral("%1/a%2/b%3/c%4").arg(chain).arg(a).arg(b).arg(c);
                if (!QDir().mkpath(folder))
                    return false;
                for (int f = 0; f < kFilesPerLeaf; ++f)
                    if (!writeFile(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(f, 4, 10, QLatin1Char('0')),
                                   QByteArray::number(f)))
                        return false;
            }
    QByteArray big(kCopySize, Qt::Uninitialized);
    // A fixed seed gives the same 64 MiB on every build, and char() keeps only the low byte of
    // each draw.
    std::mt19937 random(1);
    for (char& byte : big)
        byte = char(random());
    if (!QDir().mkpath(root + QStringLiteral("/copy")) || !writeFile(root + QStringLiteral("/copy/big.bin"), big))
        return false;
    QFile file(marker);
    return file.open(QIODevice::WriteOnly);
}

void declare(const QString& root)
{
    // Three devices: Tree over /tree, and Default and Mebibyte both over /copy. Default has a
    // transferSize of 0, the case reported as the default chunk, and Mebibyte asks for 1 MiB.
    QJsonArray devices;
    for (const auto& [name, chunk] : {std::pair{"Tree", 0}, std::pair{"Default", 0}, std::pair{"Mebibyte", 1 << 20}}) {
        const QString folder = root + (QLatin1String(name) == QLatin1String("Tree") ? QStringLiteral("/tree")
                                                                                     : QStringLiteral("/copy"));
        devices.append(QJsonObject{{QStringLiteral("id"), QLatin1String(name)},
                                   {QStringLiteral("name"), QLatin1String(name)},
                                   {QStringLiteral("folder"), folder},
                                   {QStringLiteral("transferSize"), chunk}});
    }
    // The config folder is made first so that the open can succeed on a fresh home; if the open
    // still fails, no device is declared.
    QDir().mkpath(platform::configDir());
    QFile file(platform::declaredDevicesFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson());
}

// The identification's device walks, by the scan's own client.
class BenchDeviceWalks : public TPrepareGroupPoolWpd {
public:
    std::optional<QString> FindStartObject(const QString&) override { return std::nullopt; }
    void EnumerateAllContent(const QString& deviceName, const QString& startObjectId, const TPathToScan& record,
                             TDevicePathsTh& thread) override
    {
        client.EnumerateAllContent(deviceName, startObjectId, record, thread);
    }
    bool FindListedFile(const QString& path, TFileEntry& entry, TWpdObjectInfo& object) override
    {
        return client.FindListedFile(path, entry, object);
    }

    // The client owns its own TWpd, separate from the one main uses for copying.
    TWpdScanClient client{std::make_unique<TWpd>()};
};

// counted keeps the count from the last pass; each pass of one walk is expected to give the same
// count.
double bestSeconds(const std::function<int64_t()>& run, int64_t& counted)
{
    return Best(kRounds, [&] { counted = run(); });
}

// One identification thread over `path`: the device's folder ("#Tree"), or
// the folder that lies under it.
int64_t identify(const QString& path)
{
    TStringsBank bank(true);
    // The bank is global for this walk. The scan is destroyed while the bank is still installed,
    // and the global is cleared before the bank leaves scope.
    gStringsBank = &bank;
    BenchDeviceWalks devices;
    auto scan = std::make_unique<BenchIdentificationScan>();
    scan->devices = &devices;
    int64_t kept = 0;
    {
        TDevicePathsTh thread(0, *scan, 0, path);
        thread.PathList.push_back(SetPathToScan(path, true));
        thread.Start();
        thread.WaitFor();
        kept = thread.FilesKept();
    }
    scan.reset();
    gStringsBank = nullptr;
    return kept;
}

int64_t copyObject(TWpd& wpd, const QString& deviceName, const QString& target)
{
    // A device that was not declared gives 0 bytes, and so does a failed open or copy, which then
    // shows as 0 MB/s.
    TWpdDevice* device = wpd.FindDevice(deviceName);
    if (device == nullptr)
        return 0;
    TWpdObject object(*device, QStringLiteral("big.bin"), u'#' + deviceName);
    if (object.Open(nullptr) != 0 || object.Copy(target, nullptr) != 0)
        return 0;
    return object.iObjectSize;
}

void reportFiles(const char* what, int64_t files, double seconds)
{
    // Objects per second is files / seconds, for example 50,000 in 0.5 s gives 100,000.
    std::printf("%-44s %7lld objects  %7.3f s  %10.0f objects/s\n", what, static_cast<long long>(files), seconds,
                double(files) / seconds);
}

void reportBytes(const char* what, int64_t bytes, double seconds)
{
    // The size is in MiB (2^20) but the rate is in MB (1e6): 64 MiB in 0.1 s prints 64.0 MiB and
    // 671.1 MB/s.
    std::printf("%-44s %7.1f MiB  %7.3f s  %10.1f MB/s\n", what, double(bytes) / (1 << 20), seconds,
                double(bytes) / 1e6 / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome programHome;
    const QString root =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/zentrovo-bench-device");
    if (!makeTree(root)) {
        std::fprintf(stderr, "cannot make the tree under %s\n", qPrintable(root));
        return 1;
    }
    declare(root);
    TDiskList disks;
    // Registers "#Tree" in the disk list, and DiskList is set before any identify call.
    AddPortableDeviceToDiskList(disks, QStringLiteral("#Tree"), 0);
    DiskList = &disks;

    // 5 chain levels + a + b + c + the files = 9.
    std::printf("device tree: %s/tree (%d files, %d levels deep)\n", qPrintable(root), kFiles, kChainDepth + 4);
    int64_t count = 0;
    double seconds = bestSeconds([] { return identify(QStringLiteral("#Tree")); }, count);
    reportFiles("device scan walk (1 thread, items kept)", count, seconds);
    seconds = bestSeconds([&] { return identify(root + QStringLiteral("/tree")); }, count);
    reportFiles("the same folder, disk identification", count, seconds);
    seconds = bestSeconds([&] { return CountFilesWalked(root + QStringLiteral("/tree")); }, count);
    reportFiles("the same folder, bare walk (DirWalker)", count, seconds);
    seconds = bestSeconds([&] {
        // find is credited with kFiles on success rather than counting its output.
        return Run(QStringLiteral("find"), {root + QStringLiteral("/tree"), QStringLiteral("-type"), QStringLiteral("f"),
                                            QStringLiteral("-printf"), QStringLiteral("%s\n")})
                   ? kFiles
                   : 0;
    }, count);
    reportFiles("find -type f -printf '%s\\n'", count, seconds);

    // One TWpd serves both chunk sizes and every pass.
    TWpd wpd;
    const QString target = root + QStringLiteral("/copy-target/big.bin");
    seconds = bestSeconds([&] { return copyObject(wpd, QStringLiteral("Default"), target); }, count);
    reportBytes("Copy, default chunk (10,240 B)", count, seconds);
    seconds = bestSeconds([&] { return copyObject(wpd, QStringLiteral("Mebibyte"), target); }, count);
    reportBytes("Copy, 1 MiB chunk", count, seconds);
    seconds = bestSeconds([&] {
        return Run(QStringLiteral("cp"), {root + QStringLiteral("/copy/big.bin"), target}) ? kCopySize : 0;
    }, count);
    reportBytes("cp", count, seconds);
    // Removes the 64 MiB copy so it does not stay beside the kept tree.
    QFile::remove(target);

    // Cleared before disks leaves scope so the global never points at it.
    DiskList = nullptr;
    return 0;
}
