// File identification over a generated tree of 200,000 files (200 folders of
// 1,000 files in 20 groups): files per second of the bare folder walk, of one
// identification thread (walk, filters, and a scan item for each file in the
// identical-files pool), and of `find PATH -type f -printf '%s\n'` on the
// same tree, each the best of three warm runs.
//
// Usage: bench_identification [tree folder]. The tree is made once and kept
// (default: $TMPDIR/zentrovo-bench-identification).

#include "BenchIdentificationScan.h"
#include "BenchProgramHome.h"
#include "engine/PrepareGroupPoolThread.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/Stringsbank.h"
#include "platform/RegistryStore.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/SettingsStore.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The tree is kGroups × kFoldersPerGroup × kFilesPerFolder = 20 × 10 × 1,000 = 200,000 files in
// 200 folders, and each measurement keeps the best of kRounds runs.
constexpr int kGroups = 20;
constexpr int kFoldersPerGroup = 10;
constexpr int kFilesPerFolder = 1000;
constexpr int kFiles = kGroups * kFoldersPerGroup * kFilesPerFolder;
constexpr int kRounds = 3;

// Files take these extensions in turn by f % 8, so each folder of 1,000 gets 125 of each of the
// eight.
const char* const kExtensions[] = {".jpg", ".png", ".mp4", ".mp3", ".txt", ".pdf", ".docx", ".bin"};

// The marker is written only after every file exists. A finished tree is therefore reused as it
// is, and a run that stopped partway leaves no marker, so the next run goes through the whole tree
// again.
bool makeTree(const QString& root)
{
    const QString marker = root + QStringLiteral("/.complete");
    if (QFile::exists(marker))
        return true;
    std::printf("making %d files under %s ...\n", kFiles, qPrintable(root));
    for (int g = 0; g < kGroups; ++g) {
        for (int d = 0; d < kFoldersPerGroup; ++d) {
            // The group number is padded to two digits, so g = 7, d = 3 gives
            // root/group07/folder3.
            const QString folder = QStringLiteral("%1/group%2/folder%3").arg(root).arg(g, 2, 10, QLatin1Char('0')).arg(d);
            if (!QDir().mkpath(folder))
                return false;
            for (int f = 0; f < kFilesPerFolder; ++f) {
                // For f = 42 the name is IMG_0042 plus kExtensions[42 % 8] = ".mp4".
                const QString path =
                    QStringLiteral("%1/IMG_%2%3").arg(folder).arg(f, 4, 10, QLatin1Char('0')).arg(kExtensions[f % 8]);
                // O_CREAT without O_TRUNC reopens a file left by an earlier, unfinished run, and
                // the write below puts the same bytes back at its start.
                const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd < 0)
                    return false;
                // The content is f in decimal, from "0" to "999", so every file holds 1 to 3 bytes
                // and none is empty.
                const QByteArray content = QByteArray::number(f);
                // A short write counts as a failure, like a failed open.
                const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
                ::close(fd);
                if (!written)
                    return false;
            }
        }
    }
    // Opening for writing creates the empty marker, and the result says whether it could be
    // created.
    QFile file(marker);
    return file.open(QIODevice::WriteOnly);
}

// Runs `run` kRounds times and returns the shortest time in seconds. Because best starts at 1e30,
// the first round always replaces it. `counted` holds the count of the last round.
double bestSeconds(const std::function<int()>& run, int& counted)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        counted = run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

int walkOnly(const QString& root)
{
    return int(CountFilesWalked(root));
}

// Each call builds its own strings bank and scan. The scan is destroyed while gStringsBank still
// points at the live bank, and only then is the global cleared.
int identify(const QString& root)
{
    // A fresh scan each round: new pools, a new strings bank, no folder seen.
    TStringsBank bank(true);
    gStringsBank = &bank;
    auto scan = std::make_unique<BenchIdentificationScan>();
    int kept = 0;
    {
        // The thread lives in an inner scope so that it is gone before scan.reset(), since it was
        // given *scan.
        TDevicePathsTh thread(0, *scan, 0, root);
        // The path list must be filled before Start.
        thread.PathList.push_back(SetPathToScan(root, true));
        thread.Start();
        // WaitFor blocks until the walk ends, so FilesKept is read from a finished thread.
        thread.WaitFor();
        kept = int(thread.FilesKept());
    }
    scan.reset();
    gStringsBank = nullptr;
    return kept;
}

// The output is discarded, and the count is taken as kFiles whenever find exits with 0 rather than
// counted from its lines.
int findFiles(const QString& root)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-printf"),
                                        QStringLiteral("%s\n")});
    find.waitForFinished(-1);
    return find.exitCode() == 0 ? kFiles : 0;
}

void report(const char* what, int files, double seconds)
{
    // The rate is files / seconds, for example 200,000 files in 0.5 s gives 400,000 files/s.
    std::printf("%-40s %7d files  %7.3f s  %10.0f files/s\n", what, files, seconds, files / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome programHome;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QDir::tempPath() + QStringLiteral("/zentrovo-bench-identification");
    if (!makeTree(root)) {
        std::fprintf(stderr, "cannot make the tree under %s\n", qPrintable(root));
        return 1;
    }

    // One device holds the tree as its only root, with four threads for each kind. The global
    // DiskList points at this local list until it is cleared at the end of main.
    TDiskList disks;
    auto device = std::make_unique<TDevice>();
    device->Roots = {root};
    device->ThreadsFiles = device->ThreadsImages = device->ThreadsVideos = device->ThreadsAudio = 4;
    disks.push_back(std::move(device));
    DiskList = &disks;

    std::printf("tree: %s (%d files in %d folders)\n", qPrintable(root), kFiles, kGroups * kFoldersPerGroup);
    int files = 0;
    // `files` is reused: each report prints the count from the last round of the measurement just
    // made.
    double seconds = bestSeconds([&] { return walkOnly(root); }, files);
    report("bare walk (DirWalker)", files, seconds);
    seconds = bestSeconds([&] { return identify(root); }, files);
    report("identification (1 thread, items kept)", files, seconds);
    seconds = bestSeconds([&] { return findFiles(root); }, files);
    report("find -type f -printf '%s\\n'", files, seconds);

    DiskList = nullptr;
    return 0;
}
