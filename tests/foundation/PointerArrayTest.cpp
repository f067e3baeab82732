/*
 * Tests a growable array of untyped pointers against a heap that records each requested block
 * size, tracks live blocks and can be told to refuse. The fixture installs that heap as the
 * default memory resource for each test and checks afterwards that no block is left. The cases
 * cover the growth schedule, order after growth, a refused allocation leaving the array unchanged,
 * the size limit on blocks, and freeing.
 */
#include "foundation/PointerArray.h"

#include "support/RefusingHeap.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

using zt::test::RefusingHeap;

namespace {

class PointerArrayTest : public ::testing::Test {
protected:
    // The array's blocks come from the default resource, so installing the heap here lets each
    // test count and refuse them; TearDown restores the saved resource.
    void SetUp() override { previous = std::pmr::set_default_resource(&heap); }
    void TearDown() override
    {
        std::pmr::set_default_resource(previous);
        EXPECT_TRUE(heap.live.empty()) << "blocks left allocated";
    }

    RefusingHeap heap;
    std::pmr::memory_resource* previous = nullptr;
    // Supplies distinct addresses to add.
    int objects[64] = {};
};

TEST_F(PointerArrayTest, GrowsOnlyAtTheGrowthPointsAndKeepsOrder)
{
    PointerArray* array = PointerArrayCreate();
    std::vector<int> growthAdds;
    for (int i = 0; i < 43; ++i) {
        const size_t before = heap.allocations.size();
        ASSERT_EQ(PointerArrayAdd(array, &objects[i]), &objects[i]);
        if (heap.allocations.size() != before)
            growthAdds.push_back(i + 1);
    }
    // Each growth asks for exactly the new capacity: the fourth add gets 4 slots, the fifth 6, and
    // from 19 on each capacity is half again the last one, 19 to 28 to 42 to 63.
    EXPECT_EQ(growthAdds, (std::vector<int>{1, 4, 5, 7, 9, 10, 12, 14, 20, 29, 43}));
    EXPECT_EQ(heap.allocations, (std::vector<size_t>{3, 4, 6, 8, 9, 11, 13, 19, 28, 42, 63}));
    // One live block after eleven growths means each growth released the block it replaced.
    EXPECT_EQ(heap.live.size(), 1u);
    ASSERT_EQ(PointerArrayCount(array), 43);
    for (int i = 0; i < 43; ++i)
        EXPECT_EQ(PointerArrayGet(array, i), &objects[i]) << i;
    EXPECT_EQ(PointerArrayFree(array), nullptr);
}

// The whole schedule, from its rules: 3 slots first, then each capacity is one
// and a half times the previous one from 19 to 40965, and about 1.3 times
// later on, up to INT32_MAX; between growth points no reallocation.
TEST(PointerArraySchedule, FollowsItsRulesToTheLastCapacity)
{
    std::vector<int64_t> capacities;
    // Steps from growth point to growth point: asks for the capacity at count n, then jumps to one
    // past it. Between two points Growth must answer 0 and Capacity the same value.
    for (int64_t n = 1; n <= INT32_MAX; n = capacities.back() + 1) {
        capacities.push_back(PointerArrayGrowth(int32_t(n)));
        ASSERT_GT(capacities.back(), n - 1) << n;
        if (capacities.back() > n) {
            EXPECT_EQ(PointerArrayGrowth(int32_t(n + 1)), 0) << n;
            EXPECT_EQ(PointerArrayGrowth(int32_t(capacities.back())), 0) << n;
        }
        EXPECT_EQ(PointerArrayCapacity(int32_t(n)), capacities.back()) << n;
        EXPECT_EQ(PointerArrayCapacity(int32_t(capacities.back())), capacities.back()) << n;
    }
    ASSERT_EQ(capacities.size(), 67u);
    EXPECT_EQ(capacities.front(), 3);
    EXPECT_EQ(capacities.back(), INT32_MAX);
    for (size_t i = 1; i < capacities.size(); ++i) {
        if (capacities[i - 1] >= 19 && capacities[i] <= 40965) {
            EXPECT_EQ(capacities[i], capacities[i - 1] * 3 / 2) << capacities[i];
        }
        if (capacities[i - 1] >= 134105 && capacities[i] <= 1695944112) {
            EXPECT_NEAR(double(capacities[i]) / double(capacities[i - 1]), 1.3, 0.005) << capacities[i];
        }
    }
    // A negative count answers -1; zero answers 0 and has no capacity.
    EXPECT_EQ(PointerArrayGrowth(INT32_MIN), -1);
    EXPECT_EQ(PointerArrayGrowth(0), 0);
    EXPECT_EQ(PointerArrayCapacity(0), 0);
}

TEST_F(PointerArrayTest, FailedAddLeavesTheArrayAsItWas)
{
    PointerArray* array = PointerArrayCreate();
    heap.refuse = true;
    // Refused before any block exists: the count stays 0 and Items stays null.
    EXPECT_EQ(PointerArrayAdd(array, &objects[0]), nullptr);
    EXPECT_EQ(PointerArrayCount(array), 0);
    EXPECT_EQ(array->Items, nullptr);

    heap.refuse = false;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(PointerArrayAdd(array, &objects[i]), &objects[i]);
    void** const block = array->Items;
    heap.refuse = true;
    EXPECT_EQ(PointerArrayAdd(array, &objects[3]), nullptr);
    EXPECT_EQ(PointerArrayCount(array), 3);
    EXPECT_EQ(array->Items, block);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PointerArrayGet(array, i), &objects[i]);

    heap.refuse = false;
    EXPECT_EQ(PointerArrayAdd(array, &objects[3]), &objects[3]);
    // The retried add asks for a 4-slot block, the same size it would have asked for without the
    // refusal.
    EXPECT_EQ(heap.allocations.back(), 4u);
    EXPECT_EQ(PointerArrayGet(array, 3), &objects[3]);
    PointerArrayFree(array);
}

// A block of more than 1073741823 pointers is refused before anything is
// asked of the heap; the array's block is neither read nor written.
TEST_F(PointerArrayTest, RefusesToGrowBeyondTheLargestOrdinaryBlock)
{
    PointerArray array;
    // The next capacity after 1003517225, about 1.3 times it, would exceed 1073741823 pointers, so
    // the add returns null and makes no allocation.
    array.Count = 1003517225; // a full block of the last capacity within the limit
    array.Items = reinterpret_cast<void**>(&objects[0]);
    EXPECT_EQ(PointerArrayAdd(&array, &objects[1]), nullptr);
    EXPECT_EQ(array.Count, 1003517225);
    EXPECT_EQ(array.Items, reinterpret_cast<void**>(&objects[0]));
    EXPECT_TRUE(heap.allocations.empty());
}

TEST_F(PointerArrayTest, FreeIgnoresNullAndNeverTouchesTheObjects)
{
    EXPECT_EQ(PointerArrayFree(nullptr), nullptr);
    EXPECT_EQ(PointerArrayFree(PointerArrayCreate()), nullptr);
    // Create allocates nothing, so freeing a fresh array frees no block.
    EXPECT_TRUE(heap.allocations.empty()); // an empty array has no block

    PointerArray* array = PointerArrayCreate();
    auto* owned = new int(7);
    PointerArrayAdd(array, owned);
    // Freeing the array releases only its own block; the stored object is left for its owner to
    // delete.
    EXPECT_EQ(PointerArrayFree(array), nullptr);
    EXPECT_EQ(*owned, 7);
    delete owned;
}

} // namespace
