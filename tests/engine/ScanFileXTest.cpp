/*
 * Runs the exact-files pool over real files in the fixture's temporary tree, with an open cache
 * and a recording scan. Each test builds a pool with one device list, adds items made from files
 * on disk, starts it and polls the scan's reported statuses until it ended, and only then lets the
 * scan deliver what was posted. It then checks the groups found, that every group reached the scan
 * in one WM_SCAN_GROUPS batch, the bytes read, the stored hashes and the log lines.
 * Hooks.BeforeRun lets tests inject a thrown fault, a delay, a stop or a pause into workers, so
 * crashes, stops, pauses and out-of-order finishing are driven through the same path.
 */
#include "engine/ScanFileX.h"
#include "engine/ScanFileXThread.h"
#include "engine/ScanFileXTestSupport.h"

#include "engine/ScanCompare2CRC.h"
#include "foundation/ContentHash.h"
#include "model/ScanGroupItemsList.h"
#include "platform/FileNames.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <tuple>

using namespace scanfilextest;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A group as the test names it: its items' paths below the tree, sorted.
using PathSet = QStringList;

// Every test gets an identical-files scan with the all-files CRC criterion, up to three workers, a
// FakeScanX that the pool reads for its search and folder modes, and the list of paths it wrote.
class ScanFileXTest : public DiskItemFixture {
protected:
    void SetUp() override
    {
        // Base setup first: it makes the tree and opens the cache that the items added below are
        // stored in.
        DiskItemFixture::SetUp();
        scan.Crit.Mode = smIdentical;
        scan.Crit.CritAllFilesCRC = true;
        scan.Crit.Update();
        // Three scan threads against a default list limit of four; tests that need another count
        // set MaxThreads themselves.
        scan.MaxThreads = 3;
    }

    std::unique_ptr<TScanFileX> MakePool(int32_t maxWorkers = 4)
    {
        // One list named "0-/" is the pool's only device, which is why every helper and check uses
        // Devices[0].
        auto pool = std::make_unique<TScanFileX>(scan, scanX, skFiles);
        pool->Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("0-/"), *pool, maxWorkers, false));
        return pool;
    }

    // Goes through FoundOnDisk, so a symbolic link's item carries its target's size, identity and
    // times, as the identification would hand it over.
    TScanItem* Add(TScanFileX& pool, const QString& path) { return DiskItem(pool, *pool.Devices[0], path); }

    // Items of every file of the tree (links not followed), in a fixed order.
    void AddTree(TScanFileX& pool)
    {
        // treePaths holds paths in writing order, so the pool always gets items in the same order
        // and a run with one worker gives a reference order.
        for (const QString& path : treePaths)
            Add(pool, path);
    }

    // Starts the pool and waits until it has told the scan that it ended.
    // A pool that never ends fails the test instead of hanging it.
    void RunToEnd(TScanFileX& pool)
    {
        // StartScan returns before the workers finish; the end is seen only through the scan's
        // reported statuses.
        pool.StartScan();
        ASSERT_TRUE(WaitForReport(ssEnded)) << "the pool did not end";
        // Posted messages are delivered only after ssEnded was reported, so the handover checks
        // see every batch the pool posted.
        scan.Deliver();
    }

    // Up to 120000 tries one millisecond apart, about two minutes; the status may sit anywhere in
    // Reported, not only last.
    bool WaitForReport(int32_t status)
    {
        for (int i = 0; i < 120000; ++i) {
            {
                // The lock is held only for the lookup and released before sleeping, so pool
                // threads can keep reporting meanwhile.
                std::lock_guard lock(scan.Lock());
                if (std::find(scan.Reported.begin(), scan.Reported.end(), status) != scan.Reported.end())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Sorting the relative paths makes a group compare equal whatever order its items came in.
    PathSet PathsOf(const TGroupItems& group) const
    {
        PathSet paths;
        for (const TScanItem* item : group.Items())
            paths.append(tree->Relative(item->GetLogText(0)));
        paths.sort();
        return paths;
    }

    // Groups are sorted as well, so these checks do not depend on which worker found which group;
    // the order test checks order on its own.
    std::vector<PathSet> GroupsOf(const TScanFileX& pool) const
    {
        std::vector<PathSet> groups;
        for (int32_t i = 0; i < pool.Groups->Count(); ++i)
            groups.push_back(PathsOf(*pool.Groups->At(i)));
        std::sort(groups.begin(), groups.end());
        return groups;
    }

    // Every group of the pool was handed to the scan in exactly one batch,
    // with every item it holds.
    void ExpectEveryGroupHandedOver(const TScanFileX& pool)
    {
        // Counts per group pointer how often a batch announced it as new; a count above one would
        // mean a group handed over twice.
        std::map<const TGroupItems*, int> newGroups;
        // Collects items of new groups and items a batch added to groups already handed over, so
        // an item joining later still counts.
        std::set<const TScanItem*> reported;
        for (const auto& posted : scan.PostedMessages) {
            if (posted.Message != WM_SCAN_GROUPS || posted.Update == nullptr)
                continue;
            for (const TGroupItems* group : posted.Update->NewGroups) {
                ++newGroups[group];
                reported.insert(group->Items().begin(), group->Items().end());
            }
            reported.insert(posted.Update->GroupedItems.begin(), posted.Update->GroupedItems.end());
        }
        // Equal sizes, with each of the pool's groups seen exactly once, also rule out a posted
        // group the pool does not hold.
        ASSERT_EQ(int32_t(newGroups.size()), pool.Groups->Count());
        for (int32_t i = 0; i < pool.Groups->Count(); ++i) {
            const TGroupItems* group = pool.Groups->At(i);
            EXPECT_EQ(newGroups[group], 1);
            for (const TScanItem* item : group->Items())
                EXPECT_TRUE(reported.count(item)) << item->GetLogText(0).toStdString();
        }
    }

    // Duplicates in several folders and scripts, a name that is not UTF-8,
    // same-size different files, files equal but for their last byte, big
    // sparse files that differ only inside a sampled gap, empty files, hard
    // links and a symbolic link.
    void MakeTree()
    {
        // Five copies of one 5000-byte content under names in several scripts, including the
        // non-UTF-8 one.
        const QByteArray x = RandomBytes(5000, 1);
        const QString raw = platform::nameFromBytes("raw\xff/\xfe\xfa.bin");
        for (const QString& name : {QStringLiteral("one/a.bin"), QStringLiteral("two/a.bin"),
                                    QStringLiteral("три/файл.bin"), QStringLiteral("three/Ωmega.bin"), raw})
            treePaths.append(tree->Write(name, x));
        // Same size as the copies but other seeds: same-size files that must stay ungrouped.
        treePaths.append(tree->Write(QStringLiteral("one/y.bin"), RandomBytes(5000, 2)));
        treePaths.append(tree->Write(QStringLiteral("two/z.bin"), RandomBytes(5000, 3)));

        // 4097 bytes, one past the 4096-byte first block: pLast flips the low bit of its byte at
        // index 4096, so its first block equals p's and only the whole-file hash tells two/p.bin
        // apart.
        const QByteArray p = RandomBytes(4097, 4);
        QByteArray pLast = p;
        pLast[4096] = char(pLast[4096] ^ 1);
        treePaths.append(tree->Write(QStringLiteral("one/p.bin"), p));
        treePaths.append(tree->Write(QStringLiteral("two/p.bin"), pLast));
        treePaths.append(tree->Write(QStringLiteral("three/p.bin"), p));

        // Exactly 4096 bytes, the size at which the first block is the whole file.
        const QByteArray f = RandomBytes(4096, 5);
        treePaths.append(tree->Write(QStringLiteral("one/f.bin"), f));
        treePaths.append(tree->Write(QStringLiteral("日本/f.bin"), f));

        for (const QString& name :
             {QStringLiteral("one/e.txt"), QStringLiteral("two/e.txt"), QStringLiteral("three/e.txt")})
            treePaths.append(tree->Write(name, QByteArray()));

        // Three 60 MiB sparse files with the same mark at offset 100; two/s.img gets the mark
        // again past its first 4096 bytes and one block, halfway into the sampled gap, and must
        // still be kept out of the group of one/s.img and three/s.img.
        const qint64 size = 60 * kMiB;
        const THashSettings settings = ReadHashSettings();
        const qint64 inGap = 4096 + settings.BlockSize + SampledHashGap(uint64_t(size), settings) / 2;
        const QByteArray mark = RandomBytes(16, 6);
        treePaths.append(tree->Sparse(QStringLiteral("one/s.img"), size, 100, mark));
        treePaths.append(tree->Sparse(QStringLiteral("two/s.img"), size, 100, mark));
        tree->Patch(QStringLiteral("two/s.img"), inGap, mark);
        treePaths.append(tree->Sparse(QStringLiteral("three/s.img"), size, 100, mark));

        // A file and a hard link to it, which are expected to group together; the symbolic link
        // points at one of the five copies.
        treePaths.append(tree->Write(QStringLiteral("one/h.bin"), RandomBytes(6000, 7)));
        treePaths.append(tree->HardLink(QStringLiteral("one/h.bin"), QStringLiteral("two/h.bin")));
        treePaths.append(tree->SymLink(QStringLiteral("one/a.bin"), QStringLiteral("links/l.bin")));
    }

    // The tree's groups: the copies of one content, the link's target among
    // them and never the link (one file, shown by its own path).
    void ExpectTreeGroups(const TScanFileX& pool)
    {
        const QString raw = platform::nameFromBytes("raw\xff/\xfe\xfa.bin");
        std::vector<PathSet> groups = GroupsOf(pool);
        // The group of the five copies is found by one member, checked apart and removed, so the
        // rest can be compared as a whole list.
        const auto xGroup = std::find_if(groups.begin(), groups.end(),
                                         [](const PathSet& g) { return g.contains(QStringLiteral("two/a.bin")); });
        ASSERT_NE(xGroup, groups.end());
        PathSet x = *xGroup;
        groups.erase(xGroup);
        PathSet expectedX{QStringLiteral("one/a.bin"), QStringLiteral("three/Ωmega.bin"),
                          QStringLiteral("two/a.bin"), QStringLiteral("три/файл.bin"), raw};
        expectedX.sort();
        EXPECT_EQ(x, expectedX);

        std::vector<PathSet> expected = {
            {QStringLiteral("one/e.txt"), QStringLiteral("three/e.txt"), QStringLiteral("two/e.txt")},
            {QStringLiteral("one/f.bin"), QStringLiteral("日本/f.bin")},
            {QStringLiteral("one/h.bin"), QStringLiteral("two/h.bin")},
            {QStringLiteral("one/p.bin"), QStringLiteral("three/p.bin")},
            {QStringLiteral("one/s.img"), QStringLiteral("three/s.img")},
        };
        // Sorted as GroupsOf sorts, so the comparison ignores group order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(groups, expected);
    }

    // The progress of a pool that ran to its end reaches its end, runs of
    // dead workers included.
    static void ExpectEveryPositionDone(TScanFileX& pool)
    {
        // Both counters start at zero, so only this pool's progress is compared.
        int32_t done = 0;
        int32_t total = 0;
        pool.AddProgress(done, total);
        EXPECT_EQ(done, total);
    }

    int32_t Status(const TScanFileX& pool)
    {
        // Read under the scan's lock, the one WaitForReport takes while workers report.
        std::lock_guard lock(scan.Lock());
        return pool.Status;
    }

    // Hash algorithm 4 unless a test sets Algo.
    ExactScan scan;
    FakeScanX scanX;
    scangrouptest::ScopedDiskList disks;
    // Filled by MakeTree or by a test, in the order AddTree adds them.
    QStringList treePaths;
};

// The first pool lives in its own scope, so it is gone before its "Ending GP(0) Scan." line is
// counted and before the second scan runs.
TEST_F(ScanFileXTest, GroupsATreeExactlyAndAgainFromTheCacheWithoutReading)
{
    MakeTree();
    {
        auto pool = MakePool();
        AddTree(*pool);
        RunToEnd(*pool);
        EXPECT_EQ(Status(*pool), ssEnded);
        ExpectTreeGroups(*pool);
        ExpectEveryGroupHandedOver(*pool);
        // Under algorithm 4 no group is marked for a byte check, unlike the algorithm-1 test
        // below.
        for (int32_t i = 0; i < pool->Groups->Count(); ++i)
            EXPECT_FALSE(pool->Groups->At(i)->bNeedsByteCheck);
        // The hard links know what they are.
        for (const auto& item : pool->Devices[0]->Items)
            EXPECT_EQ(item->Identity().IsHardLink(), *item->Name == QStringLiteral("h.bin"))
                << item->GetLogText(0).toStdString();
    }
    EXPECT_EQ(logCapture.count(QStringLiteral("Ending GP(0) Scan.")), 1);

    // A second scan of the unchanged tree: the cache answers every hash.
    scan.Reported.clear();
    // Reported was cleared just above so the next wait cannot return on the first pool's ssEnded;
    // posted messages are cleared so only the second pool's batches remain.
    scan.PostedMessages.clear();
    auto again = MakePool();
    AddTree(*again);
    // Made after the items were added, so only reading during the run counts, and every hash must
    // come from the cache.
    ReadCounter read;
    RunToEnd(*again);
    EXPECT_EQ(read.Bytes(), 0u);
    ExpectTreeGroups(*again);
}

// The link's own size and time say nothing of its content: rewriting the
// target must make the link's cached hashes obsolete, or the link would stay
// "identical" to a file it no longer matches.
TEST_F(ScanFileXTest, ALinkIsHashedAgainOnceItsTargetChanged)
{
    const QByteArray x = RandomBytes(6000, 1);
    const QString copy = tree->Write(QStringLiteral("one/a.bin"), x);
    const QString target = tree->Write(QStringLiteral("elsewhere/t.bin"), x);
    const QString link = tree->SymLink(QStringLiteral("elsewhere/t.bin"), QStringLiteral("links/l.bin"));
    // A new pool each time, with reports cleared so each wait sees its own end.
    const auto scanOnce = [&] {
        scan.Reported.clear();
        scan.PostedMessages.clear();
        auto pool = MakePool();
        Add(*pool, copy);
        Add(*pool, link);
        RunToEnd(*pool);
        return GroupsOf(*pool);
    };
    // The link groups with the copy because its target holds the same bytes.
    EXPECT_EQ(scanOnce(), (std::vector<PathSet>{{QStringLiteral("links/l.bin"), QStringLiteral("one/a.bin")}}));

    // Same size, other content, a later time; the link itself is untouched.
    tree->Write(QStringLiteral("elsewhere/t.bin"), RandomBytes(6000, 2));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pushing the time a minute ahead makes it differ from the first scan's even when the rewrite
    // lands in the same clock tick.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    // Same size, other content: the link's stale hashes would still group it, so an empty result
    // shows it was hashed again.
    EXPECT_TRUE(scanOnce().empty());
}

TEST_F(ScanFileXTest, ManySameSizeFilesAreHashedOnceEach)
{
    // 201 files of one size, two of them equal: each file's first block is
    // hashed once, and the whole file only of the two that share it. Each
    // hash computed logs one "Processing file".
    for (int i = 0; i < 200; ++i)
        treePaths.append(tree->Write(QStringLiteral("many/%1.bin").arg(i), RandomBytes(5000, 100 + quint32(i))));
    // Seed 100 is the seed of many/0.bin, so this copy matches it and no other file.
    treePaths.append(tree->Write(QStringLiteral("many/copy.bin"), RandomBytes(5000, 100)));
    auto pool = MakePool();
    AddTree(*pool);
    // With this counter the read bound is 201 × 4096 + 2 × 65536 = 954,368 bytes.
    ReadCounter read;
    RunToEnd(*pool);
    ASSERT_EQ(GroupsOf(*pool), (std::vector<PathSet>{{QStringLiteral("many/0.bin"), QStringLiteral("many/copy.bin")}}));
    // CRC1 of each file, then CRC2 of the two equal ones only.
    EXPECT_LE(read.Bytes(), uint64_t(201 * 4096 + 2 * 65536));
    // 203 lines: one first-block hash per file, 201, plus the whole-file hashes of the two equal
    // files.
    EXPECT_EQ(logCapture.count(QStringLiteral("Processing file")), 201 + 2);
}

// A file whose first block matches another's is read whole through the open
// its first block was read with. Sizes about the first block, and one past a
// reading window: the groups, and the hashes stored, are those of hashing
// each file by its path, under every algorithm; a file alone in its first
// block's bucket gets no whole-file hash (above 4096 bytes), a file of at
// most 4096 bytes takes its first block's as its whole-file hash.
TEST_F(ScanFileXTest, OneOpenPerFileStoresWhatHashingByPathStores)
{
    // Every algorithm gets its own pool and folders, so no file is cached from an earlier pass.
    for (const int32_t algo : {1, 2, 3, 4}) {
        SCOPED_TRACE(algo);
        scan.Algo = algo;
        scan.Reported.clear();
        auto pool = MakePool();
        std::vector<PathSet> expectedGroups;
        std::map<QString, bool> wholeFileExpected;
        // For 4097 bytes, c differs only at index 4096, so its first block matches a's and it is
        // hashed whole; d's first block stands alone, so it gets no whole-file hash. At 4095 or
        // 4096 bytes every file takes its first block's hash as whole.
        for (const qint64 size : {qint64(4095), qint64(4096), qint64(4097), kMiB + 1}) {
            const QString folder = QStringLiteral("open%1/%2/").arg(algo).arg(size);
            const QByteArray a = RandomBytes(size, quint32(size));
            QByteArray lastByte = a;
            // Flips the low bit of the last byte only.
            lastByte[size - 1] = char(lastByte[size - 1] ^ 1);
            const bool bigger = size > 4096;
            for (const auto& [name, content, whole] :
                 {std::tuple{"a.bin", a, true}, std::tuple{"b.bin", a, true},
                  std::tuple{"c.bin", lastByte, true}, std::tuple{"d.bin", RandomBytes(size, 7), !bigger}}) {
                const QString path = tree->Write(folder + QLatin1String(name), content);
                Add(*pool, path);
                wholeFileExpected[path] = whole;
            }
            // Only a and b are equal at each size; d uses seed 7 at every size, but files of other
            // sizes are never compared.
            expectedGroups.push_back({folder + QStringLiteral("a.bin"), folder + QStringLiteral("b.bin")});
        }
        RunToEnd(*pool);
        std::sort(expectedGroups.begin(), expectedGroups.end());
        EXPECT_EQ(GroupsOf(*pool), expectedGroups);

        THashSettings settings = ReadHashSettings();
        // The reference hashes use the pass's algorithm, or they would not match what the pool
        // stored.
        settings.HashAlgo = algo;
        for (const auto& item : pool->Devices[0]->Items) {
            const QString path = item->GetLogText(0);
            SCOPED_TRACE(tree->Relative(path).toStdString());
            const DBLiteFileRecord row = Stored(*item);
            const std::optional<uint64_t> first = HashFirstBlock(path, item->Size, settings, nullptr);
            ASSERT_TRUE(first);
            EXPECT_EQ(row.Get(kTfHasCrc1), 1u);
            EXPECT_EQ(row.Get(kTfCrc1), *first);
            EXPECT_EQ(row.Get(kTfHasCrc2), wholeFileExpected[path] ? 1u : 0u);
            if (row.Get(kTfHasCrc2) != 0) {
                const std::optional<uint64_t> whole =
                    item->Size > 4096 ? HashWholeFile(path, item->Size, first, settings, nullptr) : first;
                EXPECT_EQ(row.Get(kTfCrc2), whole);
            }
        }
    }
}

TEST_F(ScanFileXTest, ToleranceLetsAnItemJoinThroughAnyMember)
{
    // A fresh criteria object drops the all-files CRC from SetUp, so only size, within 5 percent,
    // decides.
    scan.Crit = TScanCriteria();
    scan.Crit.Mode = smIdentical;
    scan.Crit.CritFileSize.bActive = true;
    scan.Crit.CritFileSize.Unit = vuPercent;
    scan.Crit.CritFileSize.Value = 5;
    scan.Crit.Update();
    auto pool = MakePool();
    ASSERT_TRUE(pool->bTolerance);
    // A-B and B-C are within 5 %, A-C is not; no content is read.
    TScanItem* a = Add(*pool, tree->Write(QStringLiteral("tol/a.bin"), QByteArray(100, 'a')));
    TScanItem* b = Add(*pool, tree->Write(QStringLiteral("tol/b.bin"), QByteArray(104, 'b')));
    TScanItem* c = Add(*pool, tree->Write(QStringLiteral("tol/c.bin"), QByteArray(108, 'c')));
    ReadCounter read;
    RunToEnd(*pool);
    // The contents differ, yet one group forms: no byte is read when size alone decides.
    EXPECT_EQ(read.Bytes(), 0u);
    ASSERT_EQ(pool->Groups->Count(), 1);
    // Item order is exact, b first, not sorted.
    EXPECT_EQ(pool->Groups->At(0)->Items(), (std::vector<TScanItem*>{b, a, c}));
    ExpectEveryGroupHandedOver(*pool);
}

TEST_F(ScanFileXTest, SearchFilesModeComparesOnlyRunsWithAListedFile)
{
    scanX.bSearchFiles = true;
    const QByteArray content = RandomBytes(5000, 20);
    // Equal contents either way; only whether b is listed changes the result.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        scan.Reported.clear();
        auto pool = MakePool();
        Add(*pool, tree->Write(QStringLiteral("list/a.bin"), content));
        Add(*pool, tree->Write(QStringLiteral("list/b.bin"), content))->bFromSearchList = listed;
        RunToEnd(*pool);
        EXPECT_EQ(pool->Groups->Count(), listed ? 1 : 0);
    }
}

TEST_F(ScanFileXTest, GroupsOfThirtyTwoBitHashesAreMarkedForAByteCheck)
{
    // Algorithm 1 is the one whose groups must be marked for a byte check.
    scan.Algo = 1;
    const QByteArray content = RandomBytes(5000, 21);
    auto pool = MakePool();
    Add(*pool, tree->Write(QStringLiteral("crc32/a.bin"), content));
    Add(*pool, tree->Write(QStringLiteral("crc32/b.bin"), content));
    RunToEnd(*pool);
    ASSERT_EQ(pool->Groups->Count(), 1);
    EXPECT_TRUE(pool->Groups->At(0)->bNeedsByteCheck);
}

TEST_F(ScanFileXTest, ADeadWorkerIsReplacedAndItsRunsAreComparedAfterAll)
{
    MakeTree();
    auto pool = MakePool();
    AddTree(*pool);
    std::atomic<bool> fired{false};
    pool->Hooks.BeforeRun = [&fired](TScanFileXTh&) {
        // exchange returns false only for the first caller across all workers, so exactly one
        // worker throws.
        if (!fired.exchange(true))
            throw std::runtime_error("injected fault");
    };
    RunToEnd(*pool);
    EXPECT_EQ(Status(*pool), ssEnded);
    ExpectTreeGroups(*pool);
    ExpectEveryGroupHandedOver(*pool);
    EXPECT_EQ(logCapture.count(QStringLiteral("injected fault")), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("Thread crash!")), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("Restarting new thread to replace thread crash")), 1);
    // The replacement worker leaves nothing uncompared, so the groups match a clean run.
    EXPECT_EQ(logCapture.count(QStringLiteral("Runs left uncompared")), 0);
    ExpectEveryPositionDone(*pool);
}

TEST_F(ScanFileXTest, AWorkerThatDiesOnEveryShareCannotKeepThePoolRunning)
{
    MakeTree();
    auto pool = MakePool();
    AddTree(*pool);
    // Every worker, replacements included, throws; the pool still ends and its progress reaches
    // the total.
    pool->Hooks.BeforeRun = [](TScanFileXTh&) { throw std::runtime_error("injected fault"); };
    RunToEnd(*pool);
    EXPECT_EQ(Status(*pool), ssEnded);
    EXPECT_EQ(pool->Groups->Count(), 0);
    EXPECT_GE(logCapture.count(QStringLiteral("Runs left uncompared")), 1);
    ExpectEveryPositionDone(*pool);
}

TEST_F(ScanFileXTest, TheLastWorkerDyingAfterAStopEndsThePool)
{
    MakeTree();
    // One worker, so the one that dies after the stop is the last.
    scan.MaxThreads = 1;
    auto pool = MakePool();
    AddTree(*pool);
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopCalled = false;
    pool->Hooks.BeforeRun = [&](TScanFileXTh&) {
        std::unique_lock lock(mutex);
        // Waiting on the flag, not just the signal, keeps a notify sent before the worker waits
        // from being lost.
        stopped.wait(lock, [&] { return stopCalled; });
        throw std::runtime_error("injected fault");
    };
    // Stop comes while the only worker is held in the hook, so its crash follows the stop and must
    // not be replaced.
    pool->StartScan();
    pool->Stop();
    {
        std::lock_guard lock(mutex);
        stopCalled = true;
    }
    stopped.notify_all();
    ASSERT_TRUE(WaitForReport(ssEnded)) << "the pool did not end";
    scan.Deliver();
    EXPECT_EQ(Status(*pool), ssAboarted);
    EXPECT_EQ(logCapture.count(QStringLiteral("Restarting new thread")), 0);
}

TEST_F(ScanFileXTest, APoolStoppedBeforeItsTurnEndsAbortedWithoutComparing)
{
    MakeTree();
    auto pool = MakePool();
    AddTree(*pool);
    // Stopped before it starts: StartScan itself sets the aborted status, checked without waiting.
    pool->Stop();
    pool->StartScan();
    EXPECT_EQ(Status(*pool), ssAboarted);
    EXPECT_EQ(pool->Groups->Count(), 0);
    EXPECT_EQ(logCapture.count(QStringLiteral("thread(s) started")), 0);
}

// Many runs of one size each, cut into several shares: with workers slowed
// at random, the groups come in the order of the list, each with its master
// first, as one worker gives them, and reach the page in that order.
TEST_F(ScanFileXTest, TheGroupsOrderDoesNotHangOnWhichWorkerFinishesFirst)
{
    // 120 sizes of four files each: seed size*2 + file%2 makes files 0 and 2, and 1 and 3, equal,
    // two groups per size, 240 in all.
    for (int size = 0; size < 120; ++size)
        for (int file = 0; file < 4; ++file)
            treePaths.append(tree->Write(QStringLiteral("s%1/f%2.bin").arg(size).arg(file),
                                         RandomBytes(2000 + size, quint32(size * 2 + file % 2))));
    const auto run = [this](int32_t workers) {
        scan.Reported.clear();
        scan.PostedMessages.clear();
        scan.MaxThreads = workers;
        // Workers set both the scan's thread count and the list's limit.
        auto pool = MakePool(workers);
        AddTree(*pool);
        pool->Hooks.BeforeRun = [](TScanFileXTh&) {
            // Each worker thread has its own generator and sleeps up to 2 ms before each run,
            // scrambling which finishes first.
            thread_local std::mt19937 random{std::random_device{}()};
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(random)));
        };
        RunToEnd(*pool);
        // In the pool's own order, not sorted, since the order itself is under test.
        std::vector<QStringList> inList;
        for (int32_t i = 0; i < pool->Groups->Count(); ++i) {
            QStringList paths;
            for (const TScanItem* item : pool->Groups->At(i)->Items())
                paths.append(tree->Relative(item->GetLogText(0)));
            inList.push_back(paths);
        }
        std::vector<QStringList> posted;
        for (const auto& message : scan.PostedMessages)
            if (message.Message == WM_SCAN_GROUPS && message.Update != nullptr)
                for (const TGroupItems* group : message.Update->NewGroups)
                    posted.push_back({tree->Relative(group->Items().front()->GetLogText(0))});
        EXPECT_EQ(posted.size(), inList.size());
        for (size_t i = 0; i < std::min(posted.size(), inList.size()); ++i)
            EXPECT_EQ(posted[i].front(), inList[i].front()) << i;
        return inList;
    };
    // One worker's result is the reference that three four-worker runs must reproduce exactly.
    const auto alone = run(1);
    ASSERT_EQ(alone.size(), 240u);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(run(4), alone);
    }
}

TEST_F(ScanFileXTest, AStopInTheMiddleHandsOverEveryGroupFound)
{
    MakeTree();
    auto pool = MakePool();
    AddTree(*pool);
    std::atomic<int> runs{0};
    TScanFileX* target = pool.get();
    // Counted atomically since workers call the hook concurrently; the fourth call stops the pool
    // mid-scan.
    pool->Hooks.BeforeRun = [&runs, target](TScanFileXTh&) {
        if (++runs == 4)
            target->Stop();
    };
    RunToEnd(*pool);
    EXPECT_EQ(Status(*pool), ssAboarted);
    EXPECT_GT(pool->Groups->Count(), 0);
    ExpectEveryGroupHandedOver(*pool);
}

TEST_F(ScanFileXTest, PausesWhenEveryWorkerStoppedAndFinishesAfterResume)
{
    MakeTree();
    auto pool = MakePool();
    AddTree(*pool);
    std::atomic<bool> asked{false};
    TScanFileX* target = pool.get();
    pool->Hooks.BeforeRun = [&asked, target](TScanFileXTh&) {
        if (!asked.exchange(true)) {
            // Only the first call asks for the pause, which must be accepted.
            EXPECT_TRUE(target->Pause());
        }
    };
    pool->StartScan();
    ASSERT_TRUE(WaitForReport(ssPause)) << "the pool did not pause";
    EXPECT_EQ(Status(*pool), ssPause);
    // A second pause while paused is refused, and resume is accepted.
    EXPECT_FALSE(pool->Pause());
    EXPECT_TRUE(pool->Resume());
    ASSERT_TRUE(WaitForReport(ssEnded)) << "the pool did not end";
    scan.Deliver();
    EXPECT_EQ(Status(*pool), ssEnded);
    ExpectTreeGroups(*pool);
}

TEST_F(ScanFileXTest, WorkersEndingWhileAPauseIsOnItsWayEndThePoolAsARun)
{
    // The only run is skipped (no listed file), so the worker meets no pause
    // point after the pause was asked, and ends.
    scanX.bSearchFiles = true;
    // With one-item groups shown, the two unlisted items come out as two groups once the pool ends
    // normally.
    scan.Crit.DisplayGroupsWith1Item = true;
    scan.MaxThreads = 1;
    const QByteArray content = RandomBytes(5000, 22);
    auto pool = MakePool();
    Add(*pool, tree->Write(QStringLiteral("pausing/a.bin"), content));
    Add(*pool, tree->Write(QStringLiteral("pausing/b.bin"), content));
    TScanFileX* target = pool.get();
    // Pause is asked before every run; its result is not checked.
    pool->Hooks.BeforeRun = [target](TScanFileXTh&) { target->Pause(); };
    RunToEnd(*pool);
    EXPECT_EQ(Status(*pool), ssEnded);
    // The one-item groups of a pool that ran to its end.
    EXPECT_EQ(pool->Groups->Count(), 2);
    EXPECT_EQ(logCapture.count(QStringLiteral("Unexpected case")), 0);
}

TEST_F(ScanFileXTest, WorkersBeyondTheListsLimitEndAtOnce)
{
    scan.MaxThreads = 5;
    // Five threads start, but the list admits two, so at least three treat no item.
    auto pool = MakePool(2);
    for (int i = 0; i < 4; ++i)
        Add(*pool, tree->Write(QStringLiteral("limit/%1.bin").arg(i), RandomBytes(5000, 30)));
    RunToEnd(*pool);
    EXPECT_EQ(pool->Groups->Count(), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("Desc: Starting thread\r\n")), 5);
    EXPECT_GE(logCapture.count(QStringLiteral("Dump: [0 items treated.]")), 3);
}

// A folder search that records what the pool asks of it.
class RecordingFolderSearch : public TExactFolderSearch {
public:
    bool IsFastMode() const override { return bFast; }
    void BuildTree(const TCancelFlag*) override { Calls << QStringLiteral("BuildTree"); }
    void CompareFolders(TScanFileX&, TScanFileXTh& worker) override
    {
        // The worker's folder mode is logged in the call text.
        Calls << QStringLiteral("CompareFolders %1").arg(worker.bFolderMode);
        if (bFail)
            throw std::runtime_error("folder fault");
    }
    void DeliverResults() override { Calls << QStringLiteral("DeliverResults"); }
    void ReleaseWork() override { Calls << QStringLiteral("ReleaseWork"); }

    QStringList Calls;
    bool bFast = false;
    bool bFail = false;
};

TEST_F(ScanFileXTest, TheFolderPhaseRunsOneWorkerAndIsNeverReplaced)
{
    RecordingFolderSearch search;
    scanX.Search = &search;
    // The folder phase is on, with the recording search as the pool's folder search.
    scanX.bFolders = true;
    const QByteArray content = RandomBytes(5000, 40);
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        search.Calls.clear();
        search.bFail = fail;
        scan.Reported.clear();
        auto pool = MakePool();
        Add(*pool, tree->Write(QStringLiteral("folders/a.bin"), content));
        Add(*pool, tree->Write(QStringLiteral("folders/b.bin"), content));
        RunToEnd(*pool);
        EXPECT_EQ(Status(*pool), ssEnded);
        // The file loop did not run: the folder phase compares no files.
        EXPECT_EQ(pool->Groups->Count(), 0);
        // On a thrown fault, results are not delivered but the work is still released.
        const QStringList expected = fail ? QStringList{QStringLiteral("BuildTree"), QStringLiteral("CompareFolders 1"),
                                                        QStringLiteral("ReleaseWork")}
                                          : QStringList{QStringLiteral("BuildTree"), QStringLiteral("CompareFolders 1"),
                                                        QStringLiteral("DeliverResults"),
                                                        QStringLiteral("ReleaseWork")};
        EXPECT_EQ(search.Calls, expected);
    }
    // Counted over both passes, so only the failing one logs the crash, and no worker is started
    // to replace it.
    EXPECT_EQ(logCapture.count(QStringLiteral("Search for DuplicateFolders ended by a thread crash")), 1);
    EXPECT_EQ(logCapture.count(QStringLiteral("Restarting new thread")), 0);
}

} // namespace
