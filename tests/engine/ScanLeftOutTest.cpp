// The exact pool on conditions a user meets outside generated trees: a file
// removed between the walk and the hashing, a cache whose disk is full. No
// item may drop out without a word, and a full cache must not change the
// groups.

#include "engine/ScanFileX.h"
#include "engine/ScanFileXTestSupport.h"

#include "db/DBLiteDescTestSupport.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemKey.h"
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

// Changed after the walk listed it: the file that the hashing would open is
// no longer the one listed with its size, so it is left out of the search
// and counted, never grouped under the figures it was listed with.
TEST_F(ScanLeftOutTest, AFileChangedBeforeItsHashingIsLeftOutNeverGroupedWrongly)
{
    struct Case {
        const char* Name;
        qsizetype Size;
        std::function<void(const DiskTree&)> Change;
    };
    const Case cases[] = {
        // CRC1 covers a 4,096-byte file whole: read again as listed, the
        // grown file would match its old twin.
        {"grown", 4096, [](const DiskTree& t) { t.Patch(QStringLiteral("a/twin"), 4096, QByteArray(22, 'x')); }},
        {"shrunk", 9000,
         [](const DiskTree& t) {
             ASSERT_EQ(::truncate(platform::nameToBytes(t.Path(QStringLiteral("a/twin"))).constData(), 4096), 0);
         }},
        // Opened, the link reaches the twin itself: one file, never a pair.
        {"replaced by a link to its twin", 5000,
         [](const DiskTree& t) {
             ASSERT_TRUE(QFile::remove(t.Path(QStringLiteral("a/twin"))));
             t.SymLink(QStringLiteral("b/twin"), QStringLiteral("a/twin"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        tree = std::make_unique<DiskTree>(home.path() + QStringLiteral("/tree-") + QString::number(qHash(c.Name)));
        paths.clear();
        const uint64_t changedBefore = scan.Left.Count(eScanSkip::Changed);
        const uint64_t leftBefore = scan.Left.Total();
        const QStringList expected = MakePairs(2);
        const QByteArray twin = RandomBytes(c.Size, 7);
        paths << tree->Write(QStringLiteral("a/twin"), twin) << tree->Write(QStringLiteral("b/twin"), twin);
        auto pool = MakePool();
        // The seam: the walk is over, the hashing has not begun.
        c.Change(*tree);
        ASSERT_TRUE(RunToEnd(*pool));

        EXPECT_EQ(Groups(*pool), expected);
        EXPECT_EQ(scan.Left.Count(eScanSkip::Changed), changedBefore + 1);
        EXPECT_EQ(scan.Left.Total(), leftBefore + 1);
        EXPECT_TRUE(scan.Left.Lines().contains(
            QStringLiteral("Files changed during the search: %1").arg(changedBefore + 1)));
        EXPECT_EQ(logCapture.count(QStringLiteral("Exception")), 0);
    }
    EXPECT_EQ(logCapture.count(QStringLiteral("File skipped: changed during the search.")), 3);
}

// The process's cache in a folder of the test's own, opened for as long as
// the object lives, so that a test can close it, change its files and open
// it again as a later run of the program would.
class CacheInFolder {
public:
    explicit CacheInFolder(const QString& root) : folders_(root), set_(folders_.db(), 7)
    {
        set_.StartOpenDb(0, false);
        opened_ = zt::test::waitForOpening(set_) == DBLiteTableSet::kOpenReady;
        if (!opened_)
            return;
        set_.RegisterThreadOnTables();
        gDBLiteTableSet.store(&set_);
    }
    ~CacheInFolder()
    {
        gDBLiteTableSet.store(nullptr);
        if (opened_)
            set_.UnregisterThreadOnTables();
    }
    bool Opened() const { return opened_; }

private:
    zt::test::CacheFolders folders_;
    DBLiteTableSet set_;
    bool opened_ = false;
};

class ScanCacheTrustTest : public ScanLeftOutTest {
protected:
    void SetUp() override
    {
        ScanLeftOutTest::SetUp();
        // The fixture's own cache gives way to one this test closes and opens.
        cache.reset();
        cacheRoot = home.path() + QStringLiteral("/cache");
    }

    // Pairs of equal 5,000-byte files, each with a file of its size that
    // shares its first 4,096 bytes only: the whole-file hash decides.
    QStringList MakeLongPairs(int pairs)
    {
        QStringList expected;
        for (int i = 0; i < pairs; ++i) {
            const QByteArray data = RandomBytes(5000, quint32(100 + i));
            QByteArray near = data;
            near[4500] = char(near[4500] ^ 0x01);
            const QString a = QStringLiteral("a/%1").arg(i);
            const QString b = QStringLiteral("b/%1").arg(i);
            paths << tree->Write(a, data) << tree->Write(b, data) << tree->Write(QStringLiteral("c/%1").arg(i), near);
            expected.append(a + u' ' + b);
        }
        expected.sort();
        return expected;
    }

    // One scan over the cache as it is on disk: its groups, what it read.
    struct Outcome {
        QStringList Groups;
        uint64_t BytesRead = 0;
        uint64_t DroppedRows = 0;
    };
    Outcome ScanOnce()
    {
        CacheInFolder opened(cacheRoot);
        EXPECT_TRUE(opened.Opened());
        // What a scan's start does.
        ResetCacheWriteRefusal();
        auto pool = MakePool();
        ReadCounter read;
        EXPECT_TRUE(RunToEnd(*pool));
        return {Groups(*pool), read.Bytes(), DroppedCacheRows()};
    }

    QString TableFile(const char* name) const { return cacheRoot + QStringLiteral("/DB/") + QLatin1String(name); }

    QString cacheRoot;
};

// Sets a file's last-write time back to what it was.
void restoreTime(const QString& path, const struct timespec& modified)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, platform::nameToBytes(path).constData(), times, 0), 0);
}

struct timespec modifiedTime(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(platform::nameToBytes(path).constData(), &st), 0);
    return st.st_mtim;
}

// A file given other content with its size and last-write time restored
// (what a tag editor that keeps a file's date does), or another file put in
// its place the same way: the next scan must not take its hashes from the
// cache. The change time tells the first, the inode the second.
TEST_F(ScanCacheTrustTest, AFileRewrittenWithItsSizeAndTimeRestoredIsReadAgain)
{
    struct Case {
        const char* Name;
        bool Replace; // a new file renamed over it, instead of a write in place
    };
    const Case cases[] = {{"rewritten in place", false}, {"replaced by another file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        tree = std::make_unique<DiskTree>(home.path() + QStringLiteral("/tree-") + QString::number(int(c.Replace)));
        paths.clear();
        QDir(cacheRoot).removeRecursively();
        const QStringList expected = MakeLongPairs(2);
        ASSERT_EQ(ScanOnce().Groups, expected);
        const Outcome cached = ScanOnce();
        ASSERT_EQ(cached.Groups, expected);
        ASSERT_EQ(cached.BytesRead, 0u);

        // b/0 keeps its size and date but no longer equals a/0.
        const QString changed = tree->Path(QStringLiteral("b/0"));
        const struct timespec modified = modifiedTime(changed);
        const QByteArray other = RandomBytes(5000, 999);
        if (c.Replace) {
            const QString fresh = tree->Write(QStringLiteral("fresh"), other);
            restoreTime(fresh, modified);
            ASSERT_EQ(::rename(platform::nameToBytes(fresh).constData(), platform::nameToBytes(changed).constData()), 0);
        } else {
            tree->Write(QStringLiteral("b/0"), other);
            restoreTime(changed, modified);
        }
        QStringList rest = expected;
        rest.removeAll(QStringLiteral("a/0 b/0"));
        const Outcome after = ScanOnce();
        EXPECT_EQ(after.Groups, rest);
        // That file alone was read again, and not as a damaged row.
        EXPECT_GT(after.BytesRead, 0u);
        EXPECT_LE(after.BytesRead, 5000u);
        EXPECT_EQ(after.DroppedRows, 0u);
    }
}

// The first byte of each field of every files-table row flipped, one field
// at a time, in the table file between two runs: no group changes, the
// damaged rows count as absent (their files read again and the rows
// written anew, so the run after reads nothing), and the run says how many
// it dropped. A flipped path key leaves its row unfound instead: the file
// then gets a new row, and nothing is dropped.
TEST_F(ScanCacheTrustTest, ASingleFlippedByteInAnyFieldOfAnyRowChangesNoGroup)
{
    const QStringList expected = MakeLongPairs(2);
    ASSERT_EQ(ScanOnce().Groups, expected);
    const QString table = TableFile("TF.dbl");
    QFile pristineFile(table);
    ASSERT_TRUE(pristineFile.open(QIODevice::ReadOnly));
    const QByteArray pristine = pristineFile.readAll();
    pristineFile.close();

    // Where each file's row data starts: at its path key.
    std::vector<qsizetype> rows;
    for (const QString& path : paths) {
        const TPathKey key = TextKey128(path);
        const qsizetype at = pristine.indexOf(QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())));
        ASSERT_GT(at, 0) << path.toStdString();
        rows.push_back(at);
    }
    for (uint32_t field = 0; field < kTfOffsets.size(); ++field) {
        SCOPED_TRACE(field);
        QByteArray damaged = pristine;
        for (const qsizetype row : rows)
            damaged[row + kTfOffsets[field]] = char(damaged[row + kTfOffsets[field]] ^ 0x20);
        QDir(cacheRoot + QStringLiteral("/DB_BCK")).removeRecursively();
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(damaged), damaged.size());
        file.close();

        const Outcome after = ScanOnce();
        EXPECT_EQ(after.Groups, expected);
        EXPECT_EQ(after.DroppedRows, field == kTfPathKey ? 0u : uint64_t(rows.size()));
        const Outcome again = ScanOnce();
        EXPECT_EQ(again.Groups, expected);
        EXPECT_EQ(again.BytesRead, 0u);
        EXPECT_EQ(again.DroppedRows, 0u);
    }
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
            std::fprintf(stderr, "cache on %s, room %lld\n", tmpfs ? "tmpfs" : "a file-size limit", (long long)room);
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
