/*
 * Tests how a group pool hands out its scan items to workers, either as batches of consecutive
 * positions (TakeBatch, TakeItems) or as shares of runs of equal items (TakeRuns) after
 * MergeDevices has gathered and sorted every list into one. Each list keeps shared atomic state
 * (ActiveWorkers, DoneCount, State) that admission, release and exhaustion update. A worker keeps
 * calling with the same batch or runs object until it gets nothing back, and that last call
 * releases its place. MergeDevices runs before TakeRuns whenever items should be sorted into runs,
 * and the threaded tests check that positions are handed out exactly once.
 */
#include "model/ScanGroupTestSupport.h"
#include "model/ScanItemOrder.h"

#include <algorithm>
#include <latch>
#include <map>
#include <random>
#include <thread>
#include <tuple>

using namespace scangrouptest;

namespace {

using Runs = std::vector<std::pair<int32_t, int32_t>>;

// 1024 * 1024; the size table below changes its limit just above whole multiples of this.
constexpr uint64_t MiB = 1048576;

// Adds two helpers to PoolFixture: one builds a filled list, and the other reads sizes back so the
// order after a merge can be compared.
class ScanGroupDeviceTest : public PoolFixture {
protected:
    // One work list of `maxWorkers` holding items of the given sizes, in order.
    TGroupPoolDevice& ListOf(TGroupPool& pool, int32_t maxWorkers, const std::vector<uint64_t>& sizes)
    {
        // The returned reference stays valid while more lists are added, since the pool reaches
        // its lists through owning pointers (the tests call Devices[i].get()).
        TGroupPoolDevice& device = AddDevice(pool, maxWorkers);
        for (uint64_t size : sizes)
            AddItem(pool, device, size);
        return device;
    }

    // Sizes in the list's current order, used to check the descending order MergeDevices leaves
    // behind.
    static std::vector<uint64_t> Sizes(const TGroupPoolDevice& device)
    {
        std::vector<uint64_t> sizes;
        for (const auto& item : device.Items)
            sizes.push_back(item->Size);
        return sizes;
    }
};

// With whole-file hashes the limit steps down at inclusive upper bounds: up to 1024 bytes 150, up
// to 1 MiB 100, up to 10 MiB 50, up to 100 MiB 10, and above that 2. Without them it is 150 for
// every size.
TEST(RunLimitBySizeTest, FollowsTheSizeTableOnlyWithWholeFileHashes)
{
    const struct {
        uint64_t Size;
        int32_t Limit;
    } cases[] = {
        {0, 150},        {1024, 150},           {1025, 100},      {MiB, 100},       {MiB + 1, 50},
        {10 * MiB, 50},  {10 * MiB + 1, 10},    {100 * MiB, 10},  {100 * MiB + 1, 2}, {UINT64_MAX, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunLimitBySize(c.Size, true), c.Limit) << c.Size;
        EXPECT_EQ(RunLimitBySize(c.Size, false), 150) << c.Size;
    }
}

// A batch holds the first item, then more while the summed sizes stay below
// the kind's budget, with at most n - 1 items for n = remaining / MaxWorkers
// capped by kind (exactly one for n = 1).
TEST_F(ScanGroupDeviceTest, BatchesFollowTheCountCapAndByteBudget)
{
    const struct {
        int8_t Kind;
        int32_t Items;
        uint64_t Size;
        int32_t MaxWorkers;
        int32_t FirstBatch;
    } cases[] = {
        {skImage, 100, 1000, 4, 19},        // n = min(25, 20)
        {skImage, 100, 10000000, 4, 9},     // the tenth would reach 100,000,000
        {skImage, 3, 1000, 8, 1},           // n = 3 / 8 counts as 1
        {skImage, 4, 1000, 2, 1},           // n = 2 gives n - 1 items
        {skVideo, 1, 600000000, 1, 1},      // above the budget, alone
        {skVideo, 5, 1000, 1, 1},           // a video batch is a single file
        {skAudio, 100, 1000, 1, 14},        // n = min(100, 15)
        {skAudio, 100, 10000000, 1, 7},     // budget 80,000,000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.Kind) << " items " << c.Items << " size " << c.Size);
        auto pool = MakePool(c.Kind);
        // c.Items items of one size, so the count cap and the byte budget each decide in separate
        // cases.
        TGroupPoolDevice& device = ListOf(*pool, c.MaxWorkers, std::vector<uint64_t>(size_t(c.Items), c.Size));
        TWorkBatch batch;
        // The first take admits the calling worker, so ActiveWorkers goes from 0 to 1. First and
        // Last are inclusive positions in device.Items.
        device.TakeBatch(batch);
        ASSERT_EQ(batch.Items, &device.Items);
        EXPECT_EQ(batch.Device, &device);
        EXPECT_EQ(batch.First, 0);
        EXPECT_EQ(batch.Last - batch.First + 1, c.FirstBatch);
        EXPECT_EQ(device.ActiveWorkers.load(), 1);

        // The batches that follow carry on where the last one ended, to the end.
        int32_t next = batch.Last + 1;
        // The same batch object is reused, so the worker already holds its place. The take that
        // finds nothing left marks the list exhausted, releases the worker and clears Items and
        // Device.
        for (device.TakeBatch(batch); batch.Items != nullptr; device.TakeBatch(batch)) {
            ASSERT_EQ(batch.First, next);
            ASSERT_GE(batch.Last, batch.First);
            next = batch.Last + 1;
        }
        // next reaching c.Items proves that the batches were contiguous and reached the end with
        // no gap.
        EXPECT_EQ(next, c.Items);
        EXPECT_EQ(device.State.load(), kDeviceExhausted);
        EXPECT_EQ(device.DoneCount.load(), c.Items);
        EXPECT_EQ(device.ActiveWorkers.load(), 0);
        EXPECT_EQ(batch.Device, nullptr);
    }
}

TEST_F(ScanGroupDeviceTest, RunsCoverTheMergedListInSharesOfEqualItems)
{
    auto pool = MakePool(skFiles);
    pool->GroupingKey = gkSizeAndContent;
    ListOf(*pool, 4, {5, 9, 7});
    TGroupPoolDevice& second = ListOf(*pool, 2, {9, 5, 9});
    pool->MergeDevices();
    // The merge went into the second list, the one with the lower maximum (2 against 4), and
    // sorted it by size, largest first.
    EXPECT_EQ(Sizes(second), (std::vector<uint64_t>{9, 9, 9, 7, 5, 5}));

    TWorkRuns runs;
    ASSERT_TRUE(pool->TakeRuns(runs));
    // Only spans of two or more equal sizes become runs: the 9s at 0..2 and the 5s at 4..5. The
    // lone 7 at 3 is in no run but still counts toward Covered.
    EXPECT_EQ(runs.Runs, (Runs{{0, 2}, {4, 5}}));
    EXPECT_EQ(runs.Covered, 6);
    EXPECT_EQ(runs.Device, &second);
    // LastIndex 5 means this one share reached the last position, so the list is exhausted after a
    // single call.
    EXPECT_EQ(second.LastIndex, 5);
    EXPECT_EQ(second.State.load(), kDeviceExhausted);

    // The second call finds nothing, releases the worker and leaves DoneCount at all six items.
    EXPECT_FALSE(pool->TakeRuns(runs));
    EXPECT_EQ(second.DoneCount.load(), 6);
    EXPECT_EQ(second.ActiveWorkers.load(), 0);
    EXPECT_EQ(runs.Items, nullptr);
}

// The size order sorts on sizes read once; equal sizes keep the places the
// general comparison through the items gives them, item for item.
TEST_F(ScanGroupDeviceTest, SizeOrderPlacesEveryItemAsTheItemComparisonDoes)
{
    // A fixed seed keeps the case reproducible. Sizes below 12 repeat often, so ordering among
    // equal sizes gets exercised.
    std::mt19937 random(7);
    for (const int32_t count : {1, 2, 17, 400}) {
        auto pool = MakePool(skFiles);
        pool->GroupingKey = gkSizeAndContent;
        TGroupPoolDevice& device = AddDevice(*pool, 4);
        for (int32_t i = 0; i < count; ++i)
            AddItem(*pool, device, uint64_t(random() % 12));
        std::vector<TScanItem*> expected;
        for (const auto& item : device.Items)
            expected.push_back(item.get());
        // Swapping the arguments sorts in descending grouping-key order. The merge has to produce
        // these same pointers in the same places, ties included.
        std::sort(expected.begin(), expected.end(), [](const TScanItem* a, const TScanItem* b) {
            return CompareByGroupingKey(*b, *a, gkSizeAndContent) < 0;
        });
        pool->MergeDevices();
        std::vector<TScanItem*> items;
        for (const auto& item : device.Items)
            items.push_back(item.get());
        EXPECT_EQ(items, expected) << count;
    }
}

TEST_F(ScanGroupDeviceTest, BigFilesWithWholeFileHashesComeInSmallSharesOfWholeRuns)
{
    // Turns on whole-file hashes, so RunLimitBySize gives 2 for anything above 100 MiB.
    scan.Crit.bCompareContentWithSameCRC2 = true;
    auto pool = MakePool(skFiles);
    pool->GroupingKey = gkSizeAndContent;
    const uint64_t big = 300 * MiB;
    const uint64_t smaller = 200 * MiB;
    // One worker over five 300 MiB items, two 200 MiB items and one 1-byte item, already in
    // descending order.
    TGroupPoolDevice& device = ListOf(*pool, 1, {big, big, big, big, big, smaller, smaller, 1});

    TWorkRuns runs;
    ASSERT_TRUE(device.TakeRuns(runs));
    EXPECT_EQ(runs.Runs, (Runs{{0, 4}})); // the limit is 2, but a run is never split
    EXPECT_EQ(runs.Covered, 5);
    ASSERT_TRUE(device.TakeRuns(runs));
    // 200 MiB is also above 100 MiB, so the limit is 2 and this run of two fits it exactly.
    EXPECT_EQ(runs.Runs, (Runs{{5, 6}}));
    EXPECT_EQ(runs.Covered, 2);
    ASSERT_TRUE(device.TakeRuns(runs)); // one item left: a share without runs
    EXPECT_TRUE(runs.Runs.empty());
    EXPECT_EQ(runs.Covered, 1);
    EXPECT_FALSE(device.TakeRuns(runs));
    // All eight positions are counted, the lone last item included.
    EXPECT_EQ(device.DoneCount.load(), 8);
}

TEST_F(ScanGroupDeviceTest, AListOfOneItemGivesOneShareWithoutRuns)
{
    auto pool = MakePool(skFiles);
    pool->GroupingKey = gkSizeAndContent;
    // A single item has no twin, so there is no run to form.
    TGroupPoolDevice& device = ListOf(*pool, 2, {42});
    TWorkRuns runs;
    ASSERT_TRUE(pool->TakeRuns(runs));
    EXPECT_TRUE(runs.Runs.empty());
    EXPECT_EQ(runs.Covered, 1);
    EXPECT_EQ(device.State.load(), kDeviceExhausted);
    // The worker keeps its place after the list is exhausted and gives it up only on the next
    // call, which returns false.
    EXPECT_EQ(device.ActiveWorkers.load(), 1);

    EXPECT_FALSE(pool->TakeRuns(runs));
    EXPECT_EQ(device.DoneCount.load(), 1);
    EXPECT_EQ(device.ActiveWorkers.load(), 0);
}

// With no items the first take returns nothing: Items null, First -1, and the worker is never
// counted.
TEST_F(ScanGroupDeviceTest, AnEmptyListIsExhaustedAtOnceAndAdmitsNobody)
{
    auto pool = MakePool(skImage);
    TGroupPoolDevice& device = AddDevice(*pool, 2);
    TWorkBatch batch;
    device.TakeBatch(batch);
    EXPECT_EQ(batch.Items, nullptr);
    EXPECT_EQ(batch.First, -1);
    EXPECT_EQ(device.State.load(), kDeviceExhausted);
    TWorkRuns runs;
    EXPECT_FALSE(device.TakeRuns(runs));
    EXPECT_EQ(device.ActiveWorkers.load(), 0);
}

TEST_F(ScanGroupDeviceTest, AdmitsWorkersUpToTheListsMaximum)
{
    auto pool = MakePool(skImage);
    // Six 1000-byte image items with a maximum of 2 give n = 3, so each batch holds n - 1 = 2
    // items.
    TGroupPoolDevice& device = ListOf(*pool, 2, std::vector<uint64_t>(6, 1000));
    TWorkBatch first;
    TWorkBatch second;
    TWorkBatch third;
    // Each fresh batch object arrives as a new worker, so the third asks for a third place on a
    // list allowed only two.
    device.TakeBatch(first);
    device.TakeBatch(second);
    device.TakeBatch(third);
    EXPECT_NE(first.Items, nullptr);
    EXPECT_NE(second.Items, nullptr);
    EXPECT_EQ(third.Items, nullptr);
    EXPECT_EQ(third.Device, nullptr);
    EXPECT_EQ(device.ActiveWorkers.load(), 2);

    // A worker that dies gives its place to the next one.
    device.ReleaseWorker();
    // third.Device is null after the refusal, so this call asks for a place again and gets the one
    // freed.
    device.TakeBatch(third);
    EXPECT_NE(third.Items, nullptr);
    EXPECT_EQ(device.ActiveWorkers.load(), 2);
}

// Both lists merge into the one with maximum 1, so the merged list admits one worker. The maximum
// of 8 no longer counts, because that list is now empty.
TEST_F(ScanGroupDeviceTest, ExactPoolWorkersBeyondTheMergedListsMaximumEndAtOnce)
{
    auto pool = MakePool(skFiles);
    pool->GroupingKey = gkSizeAndContent;
    ListOf(*pool, 8, {1, 1, 2, 2});
    ListOf(*pool, 1, {3, 3});
    pool->MergeDevices();
    TWorkRuns admitted;
    TWorkRuns refused;
    EXPECT_TRUE(pool->TakeRuns(admitted));
    EXPECT_FALSE(pool->TakeRuns(refused));
    EXPECT_EQ(refused.Device, nullptr);
}

// Load is ActiveWorkers against the maximum: 2/4 for half, 1/4 for both others. The tie goes to
// the earlier list.
TEST_F(ScanGroupDeviceTest, NewWorkersGoToTheLeastLoadedList)
{
    auto pool = MakePool(skImage);
    TGroupPoolDevice& half = ListOf(*pool, 4, {1, 1});
    TGroupPoolDevice& quarter = ListOf(*pool, 4, {1, 1});
    TGroupPoolDevice& alsoQuarter = ListOf(*pool, 4, {1, 1});
    half.ActiveWorkers = 2;
    quarter.ActiveWorkers = 1;
    alsoQuarter.ActiveWorkers = 1;
    TWorkBatch batch;
    pool->TakeItems(batch);
    EXPECT_EQ(batch.Device, &quarter);
    EXPECT_EQ(quarter.ActiveWorkers.load(), 2);
}

// The empty list has room but no work, so it is passed over too and the request gets nothing.
TEST_F(ScanGroupDeviceTest, AFullListAdmitsNobodyUntilAPlaceIsFree)
{
    auto pool = MakePool(skImage);
    TGroupPoolDevice& full = ListOf(*pool, 1, {1, 1});
    AddDevice(*pool, 4); // no items
    full.ActiveWorkers = 1;
    TWorkBatch batch;
    pool->TakeItems(batch);
    EXPECT_EQ(batch.Items, nullptr);

    full.ActiveWorkers = 0;
    pool->TakeItems(batch);
    EXPECT_EQ(batch.Device, &full);
}

// Two image items with maximum 1 give n = 2 and batches of one item. On the second list n = 2 / 4
// counts as 1, so again one item.
TEST_F(ScanGroupDeviceTest, AWorkerStaysOnItsListUntilItIsExhausted)
{
    auto pool = MakePool(skImage);
    TGroupPoolDevice& first = ListOf(*pool, 1, {1, 1});
    TGroupPoolDevice& second = ListOf(*pool, 4, {1, 1});
    std::vector<std::pair<TGroupPoolDevice*, int32_t>> taken;
    TWorkBatch batch;
    // Nothing null appears between the lists: the call that finds the first list exhausted moves
    // the worker straight on to the second.
    for (pool->TakeItems(batch); batch.Items != nullptr; pool->TakeItems(batch))
        taken.emplace_back(batch.Device, batch.First);
    const std::vector<std::pair<TGroupPoolDevice*, int32_t>> expected = {
        {&first, 0}, {&first, 1}, {&second, 0}, {&second, 1}};
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(first.ActiveWorkers.load(), 0);
    EXPECT_EQ(second.ActiveWorkers.load(), 0);
    EXPECT_EQ(first.DoneCount.load() + second.DoneCount.load(), 4);
}

// The target is the non-empty list with the smallest maximum; among equal maxima the later one
// wins, and with nothing to merge it is the first list.
TEST_F(ScanGroupDeviceTest, MergesIntoTheListWithTheFewestWorkers)
{
    const struct {
        std::vector<int32_t> Maxima;
        std::vector<int32_t> Counts;
        size_t Target;
    } cases[] = {
        {{4, 1, 2}, {10, 0, 5}, 2}, // an empty list never takes the items
        {{2, 4, 2}, {1, 1, 1}, 2},  // of equal maxima the later list
        {{3, 3}, {0, 0}, 0},        // nothing to merge: the first list
    };
    for (const auto& c : cases) {
        auto pool = MakePool(skFiles);
        int32_t total = 0;
        std::vector<std::vector<TScanItem*>> added(c.Maxima.size());
        for (size_t i = 0; i < c.Maxima.size(); ++i) {
            TGroupPoolDevice& device = AddDevice(*pool, c.Maxima[i]);
            // Sizes fall steadily across all lists (100, 99, ...), so any order other than
            // insertion order would show up.
            for (int32_t n = 0; n < c.Counts[i]; ++n)
                added[i].push_back(AddItem(*pool, device, uint64_t(100 - total++)));
        }
        // Without a grouping key nothing is sorted: the target's own items,
        // then those of the other lists in their order.
        std::vector<TScanItem*> expected = added[c.Target];
        for (size_t i = 0; i < added.size(); ++i)
            if (i != c.Target)
                expected.insert(expected.end(), added[i].begin(), added[i].end());
        pool->MergeDevices();
        for (size_t i = 0; i < pool->Devices.size(); ++i) {
            std::vector<TScanItem*> items;
            for (const auto& item : pool->Devices[i]->Items)
                items.push_back(item.get());
            // After the merge, every list except the target is empty.
            EXPECT_EQ(items, i == c.Target ? expected : std::vector<TScanItem*>()) << i;
        }
    }
}

// Many workers at once: every position of the list is handed out exactly
// once, and no more workers than the list's maximum ever get work.
TEST_F(ScanGroupDeviceTest, ConcurrentWorkersTakeEveryRunPositionExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kItems = 3000;
    // Whole-file hashes make the size table apply: sizes here up to 1024 get 150 positions per
    // share, larger ones 100.
    scan.Crit.bCompareContentWithSameCRC2 = true;
    std::mt19937 random(12345);
    std::vector<uint64_t> sizes;
    for (int i = 0; i < kItems; ++i)
        sizes.push_back(random() % 2000); // runs of a few equal sizes, and single items

    // A maximum of 8 admits every thread. With 3, at least five threads have to be refused.
    for (int32_t maxWorkers : {8, 3}) {
        SCOPED_TRACE(maxWorkers);
        auto pool = MakePool(skFiles);
        pool->GroupingKey = gkSizeAndContent;
        // The first list allows 16 workers, so the merge always goes into the second list, whose
        // maximum is lower.
        ListOf(*pool, 16, std::vector<uint64_t>(sizes.begin(), sizes.begin() + kItems / 2));
        TGroupPoolDevice& merged =
            ListOf(*pool, maxWorkers, std::vector<uint64_t>(sizes.begin() + kItems / 2, sizes.end()));
        pool->MergeDevices();
        const std::vector<uint64_t> sorted = Sizes(merged);
        // Read backwards the sizes are ascending, which means the merged list is in descending
        // order.
        ASSERT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend()));

        std::vector<Runs> taken(kThreads);
        std::vector<int64_t> covered(kThreads, 0);
        // The latch makes all threads start taking at the same moment so that they contend.
        std::latch start(kThreads);
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back([&, t] {
                start.arrive_and_wait();
                TWorkRuns runs;
                // The loop runs until TakeRuns returns false, which also releases the thread's
                // place.
                while (pool->TakeRuns(runs)) {
                    taken[size_t(t)].insert(taken[size_t(t)].end(), runs.Runs.begin(), runs.Runs.end());
                    covered[size_t(t)] += runs.Covered;
                }
            });
        for (auto& worker : workers)
            worker.join();

        std::vector<int> seen(kItems, 0);
        int64_t coveredTotal = 0;
        int busyWorkers = 0;
        for (int t = 0; t < kThreads; ++t) {
            coveredTotal += covered[size_t(t)];
            busyWorkers += covered[size_t(t)] > 0 ? 1 : 0;
            // Every run spans at least two positions, and all of them have the size of its first
            // position.
            for (const auto& [first, last] : taken[size_t(t)]) {
                ASSERT_LT(first, last);
                for (int32_t p = first; p <= last; ++p) {
                    ++seen[size_t(p)];
                    EXPECT_EQ(sorted[size_t(p)], sorted[size_t(first)]);
                }
            }
        }
        // A position with an equal neighbour has to lie in exactly one run; a size that stands
        // alone lies in none.
        for (int p = 0; p < kItems; ++p) {
            const bool hasTwin = (p > 0 && sorted[size_t(p)] == sorted[size_t(p - 1)]) ||
                                 (p + 1 < kItems && sorted[size_t(p)] == sorted[size_t(p + 1)]);
            ASSERT_EQ(seen[size_t(p)], hasTwin ? 1 : 0) << "position " << p;
        }
        // Covered counts single items too, so the total matches every item once.
        EXPECT_EQ(coveredTotal, kItems);
        // Threads that covered anything held a place, so there can be no more of them than the
        // maximum.
        EXPECT_LE(busyWorkers, maxWorkers);
        EXPECT_EQ(merged.DoneCount.load(), kItems);
        EXPECT_EQ(merged.ActiveWorkers.load(), 0);
    }
}

TEST_F(ScanGroupDeviceTest, ConcurrentWorkersTakeEveryBatchPositionExactlyOnce)
{
    constexpr int kThreads = 8;
    auto pool = MakePool(skImage);
    std::mt19937 random(777);
    // An empty list and a one-item list sit among two large ones. Sizes up to 30,000,000 let the
    // byte budget cut batches short.
    const int32_t counts[] = {900, 0, 400, 1};
    const int32_t maxima[] = {2, 4, 3, 1};
    for (size_t i = 0; i < std::size(counts); ++i) {
        std::vector<uint64_t> sizes;
        for (int32_t n = 0; n < counts[i]; ++n)
            sizes.push_back(random() % 30000000);
        ListOf(*pool, maxima[i], sizes);
    }

    // Per thread: (list, first, last) of each batch.
    std::vector<std::vector<std::tuple<TGroupPoolDevice*, int32_t, int32_t>>> taken(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            TWorkBatch batch;
            for (pool->TakeItems(batch); batch.Items != nullptr; pool->TakeItems(batch))
                taken[size_t(t)].emplace_back(batch.Device, batch.First, batch.Last);
        });
    for (auto& worker : workers)
        worker.join();

    // One counter per position of each list, keyed by the list the batch came from.
    std::map<TGroupPoolDevice*, std::vector<int>> seen;
    for (const auto& device : pool->Devices)
        seen[device.get()].assign(device->Items.size(), 0);
    for (const auto& batches : taken)
        for (const auto& [device, first, last] : batches) {
            for (int32_t p = first; p <= last; ++p)
                ++seen[device][size_t(p)];
        }
    for (const auto& device : pool->Devices) {
        const std::vector<int>& counted = seen[device.get()];
        // Every position of every list was handed out exactly once, even on the empty and one-item
        // lists.
        EXPECT_EQ(std::count_if(counted.begin(), counted.end(), [](int n) { return n != 1; }), 0);
        // With all threads finished, each list has counted all its items, holds no workers and is
        // exhausted.
        EXPECT_EQ(device->DoneCount.load(), int32_t(device->Items.size()));
        EXPECT_EQ(device->ActiveWorkers.load(), 0);
        EXPECT_EQ(device->State.load(), kDeviceExhausted);
    }
}

} // namespace
