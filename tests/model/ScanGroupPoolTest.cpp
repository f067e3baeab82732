/*
 * Tests TGroupPool, the pool for one media kind. It keeps one work list (TGroupPoolDevice) per
 * disk, groups items, collects and maps comparable items, counts progress, and finishes the run in
 * OnGroupPoolTerminated. PoolFixture supplies the disks, a RecordingScan and helpers to build
 * pools, devices and items. The scan stores the reported statuses and the posted messages, and a
 * posted message becomes visible only after Deliver. Several tests therefore check the state
 * before and after Deliver to show that groups reach the page only through the scan's message
 * window.
 */
#include "model/ScanGroupTestSupport.h"

#include "foundation/ThreadPause.h"
#include "sysinfo/SysinfoProcessorCounts.h"
#include "support/LogCapture.h"

#include <algorithm>

using namespace scangrouptest;

namespace {

class ScanGroupPoolTest : public PoolFixture {
protected:
    // A pool of `kind` with one work list holding items of the given sizes.
    std::unique_ptr<TestPool> PoolWithItems(int8_t kind, std::initializer_list<uint64_t> sizes)
    {
        auto pool = MakePool(kind);
        TGroupPoolDevice& device = AddDevice(*pool, 4);
        for (uint64_t size : sizes)
            AddItem(*pool, device, size);
        return pool;
    }

    static TScanItem* ItemAt(TGroupPool& pool, size_t device, size_t index)
    {
        // Returns the item at a given index of a given device's list, unchecked.
        return pool.Devices[device]->Items[index].get();
    }

    std::vector<const RecordingScan::Posted*> PostedOf(uint32_t message) const
    {
        std::vector<const RecordingScan::Posted*> found;
        for (const auto& posted : scan.PostedMessages)
            if (posted.Message == message)
                found.push_back(&posted);
        return found;
    }
};

TEST(SStatusToTextTest, NamesEveryStatusAndNothingElse)
{
    const struct {
        int32_t Status;
        const char* Text;
    } cases[] = {
        {0, "WaitingRun"}, {1, "Run"},      {2, "Pausing"}, {3, "Pause"},           {4, "Aborting"},
        {5, "Aboarted"},   {6, "Ending"},   {7, "Ended"},   {8, "Unexpected case"}, {-1, "Unexpected case"},
    };
    // Statuses 0 to 7 each have a name, and any other value, above or below that range, gives
    // "Unexpected case".
    for (const auto& c : cases)
        EXPECT_EQ(SStatusToText(c.Status), QString::fromLatin1(c.Text)) << c.Status;
}

TEST_F(ScanGroupPoolTest, MakesOneWorkListPerDiskWithItsLimits)
{
    const int32_t processors = GetLogicalProcessorCount();
    disks.Add(DeviceKindLocalDisk, QStringLiteral("/"), 2);
    disks.Add(DeviceKindLocalDisk, QStringLiteral("/media/usb"), 1000);
    disks.Add(DeviceKindNetworkServer, QStringLiteral("//server"), 0);

    scan.MaxThreads = 8;
    TestPool pool(scan, skImage);
    ASSERT_EQ(pool.Devices.size(), 3u);
    // Each name is the device's index, a dash and its root path.
    EXPECT_EQ(pool.Devices[0]->Name, QStringLiteral("0-/"));
    EXPECT_EQ(pool.Devices[1]->Name, QStringLiteral("1-/media/usb"));
    EXPECT_EQ(pool.Devices[2]->Name, QStringLiteral("2-//server"));
    // The smaller of the scan's limit and the device's; never below one.
    EXPECT_EQ(pool.Devices[0]->MaxWorkers, 2);
    // The USB disk allows 1000 workers, so the scan's limit of 8 applies. The server allows 0,
    // which is raised to 1.
    EXPECT_EQ(pool.Devices[1]->MaxWorkers, 8);
    EXPECT_EQ(pool.Devices[2]->MaxWorkers, 1);
    EXPECT_FALSE(pool.Devices[0]->bRemovableOrRemote);
    // Only the network server is marked removable or remote here.
    EXPECT_TRUE(pool.Devices[2]->bRemovableOrRemote);
    EXPECT_EQ(pool.Status.load(), ssWaitingRun);
    // ItemCount stays -1 until GetItemCount counts the items.
    EXPECT_EQ(pool.ItemCount.load(), -1);
    EXPECT_NE(pool.Heap, nullptr);

    // No limit from the scan means the processor count, still bounded by the device.
    scan.MaxThreads = 0;
    TestPool unbounded(scan, skImage);
    EXPECT_EQ(unbounded.Devices[0]->MaxWorkers, std::min(2, processors));
    EXPECT_EQ(unbounded.Devices[1]->MaxWorkers, processors);
}

TEST_F(ScanGroupPoolTest, AddsEachFileToItsDevicesList)
{
    disks.Add(DeviceKindLocalDisk, QStringLiteral("/"), 4);
    disks.Add(DeviceKindLocalDisk, QStringLiteral("/mnt"), 4);
    TestPool pool(scan, skFiles);

    TFoundFile found = Found(QStringLiteral("/mnt"), QStringLiteral("a.txt"), 10);
    TScanItem* item = pool.AddFileItem(1, found, false);
    ASSERT_EQ(pool.Devices[1]->Items.size(), 1u);
    EXPECT_EQ(pool.Devices[1]->Items[0].get(), item);
    EXPECT_EQ(item->Device, pool.Devices[1].get());
    EXPECT_EQ(item->PoolKind(), skFiles);
    EXPECT_TRUE(pool.Devices[0]->Items.empty());

    TFoundFile stray = Found(QStringLiteral("/x"), QStringLiteral("b.txt"), 10);
    // A device index outside the two lists, 2 or -1, throws instead of adding the item.
    EXPECT_THROW(pool.AddFileItem(2, stray, false), ExceptionEx);
    EXPECT_THROW(pool.AddFileItem(-1, stray, false), ExceptionEx);
}

TEST_F(ScanGroupPoolTest, HidesGroupsByKindAndFlags)
{
    auto filesPool = MakePool(skFiles);
    auto audioPool = MakePool(skAudio);
    TGroupPoolDevice& device = AddDevice(*filesPool, 1);
    TScanItem* item = AddItem(*filesPool, device, 1);
    TGroupItems found(filesPool.get(), item, nullptr, kGroupFound);
    TGroupItems folders(filesPool.get(), item, nullptr, kGroupFolders);
    TGroupItems ungrouped(filesPool.get(), item, nullptr, kGroupUngrouped);

    const struct {
        TGroupPool* Pool;
        uint32_t Hidden;
        const TGroupItems* Group;
        bool Expected;
    } cases[] = {
        {filesPool.get(), 0, &found, false},     {filesPool.get(), 2, &found, false},
        {filesPool.get(), 2, &folders, true},    {filesPool.get(), 1, &found, true},
        {filesPool.get(), 1, &folders, false},   {filesPool.get(), 3, &ungrouped, false},
        {audioPool.get(), 1, &found, true},      {audioPool.get(), 4, &ungrouped, true},
        {audioPool.get(), 0, &found, false},
    };
    // Going by the table, for the files pool flag value 1 hides found groups and 2 hides folder
    // groups, while 3 still shows the ungrouped group. For the audio pool, 1 hides found groups
    // and 4 hides the ungrouped one.
    for (const auto& c : cases) {
        c.Pool->HiddenGroups = c.Hidden;
        EXPECT_EQ(c.Pool->IsGroupHidden(*c.Group), c.Expected)
            << "kind " << int(c.Pool->Kind) << " flags " << c.Hidden << " type " << c.Group->GroupType;
    }
}

TEST_F(ScanGroupPoolTest, AddGroupLetsTheFirstItemLead)
{
    auto pool = PoolWithItems(skFiles, {5, 7});
    // The arguments are passed in reverse order of the device's list, and the first argument still
    // becomes the master. The new group is a found group appended to Groups.
    TGroupItems* group = pool->AddGroup(ItemAt(*pool, 0, 1), ItemAt(*pool, 0, 0));
    ASSERT_EQ(pool->Groups->Count(), 1);
    EXPECT_EQ(pool->Groups->At(0), group);
    EXPECT_EQ(group->GroupType, kGroupFound);
    EXPECT_EQ(group->Pool, pool.get());
    ASSERT_EQ(group->Count(), 2);
    EXPECT_EQ(group->Items()[0], ItemAt(*pool, 0, 1));
    EXPECT_EQ(ItemAt(*pool, 0, 0)->GroupState->Group, group);
}

TEST_F(ScanGroupPoolTest, CollectsAndMapsOnlyComparableItems)
{
    auto pool = MakePool(skImage);
    TGroupPoolDevice& first = AddDevice(*pool, 2);
    TGroupPoolDevice& second = AddDevice(*pool, 2);
    TScanItem* a = AddItem(*pool, first, 1);
    TScanItem* b = AddItem(*pool, first, 2);
    TScanItem* broken = AddItem(*pool, second, 3);
    TScanItem* c = AddItem(*pool, second, 4);
    broken->SetProcessState(kProcessImpossible);
    a->RowImage.Set(kTfFileNumber, 11);
    b->RowImage.Set(kTfFileNumber, 12);
    broken->RowImage.Set(kTfFileNumber, 13);
    c->RowImage.Set(kTfFileNumber, 11); // the same file number as a, later in the lists
    pool->AddGroup(a, c);

    std::vector<TScanItem*> all;
    // Items are collected device by device in list order, and the impossible item is left out.
    // Passing true keeps only items without a group, which leaves b.
    pool->CollectItems(all, false);
    EXPECT_EQ(all, (std::vector<TScanItem*>{a, b, c}));
    std::vector<TScanItem*> alone;
    pool->CollectItems(alone, true);
    EXPECT_EQ(alone, std::vector<TScanItem*>{b});

    // MapSubHashKeys keys each collected item by its file number. When a and c both have 11, c,
    // which comes later in the lists, wins.
    pool->MapSubHashKeys();
    ASSERT_NE(pool->SubHashKeys, nullptr);
    EXPECT_EQ(*pool->SubHashKeys, (std::map<uint32_t, TScanItem*>{{11, c}, {12, b}}));
}

TEST_F(ScanGroupPoolTest, CountsItemsOnceAndAddsProgress)
{
    auto pool = MakePool(skFiles);
    TGroupPoolDevice& first = AddDevice(*pool, 2);
    TGroupPoolDevice& second = AddDevice(*pool, 2);
    for (uint64_t size : {1, 2, 3})
        AddItem(*pool, first, size);
    AddItem(*pool, second, 9);
    // GetItemCount sums every device's list (3 + 1 = 4) and stores the total in ItemCount.
    EXPECT_EQ(pool->GetItemCount(), 4);
    EXPECT_EQ(pool->ItemCount.load(), 4);

    pool->MergeDevices();
    first.DoneCount = 2;
    second.DoneCount = 1;
    int32_t done = 10;
    int32_t total = 100;
    // AddProgress adds the devices' DoneCount (2 + 1) to done and the item count of 4 to total,
    // giving 13 and 104.
    pool->AddProgress(done, total);
    EXPECT_EQ(done, 13);
    EXPECT_EQ(total, 104);
}

TEST_F(ScanGroupPoolTest, ReportsPauseProgressAndPause)
{
    auto pool = MakePool(skVideo);
    // Null pointers are enough here because only the number of threads is read.
    TThreadPause* const fakeThreads[3] = {};
    pool->Threads.assign(std::begin(fakeThreads), std::end(fakeThreads));
    pool->PausedThreads = 2;
    EXPECT_EQ(pool->GetThreadCount(), 3);

    pool->PostPauseProgress();
    pool->Status = ssPausing;
    pool->SetPaused();
    // The progress message appears only after Deliver. Its wParam holds the 3 threads and its
    // lParam the 2 paused ones.
    scan.Deliver();
    const auto progress = PostedOf(WM_SCAN_PROGRESS);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]->WParam, 3u);
    EXPECT_EQ(progress[0]->LParam, 2);
    // SetPaused moves ssPausing to ssPause and reports that status to the scan.
    EXPECT_EQ(pool->Status.load(), ssPause);
    EXPECT_EQ(scan.Reported, std::vector<int32_t>{ssPause});

    pool->ResetStatus();
    EXPECT_EQ(pool->Status.load(), ssWaitingRun);
}

// The pool's end: the status it reaches, what the scan is told, and the
// one-item groups posted to the scan's page.
TEST_F(ScanGroupPoolTest, EndAfterARunGivesLoneItemsTheirOwnGroups)
{
    scan.Crit.DisplayGroupsWith1Item = true;
    auto pool = PoolWithItems(skAudio, {1, 2, 3, 4});
    TScanItem* a = ItemAt(*pool, 0, 0);
    TScanItem* b = ItemAt(*pool, 0, 1);
    TScanItem* c = ItemAt(*pool, 0, 2);
    TScanItem* broken = ItemAt(*pool, 0, 3);
    broken->SetProcessState(kProcessImpossible);
    pool->AddGroup(a, b);
    pool->MapSubHashKeys();
    pool->StartScan();

    // After a run, termination gives c a one-item found group. a and b are already grouped, and
    // the impossible item gets no GroupState at all.
    pool->OnGroupPoolTerminated();
    EXPECT_EQ(pool->Status.load(), ssEnded);
    EXPECT_EQ(scan.Reported, std::vector<int32_t>{ssEnded});
    ASSERT_EQ(pool->Groups->Count(), 2);
    TGroupItems* lone = pool->Groups->At(1);
    EXPECT_EQ(lone->Items(), std::vector<TScanItem*>{c});
    EXPECT_EQ(lone->GroupType, kGroupFound);
    EXPECT_EQ(broken->GroupState, nullptr);
    // The working data goes; the results stay for the grid.
    EXPECT_EQ(pool->SubHashKeys, nullptr);
    EXPECT_EQ(pool->Devices[0]->Items.size(), 4u);

    // The batch reaches the page only through the scan's message window.
    EXPECT_TRUE(PostedOf(WM_SCAN_GROUPS).empty());
    scan.Deliver();
    const auto batches = PostedOf(WM_SCAN_GROUPS);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_NE(batches[0]->Update, nullptr);
    EXPECT_EQ(batches[0]->Update->MediaKind, skAudio);
    EXPECT_EQ(batches[0]->Update->NewGroups, std::vector<TGroupItems*>{lone});
}

TEST_F(ScanGroupPoolTest, EndAfterARunPostsAnEmptyBatchWhenEveryItemIsGrouped)
{
    scan.Crit.DisplayGroupsWith1Item = true;
    auto pool = PoolWithItems(skFiles, {1, 1});
    pool->AddGroup(ItemAt(*pool, 0, 0), ItemAt(*pool, 0, 1));
    pool->StartScan();
    // Even when no lone item remains, an empty batch is still posted after Deliver.
    pool->OnGroupPoolTerminated();
    scan.Deliver();
    const auto batches = PostedOf(WM_SCAN_GROUPS);
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_NE(batches[0]->Update, nullptr);
    EXPECT_TRUE(batches[0]->Update->IsEmpty());
    EXPECT_EQ(pool->Groups->Count(), 1);
}

TEST_F(ScanGroupPoolTest, EndWithoutTheOptionOrAfterAStopMakesNoGroups)
{
    const struct {
        bool Option;
        int32_t StatusBefore;
        int32_t StatusAfter;
    } cases[] = {
        {false, ssRun, ssEnded},
        {true, ssAborting, ssAboarted},
    };
    for (const auto& c : cases) {
        scan.Crit.DisplayGroupsWith1Item = c.Option;
        scan.Reported.clear();
        auto pool = PoolWithItems(skImage, {1, 2});
        pool->Status = c.StatusBefore;
        // Without the option, or after an abort, termination builds no groups, and ssAborting
        // becomes ssAboarted. In both cases the scan is told ssEnded.
        pool->OnGroupPoolTerminated();
        EXPECT_EQ(pool->Status.load(), c.StatusAfter);
        EXPECT_EQ(scan.Reported, std::vector<int32_t>{ssEnded});
        EXPECT_EQ(pool->Groups->Count(), 0);
    }
    scan.Deliver();
    EXPECT_TRUE(PostedOf(WM_SCAN_GROUPS).empty());
}

TEST_F(ScanGroupPoolTest, EndInAnotherStatusIsLoggedAndStillReportsEnded)
{
    zt::test::LogCapture log;
    scan.Crit.DisplayGroupsWith1Item = true;
    auto pool = PoolWithItems(skImage, {1});
    pool->Status = ssPause;
    pool->MapSubHashKeys();
    // A pool still in ssPause keeps that status but frees its sub-hash map, reports ssEnded, and
    // logs the case together with the status value 3.
    pool->OnGroupPoolTerminated();
    EXPECT_EQ(pool->Status.load(), ssPause);
    EXPECT_EQ(scan.Reported, std::vector<int32_t>{ssEnded});
    EXPECT_EQ(pool->SubHashKeys, nullptr);
    EXPECT_EQ(pool->Groups->Count(), 0);
    EXPECT_EQ(log.records(QStringLiteral("ScanGroup")),
              QStringList{QStringLiteral("OnGroupPoolTerminated: Unexpected case")});
    EXPECT_EQ(log.count(QStringLiteral("eGroupPoolSStatus=3")), 1);
}

TEST_F(ScanGroupPoolTest, ClearDataKeepsResultsThenFreesEverythingOnce)
{
    auto pool = PoolWithItems(skImage, {1, 2});
    TScanItem* item = ItemAt(*pool, 0, 0);
    // A sub-hash buffer from the pool's heap must go back before the heap goes.
    item->CreateSubHash();
    item->AllocSubHashBuffer(kImageSubHashCount);
    ASSERT_TRUE(item->SubHashBuffer()->HasBuffer());
    pool->AddGroup(item, ItemAt(*pool, 0, 1));
    pool->MapSubHashKeys();

    // true frees only the working data, the sub-hash map, while the groups, device lists and heap
    // remain for the grid.
    pool->ClearData(true);
    EXPECT_EQ(pool->SubHashKeys, nullptr);
    EXPECT_EQ(pool->Groups->Count(), 1);
    ASSERT_EQ(pool->Devices.size(), 1u);
    EXPECT_EQ(pool->Devices[0]->Items.size(), 2u);
    EXPECT_NE(pool->Heap, nullptr);

    // false also frees the groups, the devices and the heap.
    pool->ClearData(false);
    EXPECT_EQ(pool->Groups->Count(), 0);
    EXPECT_TRUE(pool->Devices.empty());
    EXPECT_EQ(pool->Heap, nullptr);

    // Later calls with either flag find nothing left to free and change nothing.
    pool->ClearData(false);
    pool->ClearData(true);
    EXPECT_TRUE(pool->Devices.empty());
}

} // namespace
