/*
 * Checks the pointer array's growth schedule and its append, reserve and free calls against heaps
 * that record every allocation. The parameterised fixture runs each case twice: once passing a
 * private RefusingHeap, and once passing nullptr so that the array falls back to the default
 * memory resource, which SetUp swaps for a second RefusingHeap. A heap's refuse flag makes it fail
 * requests, and that is how the tests reach the failure paths. TearDown then requires both heaps
 * to hold no live block.
 */
#include "engine/PtrArray.h"

#include "support/RefusingHeap.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

using zt::test::RefusingHeap;

namespace {

// Each case runs on a private heap and, with `usePrivateHeap` off, on the
// ordinary heap (the default memory resource, replaced by a second recorder).
class PtrArrayTest : public ::testing::TestWithParam<bool> {
protected:
    // Swapping the default resource makes a nullptr heap argument observable; TearDown puts back
    // the saved resource.
    void SetUp() override { previous = std::pmr::set_default_resource(&ordinary); }
    void TearDown() override
    {
        std::pmr::set_default_resource(previous);
        // The default is restored before the check because ordinary is a fixture member and would
        // otherwise stay installed after the fixture is destroyed.
        EXPECT_TRUE(privateHeap.live.empty() && ordinary.live.empty()) << "blocks left allocated";
    }
    bool usePrivateHeap() const { return GetParam(); }
    std::pmr::memory_resource* heapArgument() { return usePrivateHeap() ? &privateHeap : nullptr; }
    // serving is the heap the array should draw on; idle is the other one, which must stay
    // untouched.
    RefusingHeap& serving() { return usePrivateHeap() ? privateHeap : ordinary; }
    RefusingHeap& idle() { return usePrivateHeap() ? ordinary : privateHeap; }

    RefusingHeap privateHeap;
    RefusingHeap ordinary;
    std::pmr::memory_resource* previous = nullptr;
    // Sixteen distinct addresses for the arrays to store; their contents are not read.
    int objects[16] = {};
};

// A nonzero answer is the capacity to grow to when the count reaches newCount, and zero means the
// current block still fits. From an empty array, count 1 asks for 3, counts 2 and 3 fit, 4 grows
// to 4, 5 to 6, 7 to 8, 9 to 9 and 10 to 11. Near the top the answer is capped at INT32_MAX,
// INT32_MAX itself gets 0 and a negative count gets -1.
TEST(PtrArrayGrowth, AnswersTheCapacityAtEachGrowthPointOnly)
{
    const struct {
        int32_t newCount;
        int32_t capacity;
    } cases[] = {
        {1, 3}, {2, 0}, {3, 0}, {4, 4}, {5, 6}, {6, 0}, {7, 8}, {8, 0}, {9, 9}, {10, 11}, {11, 0},
        {12, 13}, {14, 19}, {19, 0}, {20, 28}, {29, 42}, {27311, 40965}, {40966, 81912}, {81913, 98296},
        {98297, 134105}, {98298, 0}, {1003517226, 1304572394}, {1695944113, INT32_MAX}, {INT32_MAX, 0},
        {INT32_MIN, -1}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtrArrayGrowth(c.newCount), c.capacity) << c.newCount;
}

TEST_P(PtrArrayTest, AppendsGrowTheBlockOnTheGivenHeapAtTheGrowthPoints)
{
    PtrArray array;
    std::vector<size_t> seenBefore;
    for (int i = 0; i < 10; ++i) {
        // Recording the allocation count before each append shows which appends grew: 0, 1, 1, 1,
        // 2 means the first and the fourth append allocated, the growth points 1 and 4.
        seenBefore.push_back(serving().allocations.size());
        ASSERT_TRUE(PtrArrayAppend(array, heapArgument(), &objects[i]));
    }
    EXPECT_EQ(seenBefore, (std::vector<size_t>{0, 1, 1, 1, 2, 3, 3, 4, 4, 5}));
    EXPECT_EQ(serving().allocations, (std::vector<size_t>{3, 4, 6, 8, 9, 11}));
    // Six allocations but one live block, because each growth releases the previous block.
    EXPECT_EQ(serving().live.size(), 1u);
    EXPECT_TRUE(idle().allocations.empty());
    ASSERT_EQ(array.Count, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(array.Items[i], &objects[i]) << i;
    PtrArrayFree(&array, heapArgument());
    EXPECT_EQ(array.Count, 0);
    EXPECT_EQ(array.Items, nullptr);
}

TEST_P(PtrArrayTest, FailedGrowthDropsNothingAndIsRetriedByTheNextAppend)
{
    PtrArray array;
    // With the heap refusing, the very first append fails and the array stays empty instead of
    // holding a partial block.
    serving().refuse = true;
    EXPECT_FALSE(PtrArrayAppend(array, heapArgument(), &objects[0]));
    EXPECT_EQ(array.Count, 0);
    EXPECT_EQ(array.Items, nullptr);

    serving().refuse = false;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(PtrArrayAppend(array, heapArgument(), &objects[i]));
    // Capacity is now 3, so reaching count 4 needs the growth point at 4; the old block is kept to
    // show that the refused growth leaves it in place.
    void** const block = array.Items;
    serving().refuse = true;
    EXPECT_FALSE(PtrArrayReserve(array, heapArgument(), 4));
    EXPECT_FALSE(PtrArrayAppend(array, heapArgument(), &objects[3]));
    EXPECT_EQ(array.Count, 3);
    EXPECT_EQ(array.Items, block);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array.Items[i], &objects[i]);

    serving().refuse = false;
    ASSERT_TRUE(PtrArrayAppend(array, heapArgument(), &objects[3]));
    // The retried append asks for 4, the capacity the growth table gives for count 4.
    EXPECT_EQ(serving().allocations.back(), 4u);
    EXPECT_EQ(array.Items[3], &objects[3]);
    PtrArrayFree(&array, heapArgument());
}

INSTANTIATE_TEST_SUITE_P(Heaps, PtrArrayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PrivateHeap" : "OrdinaryHeap"; });

// Reservations that would lose pointers or that no heap may serve are refused
// before any heap is asked, and the array's block is neither read nor written.
TEST(PtrArrayReserve, RefusesImpossibleCapacitiesWithoutAskingAHeap)
{
    RefusingHeap heap;
    int object = 0;
    // A non-null pointer that must not be dereferenced; the refusals have to happen before the
    // block is touched.
    void** const block = reinterpret_cast<void**>(&object);
    const struct {
        int32_t count;
        std::pmr::memory_resource* heap;
        int32_t capacity;
    } cases[] = {
        {1003517225, nullptr, 1304572394}, // above the ordinary heap's 1073741823 pointers
        {INT32_MAX, &heap, -1},            // the count after the last capacity
        {20, &heap, 19},                   // smaller than the count
        {0, &heap, 0},
    };
    for (const auto& c : cases) {
        // Items is null only in the zero-count case, which matches how an empty array looks.
        PtrArray array{c.count, c.count > 0 ? block : nullptr};
        EXPECT_FALSE(PtrArrayReserve(array, c.heap, c.capacity)) << c.capacity;
        EXPECT_EQ(array.Count, c.count);
        EXPECT_EQ(array.Items, c.count > 0 ? block : nullptr);
    }
    PtrArray full{INT32_MAX, block};
    // A full array cannot grow past INT32_MAX, so the append fails without a heap request.
    EXPECT_FALSE(PtrArrayAppend(full, &heap, &object));
    EXPECT_EQ(full.Count, INT32_MAX);
    EXPECT_TRUE(heap.allocations.empty());
}

// Many small arrays on one unsynchronised pool, released whole with it.
TEST(PtrArrayOnAPool, ManyArraysShareOneHeap)
{
    std::pmr::unsynchronized_pool_resource pool;
    std::vector<PtrArray> arrays(200);
    std::vector<int> objects(50);
    for (int round = 0; round < 50; ++round)
        for (size_t a = 0; a < arrays.size(); ++a)
            if (round < int(a % 50) + 1) {
                ASSERT_TRUE(PtrArrayAppend(arrays[a], &pool, &objects[round]));
            }
    for (size_t a = 0; a < arrays.size(); ++a) {
        ASSERT_EQ(arrays[a].Count, int32_t(a % 50) + 1);
        for (int32_t i = 0; i < arrays[a].Count; ++i)
            ASSERT_EQ(arrays[a].Items[i], &objects[i]);
    }
    // The pool releases every block at once, so the arrays are not freed one by one.
    pool.release();
}

TEST(PtrArrayFree, IgnoresNullAndEmptyArrays)
{
    RefusingHeap heap;
    // With the heap refusing, any request would fail; the free calls must not need one.
    heap.refuse = true;
    PtrArrayFree(nullptr, &heap);
    PtrArray empty;
    PtrArrayFree(&empty, &heap);
    EXPECT_EQ(empty.Count, 0);
    EXPECT_EQ(empty.Items, nullptr);
    EXPECT_TRUE(heap.allocations.empty());
}

} // namespace
