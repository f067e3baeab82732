/*
 * Exercises the duplicate-folder finder, which groups folders whose files and subfolders hold the
 * same content whatever their names. The tree is built either by the finder's own walk (BuildTree)
 * or, in fast mode, by an identification thread that feeds it. FindGroups then hashes through the
 * exact pool and forms the groups, and ReleaseWork drops the nodes afterwards. The fixture sets up
 * an identical-content scan with CRCs of all files, one disk, and a pool with a single device;
 * FoldersScan supplies the paths and counts that the finder asks the scan for. Results are
 * compared as sorted text, one entry per group, each naming its folders relative to the tree.
 */
#include "engine/Scan2DuplicateFolders.h"

#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/PrepareGroupPoolThread.h"
#include "engine/ScanFileXTestSupport.h"
#include "engine/ScanFileXThread.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace scanfilextest;

namespace {

// Stub scan whose fields set what the finder reads: the roots to search, whether to follow
// junction points, and the walked-folder count that feeds progress.
class FoldersScan : public TDuplicateFoldersScan {
public:
    QStringList ScanPaths() const override { return Paths; }
    bool FollowJunctionPoints() const override { return bFollow; }
    uint32_t FoldersWalkedCount() const override { return Walked; }

    QStringList Paths;
    bool bFollow = false;
    uint32_t Walked = 0;
};

class Scan2DuplicateFoldersTest : public DiskItemFixture {
protected:
    void SetUp() override
    {
        DiskItemFixture::SetUp();
        // The identification threads build items without the services.
        gScanItemServices.store(nullptr);
        scan.Crit.Mode = smIdentical;
        scan.Crit.CritAllFilesCRC = true;
        // Update runs after the criteria fields are set, so what it derives reflects identical
        // mode with CRCs of all files.
        scan.Crit.Update();
        disks.Add(0, tree->Root(), 4);
        // The whole tree is searched unless a test narrows the paths.
        foldersScan.Paths = {tree->Root()};
        pool = MakePool();
    }

    void TearDown() override
    {
        // The pool goes before the base teardown, while what the base fixture set up still exists.
        pool.reset();
        DiskItemFixture::TearDown();
    }

    // A fresh pool per search, since a search leaves its item states in the pool it used.
    std::unique_ptr<TScanFileX> MakePool()
    {
        auto made = std::make_unique<TScanFileX>(scan, scanX, skFiles);
        made->Devices.push_back(std::make_unique<TGroupPoolDevice>(QStringLiteral("0-/"), *made, 4, false));
        return made;
    }

    // The tree as the identification threads build it in fast mode.
    void BuildFast(DuplicateFoldersFinder& finder, bool scanHidden = true)
    {
        preparetest::IdentificationScan idScan(scan);
        idScan.MakePools();
        idScan.Param.ScanHiddenFolders = scanHidden;
        preparetest::RecordingWindow window;
        // One identification thread over the root reports to the recording window and feeds the
        // finder through FoldersFinder.
        TDevicePathsTh thread(0, idScan, window.Handle(), tree->Root());
        thread.PathList.push_back(SetPathToScan(tree->Root(), true));
        thread.FoldersFinder = &finder;
        thread.Start();
        // Waits for the thread's end report, then joins the thread.
        ASSERT_TRUE(window.WaitForEnds(1));
        thread.WaitFor();
    }

    // Each group as its folders below the tree, sorted; the groups sorted.
    QStringList GroupsOf(const DuplicateFoldersFinder& finder) const
    {
        QStringList groups;
        for (const auto& group : finder.Groups()) {
            EXPECT_EQ(group->GroupType, kGroupFolders);
            groups << GroupPathsText(*group, *tree);
        }
        // Sorted so that comparisons do not depend on the order in which the finder forms groups.
        groups.sort();
        return groups;
    }

    // Builds the tree in the given mode and searches it, without a worker.
    QStringList Search(DuplicateFoldersFinder& finder, const TCancelFlag* stop = nullptr)
    {
        // In fast mode the tree comes from the identification thread, not from a walk of the
        // finder's own.
        if (finder.IsFastMode())
            BuildFast(finder);
        else
            finder.BuildTree(stop);
        // The hashing runs on the caller's thread through the pool; the second argument is left
        // null.
        finder.FindGroups(*pool, nullptr, stop);
        return GroupsOf(finder);
    }

    scangrouptest::ScopedDiskList disks;
    ExactScan scan;
    FoldersScan foldersScan;
    FakeScanX scanX;
    std::unique_ptr<TScanFileX> pool;
};

// Renamed and reordered files, a copy nested in each copy, a folder that
// differs only beyond the first block, and a folder of empty files.
TEST_F(Scan2DuplicateFoldersTest, SameContentIsGroupedWhateverTheNamesInBothModes)
{
    // A and B hold the same three contents under other names, so A B is one group of 9000 + 3000 +
    // 5000 = 17000 bytes. C differs from A at byte 8000, past the first block, so C is linked to
    // the others only through C/sub.
    const QByteArray one = RandomBytes(9000, 1), two = RandomBytes(3000, 2), three = RandomBytes(5000, 3);
    tree->Write(QStringLiteral("A/x.bin"), one);
    tree->Write(QStringLiteral("A/y.bin"), two);
    tree->Write(QStringLiteral("A/sub/z.bin"), three);
    tree->Write(QStringLiteral("B/q.txt"), two);
    tree->Write(QStringLiteral("B/p.dat"), one);
    tree->Write(QStringLiteral("B/other/w"), three);
    QByteArray late = one;
    late[8000] = char(late[8000] ^ 0x55);
    tree->Write(QStringLiteral("C/x.bin"), late);
    tree->Write(QStringLiteral("C/y.bin"), two);
    tree->Write(QStringLiteral("C/sub/z.bin"), three);
    tree->Write(QStringLiteral("E1/empty"), QByteArray());
    tree->Write(QStringLiteral("E2/empty"), QByteArray());

    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        // A new pool for each mode, since the previous pass used the old one.
        pool = MakePool();
        DuplicateFoldersFinder finder(foldersScan, fast);
        // C's subfolder joins the copies of "sub", nested in no single group.
        const QStringList groups = Search(finder);
        EXPECT_EQ(groups, (QStringList{QStringLiteral("A B"), QStringLiteral("A/sub B/other C/sub")}));
        for (const auto& node : finder.Nodes())
            EXPECT_FALSE(tree->Relative(node->Path).startsWith(u'E')) << node->Path.toStdString();
        EXPECT_EQ(finder.NumGroups(), 2);
        EXPECT_EQ(finder.NumDuplicateFolders(), 1 + 2);
        // The volume counts each copy beyond the first: 17000 for B's copy of A, plus 2 × 5000 for
        // the two extra copies of sub, matching the 1 + 2 duplicate folders.
        EXPECT_EQ(finder.DuplicateVolume(), uint64_t(17000 + 2 * 5000));
        finder.ReleaseWork();
    }
}

TEST_F(Scan2DuplicateFoldersTest, NestedCopiesAreDroppedOnlyWhenOneGroupCoversThem)
{
    const QByteArray inner = RandomBytes(6000, 10);
    // P1 and P2 are whole copies, own file included. The Q copies share X but have a different own
    // file, so X's four copies span two groups.
    for (const QString& top : {QStringLiteral("P1"), QStringLiteral("P2")}) {
        tree->Write(top + QStringLiteral("/X/i"), inner);
        tree->Write(top + QStringLiteral("/own"), RandomBytes(100, 11));
    }
    for (const QString& top : {QStringLiteral("Q1"), QStringLiteral("Q2")}) {
        tree->Write(top + QStringLiteral("/X/i"), inner);
        tree->Write(top + QStringLiteral("/own"), RandomBytes(100, 12));
    }
    DuplicateFoldersFinder finder(foldersScan, false);
    EXPECT_EQ(Search(finder), (QStringList{QStringLiteral("P1 P2"), QStringLiteral("P1/X P2/X Q1/X Q2/X"),
                                           QStringLiteral("Q1 Q2")}));

    // With only the P copies, the X group repeats the P group: dropped, and
    // its folder items take no part in the scan.
    finder.ReleaseWork();
    pool = MakePool();
    // Narrowed to the P copies, X has only two copies, and both lie inside the P group.
    foldersScan.Paths = {tree->Path(QStringLiteral("P1")), tree->Path(QStringLiteral("P2"))};
    DuplicateFoldersFinder second(foldersScan, false);
    EXPECT_EQ(Search(second), (QStringList{QStringLiteral("P1 P2")}));
    int retired = 0;
    for (const auto& item : pool->Devices[0]->Items)
        if (item->GroupState == nullptr) {
            EXPECT_FALSE(item->IsComparable());
            ++retired;
        }
    EXPECT_EQ(retired, 2);
}

// A folder whose content is not all known never joins a group, nor does any
// folder above it: a file that cannot be hashed, a subfolder passed over.
TEST_F(Scan2DuplicateFoldersTest, IncompleteFoldersAreNeverGrouped)
{
    const QByteArray data = RandomBytes(7000, 20), more = RandomBytes(300, 21);
    tree->Write(QStringLiteral("T1/D/f"), data);
    tree->Write(QStringLiteral("T1/g"), more);
    tree->Write(QStringLiteral("T2/D/f"), data);
    tree->Write(QStringLiteral("T2/g"), more);
    {
        DuplicateFoldersFinder finder(foldersScan, false);
        // The tree is built while both files exist; removing them before FindGroups makes the
        // hashing fail for both copies alike.
        finder.BuildTree(nullptr);
        // Both copies fail alike: only the failure tells the folders apart.
        ASSERT_TRUE(QFile::remove(tree->Path(QStringLiteral("T1/D/f"))));
        ASSERT_TRUE(QFile::remove(tree->Path(QStringLiteral("T2/D/f"))));
        finder.FindGroups(*pool, nullptr, nullptr);
        // D's content is not known, so neither D nor T1 and T2 above it may group, even though
        // they match.
        EXPECT_TRUE(GroupsOf(finder).isEmpty());
    }

    // In fast mode, a hidden subfolder that the identification passes over.
    tree->Write(QStringLiteral("T1/D/f"), data);
    tree->Write(QStringLiteral("T2/D/f"), data);
    tree->Write(QStringLiteral("T1/.h/k"), more);
    tree->Write(QStringLiteral("T3/D/f"), data);
    tree->Write(QStringLiteral("T3/g"), more);
    pool = MakePool();
    DuplicateFoldersFinder fast(foldersScan, true);
    // Hidden folders are skipped here, so T1/.h goes unseen and T1 is incomplete. T1/D still
    // groups with T2/D and T3/D, and T2 groups with T3.
    BuildFast(fast, false);
    fast.FindGroups(*pool, nullptr, nullptr);
    EXPECT_EQ(GroupsOf(fast), (QStringList{QStringLiteral("T1/D T2/D T3/D"), QStringLiteral("T2 T3")}));
}

TEST_F(Scan2DuplicateFoldersTest, ProgressStaysWithinItsMaximumAndAStopDeliversNothing)
{
    const QByteArray data = RandomBytes(5000, 30);
    // Odd i share one content, so F1, F3 and F5 form one group that covers their a subfolders; the
    // even ones are unique.
    for (int i = 0; i < 6; ++i)
        tree->Write(QStringLiteral("F%1/a/f").arg(i), i % 2 ? data : RandomBytes(5000, 31 + i));
    foldersScan.Walked = 2; // fewer than the walk visits
    DuplicateFoldersFinder finder(foldersScan, false);
    int64_t position = -1, maximum = -1;
    finder.GetProgress(position, maximum);
    EXPECT_EQ(position, 0);
    // Before the walk, the maximum comes from the walked count: a count of 2 gives 4.
    EXPECT_EQ(maximum, 4);
    finder.BuildTree(nullptr);
    finder.GetProgress(position, maximum);
    // The walk visits more folders than the count says, yet the position stops at the maximum.
    EXPECT_EQ(position, maximum);
    finder.FindGroups(*pool, nullptr, nullptr);
    finder.GetProgress(position, maximum);
    EXPECT_EQ(position, maximum);
    EXPECT_EQ(GroupsOf(finder).size(), 1);
    finder.ReleaseWork();
    EXPECT_TRUE(finder.Nodes().empty());

    pool = MakePool();
    DuplicateFoldersFinder fast(foldersScan, true);
    // The flag is set before FindGroups, so the search stops at once: no groups, no item left
    // comparable, and the position still within the maximum.
    TCancelFlag stop{true};
    BuildFast(fast);
    fast.FindGroups(*pool, nullptr, &stop);
    EXPECT_TRUE(fast.Groups().empty());
    for (const auto& item : pool->Devices[0]->Items)
        EXPECT_FALSE(item->IsComparable());
    fast.GetProgress(position, maximum);
    EXPECT_LE(position, maximum);
}

// The exact pool runs the search in its folder worker; the groups join the
// pool's groups and reach the scan's page.
TEST_F(Scan2DuplicateFoldersTest, ThePoolsFolderWorkerDeliversTheGroups)
{
    const QByteArray data = RandomBytes(8000, 40);
    tree->Write(QStringLiteral("G1/a"), data);
    tree->Write(QStringLiteral("G2/b"), data);
    DuplicateFoldersFinder finder(foldersScan, false);
    // The fake scan hands the finder to the pool and enables its folder worker; StartScan then
    // runs the search on the worker.
    scanX.Search = &finder;
    scanX.bFolders = true;
    pool->StartScan();
    bool ended = false;
    // Polls up to 20000 times at 1 ms, about 20 s, for the end report, reading the report list
    // under the scan's lock.
    for (int i = 0; i < 20000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(scan.Lock());
        ended = std::find(scan.Reported.begin(), scan.Reported.end(), ssEnded) != scan.Reported.end();
    }
    ASSERT_TRUE(ended);
    // After Deliver, the finder is done, its nodes are released, and the single folder group holds
    // G1 and G2.
    scan.Deliver();
    EXPECT_TRUE(finder.IsDone());
    EXPECT_TRUE(finder.Nodes().empty());
    ASSERT_EQ(pool->Groups->Count(), 1);
    EXPECT_EQ(pool->Groups->At(0)->GroupType, kGroupFolders);
    EXPECT_EQ(pool->Groups->At(0)->Count(), 2);
    bool posted = false;
    for (const auto& message : scan.PostedMessages)
        posted = posted || (message.Update != nullptr && message.Update->NewGroups.size() == 1);
    EXPECT_TRUE(posted);
}

} // namespace
