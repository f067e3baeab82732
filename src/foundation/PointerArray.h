#pragma once

#include <cstdint>
#include <memory_resource>

// An append-only array of pointers that never owns what it points to. Its
// header is two words: the capacity is not stored but implied by Count, since
// every block is sized along one fixed growth schedule (first 3 slots, then
// about half more each time, later about 30 % more). Item blocks come from
// the default memory resource, the program's ordinary heap.
struct PointerArray {
    int32_t Count = 0;
    void** Items = nullptr; // null while the array is empty
};

// Allocates an empty array.
PointerArray* PointerArrayCreate();
// Frees the item block and the array, never the objects pointed to; a null
// array is ignored. Answers null, for the caller to store.
PointerArray* PointerArrayFree(PointerArray* array);
// Appends `pointer` and answers it; answers null, leaving the array as it
// was, when the block had to grow and memory ran out. A null pointer appended
// successfully also answers null.
void* PointerArrayAdd(PointerArray* array, void* pointer);
int32_t PointerArrayCount(const PointerArray* array);
// The caller keeps 0 <= index < Count: the index is not checked.
void* PointerArrayGet(const PointerArray* array, int32_t index);

// The growth schedule, shared with the scan engine's arrays.

// The capacity of the block once the count reaches `newCount`, when the
// block in hand is full; 0 when it still has room (and for counts below 1).
// -1 for the count after the largest capacity (INT32_MAX wrapped to INT32_MIN).
int32_t PointerArrayGrowth(int32_t newCount);
// The capacity of the block that holds `count` pointers (0 for none).
int32_t PointerArrayCapacity(int32_t count);
// Moves the `count` pointers of `items` (a block of the capacity the schedule
// implies for `count`, or null) into a new block of `capacity` pointers taken
// from `heap`, and returns the old block to it. Without a heap the ordinary
// heap serves, and refuses more than 1073741823 pointers. On refusal, or for a
// capacity below 1 or below `count`, false with `items` untouched.
bool PointerBlockRegrow(void**& items, int32_t count, int32_t capacity, std::pmr::memory_resource* heap);
// Returns a block holding `count` pointers to `heap` (or the ordinary heap);
// null is ignored.
void PointerBlockRelease(void** items, int32_t count, std::pmr::memory_resource* heap);
