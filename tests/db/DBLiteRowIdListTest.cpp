#include "DBLiteIndexTestSupport.h"

#include "db/DBLiteRowIdList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace zt::test;

namespace {

using Ids = std::vector<uint64_t>;

// The list holds `model`, in order; a long list's blocks are ordered, none
// empty or over its size, each with its first row id at hand.
::testing::AssertionResult holds(const DBLiteRowIdList& list, const Ids& model)
{
    if (list.Count != int32_t(model.size()) || Ids(list.begin(), list.end()) != model)
        return ::testing::AssertionFailure() << "contents differ, count " << list.Count << " for " << model.size();
    if (list.IsChunked()) {
        int64_t total = 0;
        uint64_t previous = 0;
        for (const DBLiteRowIdChunk& chunk : *list.Chunks) {
            if (chunk.Count < 1 || chunk.Count > kRowIdListChunkSize || chunk.First != chunk.Items[0] ||
                (total > 0 && chunk.First <= previous))
                return ::testing::AssertionFailure() << "bad block at " << total;
            total += chunk.Count;
            previous = chunk.Items[chunk.Count - 1];
        }
    }
    if (!model.empty() && RowIdListFirst(list) != model.front())
        return ::testing::AssertionFailure() << "first row id " << RowIdListFirst(list);
    return ::testing::AssertionSuccess();
}

// Besides, every position and every lookup answers as the array `model`.
::testing::AssertionResult answersAsArray(const DBLiteRowIdList& list, const Ids& model)
{
    if (::testing::AssertionResult held = holds(list, model); !held)
        return held;
    if (model.empty())
        return ::testing::AssertionSuccess();
    if (RowIdListFirst(list) != model.front())
        return ::testing::AssertionFailure() << "first row id " << RowIdListFirst(list);
    for (size_t i = 0; i < model.size(); ++i) {
        if (RowIdListAt(list, int32_t(i)) != model[i])
            return ::testing::AssertionFailure() << "row id at " << i;
        // The row id, and the gap just below it, where a block may end.
        for (const uint64_t probe : {model[i], model[i] - 1}) {
            const auto expected = std::lower_bound(model.begin(), model.end(), probe);
            const auto found = RowIdListLowerBound(list, probe);
            if ((found == list.end()) != (expected == model.end()) || (found != list.end() && *found != *expected))
                return ::testing::AssertionFailure() << "lower bound of " << probe;
            if (RowIdListHas(list, probe) != (expected != model.end() && *expected == probe))
                return ::testing::AssertionFailure() << "presence of " << probe;
        }
    }
    return ::testing::AssertionSuccess();
}

void insertRow(DBLiteRowIdList& list, std::pmr::memory_resource* heap, Ids& model, uint64_t rowId)
{
    const auto at = std::lower_bound(model.begin(), model.end(), rowId);
    const bool fresh = at == model.end() || *at != rowId;
    EXPECT_EQ(RowIdListInsert(list, heap, rowId), fresh) << rowId;
    if (fresh)
        model.insert(at, rowId);
}

void removeRow(DBLiteRowIdList& list, std::pmr::memory_resource* heap, Ids& model, uint64_t rowId)
{
    const auto at = std::lower_bound(model.begin(), model.end(), rowId);
    const bool listed = at != model.end() && *at == rowId;
    EXPECT_EQ(RowIdListRemove(list, heap, rowId), listed) << rowId;
    if (listed)
        model.erase(at);
}

// Even row ids 2 to 2n, added in ascending order.
void fillEven(DBLiteRowIdList& list, std::pmr::memory_resource* heap, Ids& model, int n)
{
    for (int i = 1; i <= n; ++i)
        insertRow(list, heap, model, uint64_t(2 * i));
}

std::vector<DBLiteRowIdChunk> blocksOf(const DBLiteRowIdList& list)
{
    return list.IsChunked() ? std::vector<DBLiteRowIdChunk>(list.Chunks->begin(), list.Chunks->end())
                            : std::vector<DBLiteRowIdChunk>{};
}

TEST(DBLiteRowIdList, StorageFollowsTheCapacityStepsUpAndDown)
{
    FailingHeap heap;
    DBLiteRowIdList list;
    std::vector<int32_t> capacities;
    std::vector<long> blocks;
    for (int i = 1; i <= 14; ++i) {
        RowIdListInsert(list, &heap, uint64_t(i) * 8);
        capacities.push_back(list.Capacity);
        blocks.push_back(heap.liveBlocks());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 6, 6, 8, 8, 9, 11, 11, 13, 13, 19}));
    // A single row id sits in the list itself.
    EXPECT_EQ(blocks[0], 0);
    EXPECT_EQ(blocks[1], 1);
    std::vector<int32_t> shrinking;
    for (int i = 0; i < 3; ++i) {
        RowIdListRemove(list, &heap, RowIdListFirst(list));
        shrinking.push_back(list.Capacity);
    }
    EXPECT_EQ(shrinking, (std::vector<int32_t>{13, 13, 11}));

    // A shrink the heap refuses keeps the larger storage; the next growth
    // still finds room, and the row ids stay in order throughout.
    RowIdListInsert(list, &heap, 1000); // 12 row ids in 13 slots
    heap.failIn(0);
    RowIdListRemove(list, &heap, RowIdListFirst(list)); // 11 row ids: the step below
    EXPECT_EQ(list.Capacity, 13);
    heap.failIn(0);
    RowIdListInsert(list, &heap, 1008); // fits without memory
    EXPECT_TRUE(holds(list, {40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 1000, 1008}));
    heap.failIn(-1);
    while (list.Count > 1)
        RowIdListRemove(list, &heap, RowIdListFirst(list));
    EXPECT_EQ(list.Capacity, 1);
    EXPECT_EQ(heap.liveBlocks(), 0);
    RowIdListFree(list, &heap);

    EXPECT_EQ(RowIdListCapacity(712), 1066);
    EXPECT_EQ(RowIdListCapacity(kRowIdListLongest + 1), 0);
    EXPECT_EQ(RowIdListStepFor(kRowIdListLongest), kRowIdListLongest);
}

// Row ids added in ascending order, as rows are made, fill every block of a
// long list but the last; taken out again in any order, the list falls back
// to one array of the capacity step at a block's size and gives every block
// back.
TEST(DBLiteRowIdList, AscendingRowIdsFillTheBlocksAndTheListFallsBackWhenItShrinks)
{
    FailingHeap heap;
    DBLiteRowIdList list;
    Ids model;
    fillEven(list, &heap, model, 5000);
    ASSERT_TRUE(answersAsArray(list, model));
    const std::vector<DBLiteRowIdChunk> blocks = blocksOf(list);
    ASSERT_GE(blocks.size(), 10u);
    // The blocks made from the short list keep room; those filled after them do not.
    for (size_t b = 2; b + 1 < blocks.size(); ++b)
        EXPECT_EQ(blocks[b].Count, kRowIdListChunkSize) << b;

    std::mt19937 rng(5);
    Ids order = model;
    std::shuffle(order.begin(), order.end(), rng);
    for (const uint64_t rowId : order) {
        removeRow(list, &heap, model, rowId);
        ASSERT_EQ(list.IsChunked(), list.Count > kRowIdListChunkSize) << list.Count;
        // Sparse blocks join their neighbours.
        if (list.IsChunked()) {
            ASSERT_LE(list.Chunks->size(), size_t(3 + list.Count / 100)) << list.Count;
        }
        if (list.Count == kRowIdListChunkSize) {
            EXPECT_EQ(list.Capacity, RowIdListStepFor(kRowIdListChunkSize));
        }
        if (list.Count % 256 == 0) {
            ASSERT_TRUE(answersAsArray(list, model));
        }
    }
    EXPECT_EQ(list.Capacity, 0);
    EXPECT_EQ(heap.liveBlocks(), 0);
}

// Changes at the edges of a long list's blocks, each checked against a
// sorted array: contents, order, every position and every lower bound.
TEST(DBLiteRowIdList, ALongListAnswersAsOneArrayThroughChangesAtItsBlockEdges)
{
    struct Step {
        bool Insert;
        uint64_t RowId;
    };
    using Plan = std::function<std::vector<Step>(const std::vector<DBLiteRowIdChunk>&)>;
    const auto lastOf = [](const DBLiteRowIdChunk& b) { return b.Items[b.Count - 1]; };
    const struct {
        const char* Name;
        int Even; // the list starts with the even row ids 2 to 2 * Even
        Plan Steps;
    } cases[] = {
        {"row ids just before and after every block's edges", 1500,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps;
             for (const DBLiteRowIdChunk& b : blocks)
                 for (const uint64_t id : {b.First - 1, lastOf(b) + 1})
                     steps.push_back({true, id});
             return steps;
         }},
        {"every block's first and last row id out", 1500,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps;
             for (const DBLiteRowIdChunk& b : blocks)
                 for (const uint64_t id : {b.First, lastOf(b)})
                     steps.push_back({false, id});
             return steps;
         }},
        {"a middle block emptied, then refilled", 1500,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps;
             const DBLiteRowIdChunk& b = blocks[1];
             for (int32_t i = 0; i < b.Count; ++i)
                 steps.push_back({false, b.Items[i]});
             for (int32_t i = 0; i < b.Count; ++i)
                 steps.push_back({true, b.Items[i] + 1});
             return steps;
         }},
        {"full blocks split by a row id at each place: first, around the middle, last, past the last", 5000,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps;
             size_t full = 0;
             for (const int32_t at : {0, 1, 255, 256, 257, 511, 512}) {
                 while (blocks[full].Count < kRowIdListChunkSize || full + 1 == blocks.size())
                     ++full;
                 const DBLiteRowIdChunk& b = blocks[full++];
                 steps.push_back({true, at < b.Count ? b.Items[at] - 1 : lastOf(b) + 1});
             }
             return steps;
         }},
        {"descending row ids filling two blocks until they split", 1500,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps;
             for (int64_t id = int64_t(lastOf(blocks[1])) - 1; id > 0; id -= 2)
                 steps.push_back({true, uint64_t(id)});
             return steps;
         }},
        {"row ids below the first and past the last", 1500,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps{{true, 1}, {false, 1}, {false, 2}, {true, 0}};
             for (uint64_t id = lastOf(blocks.back()) + 1; steps.size() < 1200; ++id)
                 steps.push_back({true, id});
             return steps;
         }},
        {"row ids absent or present twice change nothing", 1500,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             return std::vector<Step>{{false, blocks[1].First + 1}, {true, blocks[1].First},
                                      {false, lastOf(blocks.back()) + 1}, {true, lastOf(blocks[0])}};
         }},
        {"sparse blocks join their neighbours", 3000,
         [&](const std::vector<DBLiteRowIdChunk>& blocks) {
             std::vector<Step> steps;
             for (const DBLiteRowIdChunk& b : blocks)
                 for (int32_t i = 0; i + 8 < b.Count; ++i)
                     steps.push_back({false, b.Items[i]});
             return steps;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FailingHeap heap;
        DBLiteRowIdList list;
        Ids model;
        fillEven(list, &heap, model, c.Even);
        ASSERT_TRUE(list.IsChunked());
        for (const Step& step : c.Steps(blocksOf(list))) {
            if (step.Insert)
                insertRow(list, &heap, model, step.RowId);
            else
                removeRow(list, &heap, model, step.RowId);
            ASSERT_TRUE(holds(list, model)) << (step.Insert ? "after adding " : "after removing ") << step.RowId;
        }
        EXPECT_TRUE(answersAsArray(list, model));
        RowIdListFree(list, &heap);
        EXPECT_EQ(heap.liveBlocks(), 0);
    }
}

// Every allocation a change may take (a capacity step, the blocks that make
// a list long, a block split and the growth of the blocks' array, the
// array that makes it short again) is refused in turn: an insertion then
// throws with the row ids and the heap as they were; a removal happens
// anyway, keeping the larger storage.
TEST(DBLiteRowIdList, EveryRefusedAllocationLeavesTheRowIdsAsTheyWere)
{
    FailingHeap heap;
    DBLiteRowIdList list;
    Ids model;
    std::mt19937 rng(17);
    int refusals = 0;
    const auto insertRefused = [&](uint64_t rowId) {
        for (long n = 0;; ++n) {
            const long blocks = heap.liveBlocks();
            heap.failIn(n);
            try {
                insertRow(list, &heap, model, rowId);
                break;
            } catch (const std::bad_alloc&) {
                ++refusals;
                ASSERT_TRUE(holds(list, model)) << "adding " << rowId << ", allocation " << n << " refused";
                ASSERT_EQ(heap.liveBlocks(), blocks);
            }
        }
        heap.failIn(-1);
    };
    // Up through the steps and past the longest short list, in order.
    for (uint64_t id = 4; id <= 4 * uint64_t(kRowIdListLongest + 200); id += 4)
        insertRefused(id);
    ASSERT_TRUE(list.IsChunked());
    // Between row ids, so that full blocks split and the blocks' array grows.
    for (int i = 0; i < 3000; ++i)
        insertRefused(4 * (rng() % uint64_t(kRowIdListLongest + 200)) + 1 + rng() % 3);
    // Back down to nothing, each removal's first allocation refused.
    std::shuffle(model.begin(), model.end(), rng);
    const Ids order = model;
    std::sort(model.begin(), model.end());
    for (const uint64_t rowId : order) {
        heap.failIn(0);
        removeRow(list, &heap, model, rowId);
        heap.failIn(-1);
        if (list.Count % 97 == 0) {
            ASSERT_TRUE(answersAsArray(list, model));
        }
    }
    EXPECT_GT(refusals, 30);
    RowIdListFree(list, &heap);
    EXPECT_EQ(heap.liveBlocks(), 0);
}

} // namespace
