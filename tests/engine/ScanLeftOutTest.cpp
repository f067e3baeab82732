// The exact pool on conditions a user meets outside generated trees: a file
// removed between the walk and the hashing, a cache whose disk is full. No
// item may drop out without a word, and a full cache must not change the
// groups.

#include "engine/ScanFileX.h"
#include "engine/ScanFileXTestSupport.h"

#include "db/DBLiteDescTestSupport.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanSkips.h"
#include "support/ChildProcess.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace scanfilextest;
using zt::test::runInChild;

namespace {

class CountingScan : public ExactScan {
public:
    TScanSkips* Skips() override { return &Left; }
    TScanSkips Left;
};

class ScanLeftOutTest : public DiskItemFixture {
protected:
    void SetUp() override
    {
        DiskItemFixture::SetUp();
        scan.Crit.Mode = smIdentical;
        scan.Crit.CritAllFilesCRC = true;
        scan.Crit.Update();
        scan.MaxThreads = 3;
    }

    std::unique_ptr<TScanFileX> MakePool()
    {
        scan.Reported.clear();
        scan.PostedMessages.clear();
        auto pool = std::make_unique<TScanFileX>(scan, scanX, skFiles);
        pool->Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("0-/"), *pool, 4, false));
        for (const QString& path : paths)
            DiskItem(*pool, *pool->Devices[0], path);
        return pool;
    }

    // Runs the pool to its end (a pool that never ends answers false).
    bool RunToEnd(TScanFileX& pool)
    {
        pool.StartScan();
        for (int i = 0; i < 120000; ++i) {
            {
                std::lock_guard lock(scan.Lock());
                if (std::find(scan.Reported.begin(), scan.Reported.end(), ssEnded) != scan.Reported.end()) {
                    scan.Deliver();
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    QStringList Groups(const TScanFileX& pool) const
    {
        QStringList groups;
        for (int32_t i = 0; i < pool.Groups->Count(); ++i)
            groups.append(GroupPathsText(*pool.Groups->At(i), *tree));
        groups.sort();
        return groups;
    }

    // `pairs` pairs of equal files and as many files alone, 40 bytes each.
    QStringList MakePairs(int pairs)
    {
        QStringList expected;
        for (int i = 0; i < pairs; ++i) {
            const QByteArray data = QByteArray::number(i).rightJustified(40, 'p');
            const QString a = QStringLiteral("a/%1").arg(i);
            const QString b = QStringLiteral("b/%1").arg(i);
            paths << tree->Write(a, data) << tree->Write(b, data);
            paths << tree->Write(QStringLiteral("c/%1").arg(i), QByteArray::number(i).rightJustified(40, 'q'));
            expected.append(a + u' ' + b);
        }
        expected.sort();
        return expected;
    }

    CountingScan scan;
    FakeScanX scanX;
    scangrouptest::ScopedDiskList disks;
    QStringList paths;
};

// Removed after the walk found it: the file is logged and counted as gone
// (no error of the scan), and the others are grouped as before.
TEST_F(ScanLeftOutTest, AFileRemovedBeforeItsHashingIsCountedAndTheOthersGrouped)
{
    const QStringList expected = MakePairs(3);
    paths << tree->Write(QStringLiteral("a/gone"), QByteArray(40, 'g'))
          << tree->Write(QStringLiteral("b/gone"), QByteArray(40, 'g'));
    auto pool = MakePool();
    // The seam: the walk is over, the hashing has not begun.
    ASSERT_TRUE(QFile::remove(tree->Path(QStringLiteral("a/gone"))));
    ASSERT_TRUE(RunToEnd(*pool));

    EXPECT_EQ(Groups(*pool), expected);
    EXPECT_EQ(scan.Left.Count(eScanSkip::Vanished), 1u);
    EXPECT_EQ(scan.Left.Total(), 1u);
    EXPECT_EQ(scan.Left.Lines(), QStringList{QStringLiteral("Files and folders removed during the scan: 1")});
    EXPECT_EQ(logCapture.count(QStringLiteral("File skipped: removed during the scan.")), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("Exception")), 0);
}

// Fills the file system of `path` with a file, then gives `room` bytes back.
void fillUp(const QString& path, off_t room)
{
    const int fd = ::open(platform::nameToBytes(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    const QByteArray chunk(64 * 1024, 'z');
    off_t written = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n <= 0)
            break;
        written += n;
    }
    ::ftruncate(fd, std::max<off_t>(0, written - room));
    ::close(fd);
}

// The cache's file system is full from the start, or fills during the scan:
// the groups are those of a scan with room, one Error names the cause and the
// cache keeps its rows; the next scan with room stores what was missing, and
// the one after it reads everything from the cache.
TEST_F(ScanLeftOutTest, AFullCacheChangesNoGroupAndIsRepairedByTheNextScan)
{
    // 1,800 files: more rows than the tables hold before they must grow twice.
    const QStringList expected = MakePairs(600);
    const QString mount = home.path() + QStringLiteral("/cachefs");
    QDir().mkpath(mount);
    for (const off_t room : {off_t(0), off_t(96 * 1024)}) {
        const int code = runInChild([&]() -> int {
            // A small file system of the test's own where it may mount one;
            // else a file-size limit whose signal is ignored (EFBIG).
            const QByteArray where = platform::nameToBytes(mount);
            const bool tmpfs = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                && ::mount("tmpfs", where.constData(), "tmpfs", 0, "size=2m") == 0;
            std::printf("cache on %s, room %lld\n", tmpfs ? "tmpfs" : "a file-size limit", (long long)room);
            zt::test::CacheFolders folders(mount + QStringLiteral("/work"));
            QDir().mkpath(folders.backup());
            auto set = std::make_unique<DBLiteTableSet>(folders.db(), 7);
            set->StartOpenDb(0, false);
            if (zt::test::waitForOpening(*set) != DBLiteTableSet::kOpenReady)
                return 10;
            set->RegisterThreadOnTables();
            gDBLiteTableSet.store(set.get());
            const QString filler = mount + QStringLiteral("/filler");
            if (tmpfs) {
                fillUp(filler, room);
            } else {
                std::signal(SIGXFSZ, SIG_IGN);
                off_t largest = 0;
                for (const QFileInfo& file : QDir(folders.db()).entryInfoList(QDir::Files))
                    largest = std::max<off_t>(largest, file.size());
                const struct rlimit limit {rlim_t(largest + room), RLIM_INFINITY};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }

            ResetCacheWriteRefusal();
            const qsizetype refusalsBefore = logCapture.count(QStringLiteral("Cache database refuses new rows"));
            auto full = MakePool();
            if (!RunToEnd(*full))
                return 11;
            if (Groups(*full) != expected)
                return 12;
            // One Error for the whole scan (the log file also holds the
            // lines of the runs before this one).
            if (logCapture.count(QStringLiteral("Cache database refuses new rows")) != refusalsBefore + 1)
                return 13;
            if (CacheWriteRefusal().isEmpty())
                return 14;
            if (scan.Left.Total() != 0)
                return 15;
            full.reset();

            // Room again.
            QFile::remove(filler);
            const struct rlimit none {RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &none);
            ResetCacheWriteRefusal();
            auto again = MakePool();
            if (!RunToEnd(*again) || Groups(*again) != expected)
                return 20;
            if (!CacheWriteRefusal().isEmpty())
                return 21;
            again.reset();

            // Closed and opened again: nothing was damaged, and every hash
            // comes from the cache now.
            gDBLiteTableSet.store(nullptr);
            set->UnregisterThreadOnTables();
            set.reset();
            set = std::make_unique<DBLiteTableSet>(folders.db(), 7);
            set->StartOpenDb(0, false);
            if (zt::test::waitForOpening(*set) != DBLiteTableSet::kOpenReady)
                return 30;
            set->RegisterThreadOnTables();
            gDBLiteTableSet.store(set.get());
            auto cached = MakePool();
            ReadCounter read;
            const bool ended = RunToEnd(*cached);
            const bool same = Groups(*cached) == expected;
            cached.reset();
            gDBLiteTableSet.store(nullptr);
            set->UnregisterThreadOnTables();
            if (!ended || !same)
                return 31;
            return read.Bytes() == 0 ? 0 : 32;
        });
        EXPECT_EQ(code, 0) << "room " << room;
    }
}

} // namespace
