/*
 * Checks the counters on a scan's results page, and the duration and number texts those counters
 * use. The fixture builds batches of duplicate groups and keeps every item and group alive in its
 * own stores. Each test makes a paged scan and creates its tab, then feeds batches in, either
 * through AddResultGroups or posted from a thread. It then reads the page's label texts and the
 * grid's batch counters. The folders test swaps in a finder stub whose Done flag decides whether
 * its figures reach the page.
 */
#include "ScanTabTestSupport.h"

#include "engine/ScanEnd.h"
#include "engine/ScanMakers.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "ui/look/ThemeValues.h"
#include "ui/scantab/ScanViewDurations.h"

#include <thread>

using namespace scantabtest;

namespace {

// Batches get raw pointers only, so itemStore and groupStore own every item and group. This keeps
// those pointers valid until the fixture is destroyed.
class Scan2CountersTest : public ScanTabFixture {
protected:
    // `groups` groups holding `files` files in all, each file of `size`
    // bytes, in one batch.
    std::unique_ptr<TGroupsUpdate> Batch(int32_t groups, int32_t files, uint64_t size)
    {
        auto batch = std::make_unique<TGroupsUpdate>();
        batch->Init(0);
        int32_t made = 0;
        for (int32_t g = 0; g < groups; ++g) {
            // Spreads the files still to make over the groups still to make, so later groups take
            // the remainder. For 3 groups and 7 files the sizes are 7/3 = 2, then 5/2 = 2, then
            // 3/1 = 3.
            const int32_t inGroup = (files - made) / (groups - g);
            // Every group gets these two items from its constructor, and the loop below adds only
            // from the third on. A group therefore always holds at least two files.
            TScanItem* first = item(size);
            TScanItem* second = item(size);
            auto group = std::make_unique<TGroupItems>(nullptr, first, second, kGroupFound);
            for (int32_t i = 2; i < inGroup; ++i)
                group->AddItem(item(size));
            made += inGroup;
            // The batch is given the raw pointer first, and only then is ownership moved into
            // groupStore, where the object stays.
            batch->AddNewGroup(group.get());
            groupStore.push_back(std::move(group));
        }
        return batch;
    }

    TScanItem* item(uint64_t size)
    {
        // Names run f0, f1, … from the store size, so every item made by the fixture has its own
        // name.
        itemStore.push_back(Make(QStringLiteral("/d"), QStringLiteral("f%1").arg(itemStore.size()), size));
        return itemStore.back().get();
    }

    std::vector<std::unique_ptr<TScanItem>> itemStore;
    std::vector<std::unique_ptr<TGroupItems>> groupStore;
};

// Mode 0 gives the worded form and mode 1 the clock form. Both show milliseconds below 1000.
// 3599499 ms stays at 59:59 while 3599500 ms becomes 1:00:00, so seconds are rounded to the
// nearest one.
TEST(ScanTabValues, DurationsAndColumnCounts)
{
    const struct {
        int64_t ms;
        const char* worded;
        const char* clock;
    } durations[] = {
        {850, "850 ms", "850 ms"},
        {999, "999 ms", "999 ms"},
        {1000, "0 min  01 s", "0:01"},
        {61400, "1 min  01 s", "1:01"},
        {3599499, "59 min  59 s", "59:59"},
        {3599500, "1h 00m 00s", "1:00:00"},
        {3723000, "1h 02m 03s", "1:02:03"},
    };
    for (const auto& d : durations) {
        EXPECT_EQ(DurationToText(d.ms, 0), QLatin1String(d.worded)) << d.ms;
        EXPECT_EQ(DurationToText(d.ms, 1), QLatin1String(d.clock)) << d.ms;
    }

    const struct {
        int64_t value;
        int32_t width;
        const char* text;
    } counts[] = {{7, 2, " 7"}, {123, 2, "123"}, {-5, 2, " -5"}};
    for (const auto& c : counts)
        EXPECT_EQ(IntToTextWidth(c.value, c.width), QLatin1String(c.text)) << c.value;
}

// With CRC compared on all files, one file per group is left out of the duplicates. 7 files in 3
// groups give 7 − 3 = 4, and 4 × 1024 B is shown as 4.00 KB.
TEST_F(Scan2CountersTest, DuplicatesAreTheFilesBeyondEachMaster)
{
    TScanCriteria criteria;
    criteria.Mode = smIdentical;
    criteria.CritAllFilesCRC = true;
    criteria.Update();
    auto scan = MakePagedScan(criteria);
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);

    scan->AddResultGroups(Batch(3, 7, 1024));
    EXPECT_EQ(page.lNumGroupsFilesValue->text(), QStringLiteral("3"));
    EXPECT_EQ(page.lNumFilesDuplValue->text(), QStringLiteral("4"));
    EXPECT_EQ(page.lVolumeFilesDuplValue->text(), QStringLiteral("4.00 KB"));

    // Every file of the groups, and back.
    scan->OnFilesValueClick();
    scan->OnVolumeValueClick();
    // After these two clicks both labels count every file of the groups: 7 files and 7 × 1024 B.
    // One more click on the files value brings the count back to 4.
    EXPECT_EQ(page.lNumFilesDuplValue->text(), QStringLiteral("7"));
    EXPECT_EQ(page.lVolumeFilesDuplValue->text(), QStringLiteral("7.00 KB"));
    scan->OnFilesValueClick();
    EXPECT_EQ(page.lNumFilesDuplValue->text(), QStringLiteral("4"));

    // A null batch only refreshes.
    scan->AddResultGroups(nullptr);
    // The batch count stays at 1, so the null batch never reached the grid, yet the group label
    // still reads 3.
    EXPECT_EQ(GridOf(*scan).Batches(), 1);
    EXPECT_EQ(page.lNumGroupsFilesValue->text(), QStringLiteral("3"));

    scan->AddVolume(1536);
    // 1536 B goes to the recovered-volume label, not the duplicate volume, as 1.50 KB.
    EXPECT_EQ(page.lVolumeRecovValue->text(), QStringLiteral("1.50 KB"));
}

// Without the CRC criterion every file of a group counts as a duplicate: all 7, and 7 × 100 B =
// 700 B.
TEST_F(Scan2CountersTest, WithoutContentComparisonEveryFileCounts)
{
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    CreateTab(*scan, context);
    scan->AddResultGroups(Batch(3, 7, 100));
    EXPECT_EQ(PageOf(*scan).lNumFilesDuplValue->text(), QStringLiteral("7"));
    EXPECT_EQ(PageOf(*scan).lVolumeFilesDuplValue->text(), QStringLiteral("700 B"));
}

// Reports zero progress and fixed figures. The folders sheet shows them in this order: 12345
// folders scanned, 2 groups, 5 duplicate folders, 3 MB and 61400 ms.
class FiguresFinder : public TScanFoldersFinder {
public:
    bool IsDone() const override { return Done; }
    void GetProgress(int64_t& position, int64_t& maximum) const override
    {
        position = 0;
        maximum = 0;
    }
    TDuplicateFoldersFigures Figures() const override { return {12345, 2, 5, 3 * 1024 * 1024, 61400}; }
    // Set by the test to say the search has delivered. Figures reach the page only once this is
    // true.
    bool Done = false;
};

TEST_F(Scan2CountersTest, FoldersSheetShowsOnceTheSearchHasDelivered)
{
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    auto finder = std::make_unique<FiguresFinder>();
    FiguresFinder* search = finder.get();
    scan->FoldersFinder = std::move(finder);
    CreateTab(*scan, context);
    TScanPage& page = PageOf(*scan);
    scan->AddResultGroups(nullptr);
    // While the finder is not done, tab 3 of pcStats stays hidden and the folder count keeps 0.
    EXPECT_FALSE(page.pcStats->isTabVisible(3));
    EXPECT_EQ(page.lNumFolders2ScanValue->text(), QStringLiteral("0"));

    // Delivered, even without a group.
    search->Done = true;
    auto empty = std::make_unique<TGroupsUpdate>();
    empty->Init(0);
    // An empty but initialised batch is enough to pass the finder's figures to the page once Done
    // is set.
    scan->AddResultGroups(std::move(empty));
    EXPECT_TRUE(page.pcStats->isTabVisible(3));
    // The thousands are grouped with a space. 61400 ms is worded as in the durations table.
    EXPECT_EQ(page.lNumFolders2ScanValue->text(), QStringLiteral("12 345"));
    EXPECT_EQ(page.lNumGroupsFoldersValue->text(), QStringLiteral("2"));
    EXPECT_EQ(page.lNumFoldersDuplValue->text(), QStringLiteral("5"));
    EXPECT_EQ(page.lVolumeFoldersDuplValue->text(), QStringLiteral("3.00 MB"));
    EXPECT_EQ(page.lDurationFoldersValue->text(), QStringLiteral("1 min  01 s"));
}

// A batch posted from another thread reaches the grid only when the dispatcher's queue is
// delivered, and only once.
TEST_F(Scan2CountersTest, AWorkersBatchReachesTheGridOnce)
{
    auto scan = MakePagedScan(scantest::IdenticalCriteria());
    CreateTab(*scan, context);
    std::unique_ptr<TGroupsUpdate> batch = Batch(2, 5, 10);
    const platform::WindowHandle target = scan->Dispatcher();
    // Posted from another thread, as a pool's worker does.
    std::thread worker([&] { EXPECT_TRUE(PostGroupsUpdate(target, std::move(batch))); });
    worker.join();
    // Posting alone does nothing on the grid. The batch waits until Deliver runs on this thread.
    EXPECT_EQ(GridOf(*scan).Batches(), 0);
    Deliver();
    EXPECT_EQ(GridOf(*scan).Batches(), 1);
    EXPECT_EQ(GridOf(*scan).GroupsAdded(), 2u);
    EXPECT_EQ(GridOf(*scan).FilesInGroups(), 5u);
    EXPECT_EQ(PageOf(*scan).lNumGroupsFilesValue->text(), QStringLiteral("2"));
    // A second delivery finds nothing queued, so the grid still counts one batch.
    Deliver();
    EXPECT_EQ(GridOf(*scan).Batches(), 1);
}

} // namespace
