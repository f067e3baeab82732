/*
 * Keeps an append-only pointer array whose block capacity is never stored. PointerArrayCapacity
 * maps a count to the schedule's block size, and PointerArrayGrowth says when an append must move
 * to the next size. PointerBlockRegrow and PointerBlockRelease take and return blocks through a
 * memory resource, recomputing the old block's byte size from the count, so every block must have
 * exactly the capacity the schedule gives its count.
 */
#include "foundation/PointerArray.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>

namespace {

static_assert(sizeof(PointerArray) == 2 * sizeof(void*));

// Every block capacity, in order; a block grows when the count passes the
// capacity in hand.
constexpr std::array<int32_t, 67> kCapacities = {
    3, 4, 6, 8, 9, 11, 13, 19,
    28, 42, 63, 94, 141, 211, 316, 474,
    711, 1066, 1599, 2398, 3597, 5395, 8092, 12138,
    18207, 27310, 40965, 81912, 98296, 134105, 174337, 226639,
    294631, 383021, 497928, 647306, 841499, 1093949, 1422134, 1848775,
    2403408, 3124431, 4061760, 5280289, 6864376, 8923689, 11600796, 15081035,
    19605346, 25486950, 33133036, 43072947, 55994832, 72793282, 94631267, 123020647,
    159926842, 207904895, 270276364, 351359274, 456767057, 593797174, 771936327, 1003517225,
    1304572394, 1695944112, 2147483647,
};

// The largest block whose byte size fits in 32 bits on the platform the
// array was designed for; the limit stays so that counts behave the same.
constexpr int32_t kMaxOrdinaryCapacity = 1073741823;

std::pmr::memory_resource* HeapOrOrdinary(std::pmr::memory_resource* heap)
{
    return heap != nullptr ? heap : std::pmr::get_default_resource();
}

} // namespace

int32_t PointerArrayCapacity(int32_t count)
{
    if (count <= 0)
        return 0;
    // The smallest listed capacity not below count; INT32_MAX, the last entry, bounds every
    // positive count.
    return *std::lower_bound(kCapacities.begin(), kCapacities.end(), count);
}

int32_t PointerArrayGrowth(int32_t newCount)
{
    if (newCount == INT32_MIN)
        return -1;
    if (newCount <= 0)
        return 0;
    const int32_t count = newCount - 1;
    // The block is full when the old count equals its own capacity. Going from 0 to 1, capacity 0
    // equals 0, so 3; 3 to 4 gives 4, 4 to 5 gives 6, and 5 to 6 gives 0, since 6 slots still have
    // room.
    return PointerArrayCapacity(count) == count ? PointerArrayCapacity(newCount) : 0;
}

bool PointerBlockRegrow(void**& items, int32_t count, int32_t capacity, std::pmr::memory_resource* heap)
{
    if (capacity <= 0 || capacity < count || (heap == nullptr && capacity > kMaxOrdinaryCapacity))
        return false;
    void** block = nullptr;
    try {
        block = static_cast<void**>(HeapOrOrdinary(heap)->allocate(size_t(capacity) * sizeof(void*), alignof(void*)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (items != nullptr)
        std::copy_n(items, count, block);
    // The old block is released with the old count, which still names its capacity; items is
    // replaced only after the copy, so a failed allocation leaves it untouched.
    PointerBlockRelease(items, count, heap);
    items = block;
    return true;
}

void PointerBlockRelease(void** items, int32_t count, std::pmr::memory_resource* heap)
{
    if (items != nullptr)
        HeapOrOrdinary(heap)->deallocate(items, size_t(PointerArrayCapacity(count)) * sizeof(void*), alignof(void*));
}

PointerArray* PointerArrayCreate()
{
    return new PointerArray;
}

PointerArray* PointerArrayFree(PointerArray* array)
{
    if (array != nullptr) {
        PointerBlockRelease(array->Items, array->Count, nullptr);
        delete array;
    }
    return nullptr;
}

void* PointerArrayAdd(PointerArray* array, void* pointer)
{
    // At Count INT32_MAX the increment wraps to INT32_MIN, growth answers -1 and the regrow
    // refuses it, so the add answers null.
    const int32_t capacity = PointerArrayGrowth(int32_t(uint32_t(array->Count) + 1));
    if (capacity != 0 && !PointerBlockRegrow(array->Items, array->Count, capacity, nullptr))
        return nullptr;
    array->Items[array->Count++] = pointer;
    return pointer;
}

int32_t PointerArrayCount(const PointerArray* array)
{
    return array->Count;
}

void* PointerArrayGet(const PointerArray* array, int32_t index)
{
    return array->Items[index];
}
