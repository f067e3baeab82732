#pragma once

#include <cstdint>
#include <memory_resource>

// The pointer array of the duplicate-folders tree and the device walk: built
// for millions of small arrays, so its header is two words and its item block
// may sit on the owner's private heap (an unsynchronised memory resource
// released whole with the tree). The capacity follows from Count and the
// same fixed growth schedule as PointerArray's. There is no removal; the
// owner frees arrays whole. No locking: the owner serialises every append to
// arrays that share a heap.
struct PtrArray {
    int32_t Count = 0;
    void** Items = nullptr; // null while the array is empty
};

// The new capacity when the count reaches `newCount` (Count + 1), or 0 when
// the block in hand still has room; -1 for INT32_MIN, the count that wrapped.
int32_t PtrArrayGrowth(int32_t newCount);
// Makes the item block hold `capacity` pointers, on `heap`, or on the ordinary
// heap when none is given (refused above 1073741823 pointers). On failure
// false, with Items and Count as they were. The block in hand is taken to have
// the capacity the schedule implies for Count, so reserve only what
// PtrArrayGrowth answers and store up to it, as PtrArrayAppend does.
bool PtrArrayReserve(PtrArray& array, std::pmr::memory_resource* heap, int32_t capacity);
// Appends `pointer`, growing the block on `heap` at the schedule's growth
// points. False when the block cannot grow: the pointer is not stored, the
// array is unchanged, and the owner must treat its contents as incomplete.
bool PtrArrayAppend(PtrArray& array, std::pmr::memory_resource* heap, void* pointer);
// Returns the item block to `heap` (or the ordinary heap) and empties the
// array; a null array is ignored. Not needed when the heap goes whole.
void PtrArrayFree(PtrArray* array, std::pmr::memory_resource* heap);
