// An identical-files scan from identification to its end, with the engine's
// own pools and duplicate-folders finder: the files are compared first, the
// folders when the user asks for them, in both ways of building the tree.

#include "ScanTestSupport.h"
#include "engine/PrepareGroupPool.h"
#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/ScanEnd.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanFileXTestSupport.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace scantest;
using enginedoubles::EngineMakers;
using enginedoubles::NullDisplay;
using scanfilextest::DiskTree;
using scanfilextest::GroupPathsText;
using scanfilextest::RandomBytes;

using MainWindow = enginedoubles::ScanningMainWindow;

namespace {

// Runs each test with both ways of building the folder tree; the bool goes into
// DuplicateFoldersFastMode, and true is the case named DuringIdentification.
class ScanFoldersPhaseTest : public ScanFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        // Items built by the identification threads need no media services.
        gScanItemServices.store(nullptr);
        // A cache that fails to open ends the test here, before the tree and the list are built.
        cache = std::make_unique<scanitemtest::OpenCache>();
        ASSERT_TRUE(cache->Opened());
        tree = std::make_unique<DiskTree>(home.path() + QStringLiteral("/tree"));
        disks.Add(0, tree->Root(), 4);
        services.MainWindow = &main;
        services.Makers = &engineMakers;
        // The list reaches the main window and the makers through services, so both are set first;
        // main.List is set back so the window can find the list.
        list = std::make_unique<ScanList>(nullptr, nullptr, services);
        main.List = list.get();
    }

    void TearDown() override
    {
        // The list goes before the cache, since its scans may still use the cache while they are
        // torn down.
        list.reset();
        cache.reset();
        ScanFixture::TearDown();
    }

    // Identifies the tree and compares its files, as a click on "Scan" does.
    TScan* ScanTree(bool fastMode)
    {
        TScanCriteria criteria;
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = true;
        criteria.Update();
        ScanParams params;
        params.SearchId = 5;
        params.DuplicateFoldersFastMode = fastMode;
        TPrepareGroupPoolSources sources;
        sources.CheckedPaths.push_back(SetPathToScan(tree->Root(), true));
        auto* window = new TfPrepareGroopPool(*list, main, std::make_unique<NullDisplay>(), false, criteria, params,
                                              std::move(sources));
        // The scan is taken before the identification threads start, so the threads are only
        // started once the window is fully set up.
        TScan* scan = window->Scan();
        window->StartDevicePathsThreads();
        // main.Outcome stays negative until identification reports; kPrepareFinished means it went
        // through without cancel or error.
        EXPECT_TRUE(DeliverUntil([this] { return main.Outcome >= 0; }));
        EXPECT_EQ(main.Outcome, kPrepareFinished);
        // The page must exist before Start, and the wait ends only on the first end with the scan
        // ended, so the files phase is complete.
        BuildPage(*scan);
        scan->Start(false);
        EXPECT_TRUE(DeliverUntil([&] { return main.Ends == 1 && scan->IsEnded(false); }));
        return scan;
    }

    // The pool's groups of `type`, each as its paths below the tree, sorted.
    QStringList GroupsOf(const TScan& scan, int32_t type) const
    {
        // Folder groups live in the files pool beside the file groups and are told apart only by
        // GroupType.
        const TGroup_GroupItems& groups = *scan.Pools[skFiles]->Groups;
        QStringList found;
        for (int32_t i = 0; i < groups.Count(); ++i) {
            const TGroupItems& group = *groups.At(i);
            // Groups left with fewer than two items are not reported.
            if (group.GroupType == type && group.Items().size() >= 2)
                found << GroupPathsText(group, *tree);
        }
        // Sorting makes the comparison independent of the order in which the pool built its
        // groups.
        found.sort();
        return found;
    }

    std::unique_ptr<scanitemtest::OpenCache> cache;
    std::unique_ptr<DiskTree> tree;
    scangrouptest::ScopedDiskList disks;
    EngineMakers engineMakers;
    MainWindow main;
    std::unique_ptr<ScanList> list;
};

TEST_P(ScanFoldersPhaseTest, FilesFirstThenFoldersWhenAskedWithTheNestedCopyDropped)
{
    // A and B hold the same three contents under other names, so only contents decide; C/alone's
    // own seed keeps it out of every group.
    const QByteArray one = RandomBytes(9000, 1), two = RandomBytes(3000, 2), three = RandomBytes(5000, 3);
    tree->Write(QStringLiteral("A/x.bin"), one);
    tree->Write(QStringLiteral("A/y.bin"), two);
    tree->Write(QStringLiteral("A/sub/z.bin"), three);
    tree->Write(QStringLiteral("B/p.dat"), one);
    tree->Write(QStringLiteral("B/q.txt"), two);
    tree->Write(QStringLiteral("B/other/w"), three);
    tree->Write(QStringLiteral("C/alone.bin"), RandomBytes(4000, 4));

    TScan* scan = ScanTree(GetParam());
    ASSERT_NE(scan, nullptr);
    ASSERT_NE(scan->FoldersFinder, nullptr);
    EXPECT_EQ(GroupsOf(*scan, kGroupFound),
              (QStringList{"A/sub/z.bin B/other/w", "A/x.bin B/p.dat", "A/y.bin B/q.txt"}));
    EXPECT_TRUE(GroupsOf(*scan, kGroupFolders).isEmpty());
    // The files phase ends without searching folders; that waits for the Folders button.
    EXPECT_FALSE(scan->FoldersFinder->IsDone());
    EXPECT_EQ(journal.With(QStringLiteral("automation")).size(), 1);

    // The button is marked down before the click, as a real press would leave it.
    Page->Down[eScanButton::Folders] = true;
    scan->OnFoldersButtonClick();
    ASSERT_TRUE(DeliverUntil([&] { return main.Ends == 2 && scan->IsEnded(false); }));
    EXPECT_TRUE(scan->FoldersFinder->IsDone());
    EXPECT_FALSE(scan->Search4DuplicateFolders);
    // A/sub and B/other are equal too, but only the outer pair A B is kept.
    EXPECT_EQ(GroupsOf(*scan, kGroupFolders), QStringList{"A B"});
    EXPECT_EQ(GroupsOf(*scan, kGroupFound).size(), 3);
    EXPECT_EQ(journal.With(QStringLiteral("automation")).size(), 2);
    EXPECT_EQ(logText().count(QStringLiteral("DuplicateFolders search duration: ")), 1);

    // A second click only shows or hides what was found.
    Page->Down[eScanButton::Folders] = false;
    scan->OnFoldersButtonClick();
    Deliver();
    EXPECT_EQ(main.Ends, 2);
    // With the button up the click sets bit 2 of HiddenGroups and starts no new search, so Ends
    // stays at 2.
    EXPECT_EQ(scan->Pools[skFiles]->HiddenGroups & 2u, 2u);
}

// The name generator turns the bool into readable test names.
INSTANTIATE_TEST_SUITE_P(TreeBuilding, ScanFoldersPhaseTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("DuringIdentification") : std::string("ByItsOwnWalk");
                         });

} // namespace
