#include "db/DBLiteRowIdList.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// From 13 to 40965 each step is the previous one times 1.5, the fraction
// dropped; from 134105 on about 1.3 times the previous one.
constexpr std::array<int32_t, 69> kSteps = {
    1,         2,         3,         4,         6,         8,         9,         11,        13,        19,
    28,        42,        63,        94,        141,       211,       316,       474,       711,       1066,
    1599,      2398,      3597,      5395,      8092,      12138,     18207,     27310,     40965,     81912,
    98296,     134105,    174337,    226639,    294631,    383021,    497928,    647306,    841499,    1093949,
    1422134,   1848775,   2403408,   3124431,   4061760,   5280289,   6864376,   8923689,   11600796,  15081035,
    19605346,  25486950,  33133036,  43072947,  55994832,  72793282,  94631267,  123020647, 159926842, 207904895,
    270276364, 351359274, 456767057, 593797174, 771936327, 1003517225, 1304572394, 1695944112, 2147483647,
};

} // namespace

int32_t RowIdListCapacity(int64_t count)
{
    if (count == 1)
        return kSteps.front();
    // A step is reached when the count passes the one below it.
    const auto below = std::lower_bound(kSteps.begin(), kSteps.end(), count - 1);
    if (below == kSteps.end() || *below != count - 1 || below + 1 == kSteps.end())
        return 0;
    return *(below + 1);
}

int32_t RowIdListStepFor(int64_t count)
{
    const auto step = std::lower_bound(kSteps.begin(), kSteps.end(), count);
    return step == kSteps.end() ? 0 : *step;
}

bool RowIdListReserve(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t capacity)
{
    if (capacity < list.Count)
        return false;
    uint64_t* items = nullptr;
    if (capacity > 0) {
        try {
            items = static_cast<uint64_t*>(heap->allocate(size_t(capacity) * sizeof(uint64_t), alignof(uint64_t)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (list.Count > 0)
            std::memcpy(items, list.Items, size_t(list.Count) * sizeof(uint64_t));
    }
    if (list.Items)
        heap->deallocate(list.Items, size_t(list.Capacity) * sizeof(uint64_t), alignof(uint64_t));
    list.Items = items;
    list.Capacity = capacity;
    return true;
}

int32_t RowIdListLowerBound(const DBLiteRowIdList& list, uint64_t rowId)
{
    return int32_t(std::lower_bound(list.begin(), list.end(), rowId) - list.begin());
}

void RowIdListInsertAt(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t position, uint64_t rowId)
{
    if (list.Count >= list.Capacity) {
        const int32_t capacity = RowIdListStepFor(int64_t(list.Count) + 1);
        if (capacity == 0 || !RowIdListReserve(list, heap, capacity))
            throw std::bad_alloc();
    }
    std::memmove(list.Items + position + 1, list.Items + position, size_t(list.Count - position) * sizeof(uint64_t));
    list.Items[position] = rowId;
    ++list.Count;
}

void RowIdListRemoveAt(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t position)
{
    const int32_t oldCount = list.Count;
    std::memmove(list.Items + position, list.Items + position + 1,
                 size_t(oldCount - position - 1) * sizeof(uint64_t));
    --list.Count;
    if (RowIdListCapacity(oldCount) != 0 && list.Capacity > list.Count)
        RowIdListReserve(list, heap, list.Count); // a refused shrink keeps the larger storage
}

void RowIdListFree(DBLiteRowIdList& list, std::pmr::memory_resource* heap)
{
    if (list.Items)
        heap->deallocate(list.Items, size_t(list.Capacity) * sizeof(uint64_t), alignof(uint64_t));
    list = DBLiteRowIdList{};
}
