// A real similar-media scan over the folders given, run headless: the
// identification window with its threads, the scan and its similar pool,
// the settings and the cache database of the current user's folders (HOME
// and XDG_* choose them). Rotated and mirrored copies count as similar. The
// groups go to standard output the way `fdupes -r` writes them (one path per
// line, master first, a blank line after each group); one line of figures
// on standard error ends it, after one line per reason for the files left
// out of the comparison (as identical_scan writes them):
//   skipped=N reason="Audio too short to be compared"
//   files=N groups=N duplicates=N decoded=N seconds=S
// (decoded: files given a fingerprint in this run, by decoding them or from
// a file of the same bytes; neither those read from the cache nor failures).
// The program's own start-up services are started first, so that the
// figures cover every format the program decodes.
//
// Usage: similar_scan --kind image|video|audio [--level N] [--threads N] [--thorough] PATH...
// (level 0 to 5, default 3; --thorough compares every pair). Videos compare
// their durations and audio files their audible durations, as the program's
// window does by default.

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
#include "similarity/ScanFileAudioPool.h"
#include "similarity/ScanFileImagePool.h"
#include "similarity/ScanFileVideo.h"
#include "similarity/ScanFileVideoPool.h"
#include "similarity/ScanMediaMakers.h"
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
#include "platform/FileHandle.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/Messages.h"
#include "platform/OpenFileLimit.h"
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

// The similar pool's driver window, which also keeps how many files were
// given a fingerprint in this run and what the scan left out, by reason.
class MainWindow : public benchscan::DriverWindow {
public:
    explicit MainWindow(int8_t kind) : DriverWindow(kind), kind_(kind) {}

    int64_t Decoded = 0;
    std::array<uint64_t, kScanSkipReasons> Skipped{};

private:
    void AfterEnd(TScan& scan) override
    {
        TGroupPool* pool = scan.Pools[kind_].get();
        if (auto* images = dynamic_cast<TScanFileImage*>(pool))
            Decoded = images->FingerprintedFiles.load();
        else if (auto* videos = dynamic_cast<TScanFileVideo*>(pool))
            Decoded = videos->FingerprintedFiles.load();
        else if (auto* audio = dynamic_cast<TScanFileAudio*>(pool))
            Decoded = audio->FingerprintedFiles.load();
        for (int reason = 0; reason < kScanSkipReasons; ++reason)
            Skipped[size_t(reason)] = scan.SkippedItems.Count(eScanSkip(reason));
    }

    const int8_t kind_;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: similar_scan --kind image|video|audio [--level N] [--threads N] [--thorough] PATH...\n");
    return 2;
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
    int32_t level = 3;
    bool thorough = false;
    int8_t kind = -1;
    QStringList folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind") == 0) {
            if (++i == argc)
                return Usage();
            if (std::strcmp(argv[i], "image") == 0)
                kind = skImage;
            else if (std::strcmp(argv[i], "video") == 0)
                kind = skVideo;
            else if (std::strcmp(argv[i], "audio") == 0)
                kind = skAudio;
            else
                return Usage();
        } else if (std::strcmp(argv[i], "--level") == 0) {
            if (++i == argc)
                return Usage();
            level = std::atoi(argv[i]);
            if (level < 0 || level > 5 || argv[i][0] < '0' || argv[i][0] > '9')
                return Usage();
        } else if (std::strcmp(argv[i], "--thorough") == 0) {
            thorough = true;
        } else if (std::strcmp(argv[i], "--threads") == 0) {
            if (++i == argc)
                return Usage();
            threads = std::atoi(argv[i]);
            if (threads <= 0)
                return Usage();
        } else {
            folders.append(FolderArgument(argv[i]));
        }
    }
    if (folders.isEmpty() || kind < 0)
        return Usage();

    RegistryLoadStep1();
    const TMimeFileClasses fileClasses;
    const TExtIdCards cards(fileClasses, DarkTextsFromSettings());
    gExtIdCards.store(&cards);
    TStringsBank bank(true);
    gStringsBank = &bank;
    // What the program starts: the scan services and the media libraries.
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
        for (auto& device : disks) {
            device->ThreadsImages = threads;
            device->ThreadsVideos = threads;
            device->ThreadsAudio = threads;
        }
    DiskList = &disks;

    TScanStartChoices choices;
    // As fdupes and jdupes: hidden files and folders are searched too.
    choices.ScanHiddenFiles = true;
    choices.ScanHiddenFolders = true;
    ScanParams params = BuildScanParams(choices, 1);
    params.NumMaxThread = threads;
    params.SimilarContentDefaultMode = !thorough;
    params.CompareDurationVideo = kind == skVideo;
    params.CompareDurationAudio = kind == skAudio;
    TScanCriteria criteria;
    criteria.Mode = smMediaSimilarContent;
    criteria.Images = kind == skImage;
    criteria.Videos = kind == skVideo;
    criteria.Audios = kind == skAudio;
    criteria.Sensibility = level;
    criteria.CritImageRot = kind == skImage;
    criteria.CritImageSym = kind == skImage;
    criteria.Update();

    TMediaScanMakers makers;
    Look look;
    MainWindow mainWindow(kind);
    TScanServices services;
    services.MainWindow = &mainWindow;
    services.Look = &look;
    services.Makers = &makers;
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
    std::fflush(stdout);
    for (int reason = 0; reason < kScanSkipReasons; ++reason)
        if (const uint64_t count = mainWindow.Skipped[size_t(reason)]; count != 0)
            std::fprintf(stderr, "skipped=%llu reason=\"%s\"\n", static_cast<unsigned long long>(count),
                         qUtf8Printable(ScanSkipText(eScanSkip(reason))));
    std::fprintf(stderr, "files=%d groups=%zu duplicates=%zu decoded=%lld seconds=%.3f\n", mainWindow.Files,
                 mainWindow.Found.Count, mainWindow.Found.Duplicates, static_cast<long long>(mainWindow.Decoded),
                 seconds);

    DiskList = nullptr;
    StopHeadlessScanServices();
    gStringsBank = nullptr;
    gExtIdCards.store(nullptr);
    return mainWindow.Failed ? 1 : 0;
}

} // namespace
