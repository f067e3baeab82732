/*
 * Implements PtrArray on PointerArray's growth schedule and block functions. Capacity is never
 * stored: an append asks PtrArrayGrowth whether the new count reaches a growth point and regrows
 * the block only then.
 */
#include "engine/PtrArray.h"

#include "foundation/PointerArray.h"

static_assert(sizeof(PtrArray) == 2 * sizeof(void*));

int32_t PtrArrayGrowth(int32_t newCount)
{
    return PointerArrayGrowth(newCount);
}

bool PtrArrayReserve(PtrArray& array, std::pmr::memory_resource* heap, int32_t capacity)
{
    return PointerBlockRegrow(array.Items, array.Count, capacity, heap);
}

bool PtrArrayAppend(PtrArray& array, std::pmr::memory_resource* heap, void* pointer)
{
    // The count wraps rather than overflows at INT32_MAX, where growth answers -1.
    const int32_t capacity = PtrArrayGrowth(int32_t(uint32_t(array.Count) + 1));
    // An answer of 0 means the current block has room, so only a nonzero answer regrows it. On
    // failure nothing has been stored.
    if (capacity != 0 && !PtrArrayReserve(array, heap, capacity))
        return false;
    array.Items[array.Count++] = pointer;
    return true;
}

void PtrArrayFree(PtrArray* array, std::pmr::memory_resource* heap)
{
    if (array == nullptr)
        return;
    // After release, the default value gives Count 0 and null Items, so the array can be appended
    // to again.
    PointerBlockRelease(array->Items, array->Count, heap);
    *array = PtrArray{};
}
