// The exact pool over one run of many same-size files: 4,000 distinct files
// of 8 KiB and 100 copies of some of them. Times the pool (content buckets,
// 3 workers) and, on the same items with every hash already in memory, the
// head-by-head clustering that tests every pair of the run through
// Compare2CRC. No cache database: hashes live in the items. Best of three.
//
// Usage: bench_exact_pool [tree folder]. The files are made once and kept
// (default: $TMPDIR/zentrovo-bench-exact).

#include "BenchProgramHome.h"
#include "engine/ScanCompare2CRC.h"
#include "engine/ScanFileX.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "platform/FileFacts.h"
#include "platform/RegistryStore.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/SettingsStore.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// 4,000 + 100 = 4,100 files of 8 KiB.
constexpr int kDistinct = 4000;
constexpr int kCopies = 100;
constexpr qsizetype kSize = 8192;
constexpr int kRounds = 3;

QByteArray contentOf(int n)
{
    QByteArray bytes(kSize, Qt::Uninitialized);
    // Seeding with n + 1 makes content n the same bytes on every run.
    QRandomGenerator generator(quint32(n + 1));
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool makeFiles(const QString& root, QStringList& paths)
{
    const QString marker = root + QStringLiteral("/.complete");
    // When the marker exists the files are not rewritten, but paths is still filled in, since both
    // benchmarks need it.
    const bool made = QFile::exists(marker);
    if (!made && !QDir().mkpath(root))
        return false;
    for (int i = 0; i < kDistinct + kCopies; ++i) {
        const QString path = QStringLiteral("%1/f%2.bin").arg(root).arg(i);
        paths.append(path);
        // Copy k holds content k·37 mod 4000. For k = 0…99 that gives 0, 37, …, 3663, all
        // different because 99·37 < 4000, so 100 pairs are expected, each a group of two.
        if (!made && !writeFile(path, contentOf(i < kDistinct ? i : (i - kDistinct) * 37 % kDistinct)))
            return false;
    }
    QFile file(marker);
    return made || file.open(QIODevice::WriteOnly);
}

class BenchScan : public TGroupPoolScan {
public:
    BenchScan()
    {
        // Update is called after both fields are set.
        criteria_.Mode = smIdentical;
        criteria_.CritAllFilesCRC = true;
        criteria_.Update();
    }
    std::recursive_mutex& Lock() override { return lock_; }
    void OnGroupPoolChangeStatus(int32_t status) override
    {
        // Set from the pool's side and polled by runPool, hence the atomic.
        if (status == ssEnded)
            ended = true;
    }
    platform::WindowHandle Dispatcher() const override { return 0; }
    const TScanCriteria& Criteria() const override { return criteria_; }
    int32_t NumMaxThread() const override { return 3; }
    uint32_t ItemDateType() const override { return 2; }
    int32_t HashAlgo() const override { return 4; }
    QString WpdShellPath(const QString&, const QString&) const override { return {}; }

    std::atomic<bool> ended{false};

private:
    std::recursive_mutex lock_;
    TScanCriteria criteria_;
};

class BenchScanX : public TScanFileXScan {
public:
    bool SearchFilesMode() const override { return false; }
    bool FoldersPhase() const override { return false; }
    TExactFolderSearch* FolderSearch() const override { return nullptr; }
};

// Builds one device, "0-/", that holds every file. The find data is made from readFileFacts; only
// the low 32 bits of the size are stored, which is enough for 8 KiB.
std::unique_ptr<TScanFileX> makePool(BenchScan& scan, BenchScanX& scanX, const QStringList& paths)
{
    auto pool = std::make_unique<TScanFileX>(scan, scanX, skFiles);
    pool->Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("0-/"), *pool, 4, false));
    for (const QString& path : paths) {
        platform::FileFacts facts;
        platform::readFileFacts(path, facts);
        WIN32_FIND_DATAW data;
        // The name is the part after the last '/', and Folder is the part before it.
        data.cFileName = path.mid(path.lastIndexOf(u'/') + 1);
        data.nFileSizeLow = uint32_t(facts.size);
        data.ftLastWriteTime = facts.lastWriteTime;
        TFoundFile found;
        found.Folder = path.left(path.lastIndexOf(u'/'));
        // data lives on this loop's stack, so the pointer is valid only during AddItemToDevice.
        found.FindData = &data;
        found.Size = uint64_t(facts.size);
        pool->AddItemToDevice(*pool->Devices[0], found, false);
    }
    return pool;
}

int runPool(const QStringList& paths)
{
    BenchScan scan;
    BenchScanX scanX;
    auto pool = makePool(scan, scanX, paths);
    pool->StartScan();
    // Polls every millisecond until ssEnded; the group count is read only after that.
    while (!scan.ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pool->Groups->Count();
}

// Every pair of the run, head by head, through the identity test; the
// hashes are computed once beforehand.
int everyPair(const QStringList& paths, double& seconds)
{
    BenchScan scan;
    BenchScanX scanX;
    auto pool = makePool(scan, scanX, paths);
    std::vector<TScanItem*> items;
    for (const auto& item : pool->Devices[0]->Items) {
        // Hashes are computed before the timer starts, so only the comparisons are timed.
        RetreiveData(*item, kHashFirstAndWhole, nullptr);
        items.push_back(item.get());
    }
    QElapsedTimer timer;
    timer.start();
    // An item already marked grouped is skipped as either side. Each i that absorbs at least one j
    // counts as one group. The loop visits 4100·4099/2 = 8,402,950 pairs, though grouped ones
    // never reach Compare2CRC.
    std::vector<bool> grouped(items.size());
    int groups = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        bool leads = false;
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (grouped[i] || grouped[j] || !Compare2CRC(*items[i], *items[j], false, nullptr))
                continue;
            grouped[j] = true;
            leads = true;
        }
        groups += leads ? 1 : 0;
    }
    // Unlike the pool figure, this is a single pass rather than the best of three.
    seconds = double(timer.nsecsElapsed()) / 1e9;
    return groups;
}

void report(const char* what, int groups, double seconds)
{
    std::printf("%-52s %5d groups  %8.3f s\n", what, groups, seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome programHome;
    const QString root =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/zentrovo-bench-exact");
    QStringList paths;
    if (!makeFiles(root, paths)) {
        std::fprintf(stderr, "cannot make the files under %s\n", qPrintable(root));
        return 1;
    }
    TStringsBank bank(true);
    // The strings bank and disk list globals are installed before any pool is built and cleared
    // before they leave scope.
    gStringsBank = &bank;
    TDiskList disks;
    DiskList = &disks;

    std::printf("run of %d files of %lld bytes (%d copies)\n", kDistinct + kCopies, qlonglong(kSize), kCopies);
    // Starting at 1e30 lets the first round always replace the best time.
    double best = 1e30;
    int groups = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The wall time includes building the pool and adding every item; the group count kept is
        // the last round's.
        groups = runPool(paths);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    report("exact pool, content buckets (hashing included)", groups, best);
    double pairs = 0;
    groups = everyPair(paths, pairs);
    report("every pair through Compare2CRC (hashes in memory)", groups, pairs);

    DiskList = nullptr;
    gStringsBank = nullptr;
    return 0;
}
