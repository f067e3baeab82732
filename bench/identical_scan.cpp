// A real identical-files scan over the folders given, run headless: the
// identification window with its threads, the scan and its exact pool, the
// settings and the cache database of the current user's folders (HOME and
// XDG_* choose them). The groups go to standard output the way `fdupes -r`
// writes them (one path per line, master first, a blank line after each
// group); standard error says first what the scan left out, one line per
// reason met, and whether the cache refused its rows:
//   skipped=N reason="Folders that cannot be read"
//   cache="not kept" reason="Error Opening table (CreateFileMapping) (No space left on device)"
// then one line of figures ends it:
//   files=N groups=N duplicates=N bytes_read=N seconds=S tf_exclusive=N tf_contended=N
// (the last two: exclusive takes of the files table's lock during the scan,
// and how many of them found it taken)
//
// A root that cannot be searched (missing, not a folder, a loop of symbolic
// links) is named with its reason and nothing is searched (exit code 2):
//   root="/srv/gone" reason="does not exist"
//
// Usage: identical_scan [--threads N] PATH...

#include "BenchHeadlessScan.h"
#include "BenchScanDriverWindow.h"
#include "app/InitExeScanStart.h"
#include "db/DBLiteDesc.h"
#include "engine/PrepareGroupPool.h"
#include "engine/PrepareGroupPoolThread.h"
#include "engine/Scan.h"
#include "engine/ScanFileX.h"
#include "engine/ScanList.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanMakers.h"
#include "engine/ScanParams.h"
#include "engine/ScanViews.h"
#include "filekinds/IdCardsFileClasses.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemPaths.h"
#include "model/ScanSkips.h"
#include "platform/FileFacts.h"
#include "platform/FileHandle.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/Messages.h"
#include "platform/OpenFileLimit.h"
#include "platform/WinErrors.h"
#include "settings/SettingsStore.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// The exact pool's driver window, which also keeps what the scan left out,
// by reason, and why the cache kept nothing.
class MainWindow : public benchscan::DriverWindow {
public:
    MainWindow() : DriverWindow(skFiles) {}

    std::array<uint64_t, kScanSkipReasons> Skipped{};
    QString CacheRefusal;

private:
    void AfterEnd(TScan& scan) override
    {
        for (int reason = 0; reason < kScanSkipReasons; ++reason)
            Skipped[size_t(reason)] = scan.SkippedItems.Count(eScanSkip(reason));
        CacheRefusal = CacheWriteRefusal();
    }
};

int Usage()
{
    std::fprintf(stderr, "usage: identical_scan [--threads N] PATH...\n");
    return 2;
}

// Why a root cannot be searched, "" when it can: a scan of it would find
// nothing and call its absence a file removed during the scan.
QString RootProblem(const QString& root)
{
    platform::FileFacts facts;
    const uint32_t error = platform::readFileFacts(root, facts, true);
    if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound)
        return QStringLiteral("does not exist");
    if (error == platform::kErrorCantResolveFilename)
        return QStringLiteral("is a loop of symbolic links");
    if (error != 0)
        return QStringLiteral("cannot be read (") + platform::winErrorText(error) + u')';
    if (!facts.isDirectory)
        return QStringLiteral("is not a folder");
    return QString();
}

int Run(int argc, char** argv);

} // namespace

int main(int argc, char** argv)
{
    return benchscan::RunDriver(argc, argv, Run);
}

namespace {

using benchscan::FolderArgument;
using benchscan::Look;
using benchscan::OpenCache;

int Run(int argc, char** argv)
{
    int32_t threads = 0;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0) {
            if (++i == argc)
                return Usage();
            threads = std::atoi(argv[i]);
            if (threads <= 0)
                return Usage();
        } else {
            folders.append(FolderArgument(argv[i]));
        }
    }
    if (folders.isEmpty())
        return Usage();
    bool rootsReadable = true;
    for (const QString& folder : folders)
        if (const QString problem = RootProblem(folder); !problem.isEmpty()) {
            std::fprintf(stderr, "root=\"%s\" reason=\"%s\"\n", qUtf8Printable(folder), qUtf8Printable(problem));
            rootsReadable = false;
        }
    if (!rootsReadable)
        return 2;

    RegistryLoadStep1();
    const TMimeFileClasses fileClasses;
    const TExtIdCards cards(fileClasses, DarkTextsFromSettings());
    gExtIdCards.store(&cards);
    TStringsBank bank(true);
    gStringsBank = &bank;
    // What the program starts, so that its archive and media services are
    // those of the scans measured.
    StartHeadlessScanServices();
    OpenCache cache(platform::workingDir());
    if (!cache.Opened()) {
        std::fprintf(stderr, "the cache database under %s did not open\n", qUtf8Printable(platform::workingDir()));
        return 1;
    }

    TDiskList disks;
    for (const QString& folder : folders)
        AddLocalVolumeToDiskList(disks, SysInfo(folder));
    if (threads > 0)
        for (auto& device : disks)
            device->ThreadsFiles = threads;
    DiskList = &disks;

    TScanStartChoices choices;
    // As fdupes and jdupes: hidden files and folders are searched too.
    choices.ScanHiddenFiles = true;
    choices.ScanHiddenFolders = true;
    ScanParams params = BuildScanParams(choices, 1);
    params.NumMaxThread = threads;
    TScanCriteria criteria;
    criteria.Mode = smIdentical;
    criteria.CritAllFilesCRC = true;
    criteria.Update();

    // The duplicate-folders search is never started.
    enginedoubles::EngineMakers makers;
    Look look;
    MainWindow mainWindow;
    TScanServices services;
    services.MainWindow = &mainWindow;
    services.Look = &look;
    services.Makers = &makers;
    const uint64_t readBefore = platform::FileHandle::totalBytesRead();
    const uint64_t takesBefore = cache.FilesLock().ExclusiveTakes();
    const uint64_t contendedBefore = cache.FilesLock().ContendedExclusiveTakes();
    QElapsedTimer timer;
    timer.start();
    double seconds = 0;
    {
        ScanList list(nullptr, nullptr, services);
        mainWindow.List = &list;
        TPrepareGroupPoolSources sources;
        for (const QString& folder : folders)
            sources.CheckedPaths.push_back(SetPathToScan(folder, true));
        auto* window = new TfPrepareGroopPool(list, mainWindow, std::make_unique<enginedoubles::NullDisplay>(), false, criteria, params,
                                              std::move(sources));
        window->StartDevicePathsThreads();
        QCoreApplication::exec();
        seconds = double(timer.nsecsElapsed()) / 1e9;
        mainWindow.List = nullptr;
    }
    const uint64_t bytesRead = platform::FileHandle::totalBytesRead() - readBefore;
    const uint64_t takes = cache.FilesLock().ExclusiveTakes() - takesBefore;
    const uint64_t contended = cache.FilesLock().ContendedExclusiveTakes() - contendedBefore;

    std::fflush(stdout);
    for (int reason = 0; reason < kScanSkipReasons; ++reason)
        if (const uint64_t count = mainWindow.Skipped[size_t(reason)]; count != 0)
            std::fprintf(stderr, "skipped=%llu reason=\"%s\"\n", static_cast<unsigned long long>(count),
                         qUtf8Printable(ScanSkipText(eScanSkip(reason))));
    if (!mainWindow.CacheRefusal.isEmpty())
        std::fprintf(stderr, "cache=\"not kept\" reason=\"%s\"\n", qUtf8Printable(mainWindow.CacheRefusal));
    std::fprintf(stderr, "files=%d groups=%zu duplicates=%zu bytes_read=%llu seconds=%.3f tf_exclusive=%llu tf_contended=%llu\n",
                 mainWindow.Files, mainWindow.Found.Count, mainWindow.Found.Duplicates, static_cast<unsigned long long>(bytesRead), seconds,
                 static_cast<unsigned long long>(takes), static_cast<unsigned long long>(contended));

    DiskList = nullptr;
    StopHeadlessScanServices();
    gStringsBank = nullptr;
    gExtIdCards.store(nullptr);
    return mainWindow.Failed ? 1 : 0;
}

} // namespace
