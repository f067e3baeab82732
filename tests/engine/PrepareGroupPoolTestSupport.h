#pragma once

// The file identification's surroundings for tests: a scan with four real
// comparison pools over a disk list of the test's own, an archive lister
// that answers from a table, a window that records what its threads post,
// and small trees of files on disk.

#include "engine/PrepareGroupPoolArchives.h"
#include "engine/PrepareGroupPoolScan.h"
#include "engine/PrepareGroupPoolWindow.h"
#include "engine/ScanParams.h"
#include "model/ScanGroupTestSupport.h"
#include "model/ScanItemPaths.h"
#include "model/ScanSkips.h"
#include "platform/DirWalker.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QThread>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace preparetest {

// The scan the threads work for: its pools are real, made once the test's
// disk list holds its devices.
class IdentificationScan : public TPrepareGroupPoolScan {
public:
    explicit IdentificationScan(scangrouptest::RecordingScan& poolScan)
        : poolScan_(poolScan)
    {
    }

    void MakePools()
    {
        for (int8_t kind = 0; kind < 4; ++kind)
            Pools[size_t(kind)] = std::make_unique<scangrouptest::TestPool>(poolScan_, kind);
    }

    const ScanParams& Params() const override { return Param; }
    const TScanCriteria& Criteria() const override { return poolScan_.Crit; }
    TGroupPool& Pool(int32_t index) override { return *Pools.at(size_t(index)); }
    const QStringList& SearchFiles() const override { return Search; }
    const TCrashFiles* CrashFiles() const override { return Crash; }
    platform::VisitedFolders& VisitedFolders() override { return *Visited; }
    TPrepareGroupPoolWpd* Wpd() override { return WpdSource; }
    TScanSkips* Skips() override { return &Left; }

    ScanParams Param;
    // What the walks left out, by reason.
    TScanSkips Left;
    std::array<std::unique_ptr<TGroupPool>, 4> Pools;
    QStringList Search;
    const TCrashFiles* Crash = nullptr;
    // A new set starts a new scan.
    std::unique_ptr<platform::VisitedFolders> Visited = std::make_unique<platform::VisitedFolders>();
    TPrepareGroupPoolWpd* WpdSource = nullptr;

private:
    scangrouptest::RecordingScan& poolScan_;
};

// The full paths of the items of one pool's work list, sorted.
inline QStringList ItemPaths(TGroupPool& pool, int32_t deviceIndex = 0)
{
    QStringList paths;
    for (const auto& item : pool.Devices.at(size_t(deviceIndex))->Items)
        paths.append(GetItemPathFileName(*item));
    paths.sort();
    return paths;
}

// Archives by extension (".zip" 1, ".rar" 2) with the entries the test
// gives; an archive it does not know lists nothing.
class TableArchiveLister : public TArchiveLister {
public:
    int32_t ArchiveKind(const QString& path) const override
    {
        if (path.endsWith(QStringLiteral(".zip")))
            return 1;
        return path.endsWith(QStringLiteral(".rar")) ? 2 : 0;
    }
    std::vector<TArchiveEntry> List(const QString& archivePath, const std::function<bool()>&) override
    {
        Listed.append(archivePath);
        const auto found = Entries.find(archivePath);
        return found != Entries.end() ? found->second : std::vector<TArchiveEntry>();
    }

    std::map<QString, std::vector<TArchiveEntry>> Entries;
    QStringList Listed;
};

// Installs an archive lister for the object's life.
class ScopedArchiveLister {
public:
    explicit ScopedArchiveLister(TArchiveLister* lister) { gArchiveLister.store(lister); }
    ~ScopedArchiveLister() { gArchiveLister.store(nullptr); }
    ScopedArchiveLister(const ScopedArchiveLister&) = delete;
    ScopedArchiveLister& operator=(const ScopedArchiveLister&) = delete;
};

// Sums what the threads report, per device, and records their ends in the
// order they came.
class RecordingWindow : public TPrepareGroupPoolWindow {
public:
    struct Counters {
        uint32_t Found = 0;
        uint32_t Walked = 0;
        uint32_t Kept = 0;
        int Reports = 0;
    };

    void DisplayUpdate(const TPrepareGroupPoolProgress& progress) override
    {
        Counters& counters = PerDevice[progress.DeviceIndex];
        counters.Found += progress.FilesFound;
        counters.Walked += progress.FoldersWalked;
        counters.Kept += progress.FilesKept;
        ++counters.Reports;
        // A report after the thread's end would be lost by the window.
        if (std::find(Ended.begin(), Ended.end(), progress.DeviceIndex) != Ended.end())
            ++ReportsAfterEnd;
        if (!progress.Folder.isEmpty())
            Folders.append(progress.Folder);
    }
    void DeviceThreadEnded(int32_t deviceIndex) override { Ended.push_back(deviceIndex); }

    platform::WindowHandle Handle() const { return target_.handle(); }

    // Delivers posted messages until `count` threads have ended or the time
    // is up.
    bool WaitForEnds(size_t count, int milliseconds = 20000)
    {
        return WaitFor([&] { return Ended.size() >= count; }, milliseconds);
    }

    static bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            QCoreApplication::sendPostedEvents();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QThread::msleep(2);
        }
    }

    std::map<int32_t, Counters> PerDevice;
    std::vector<int32_t> Ended;
    QStringList Folders;
    int ReportsAfterEnd = 0;

private:
    TPrepareGroupPoolMessages target_{*this};
};

} // namespace preparetest
