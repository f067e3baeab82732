/*
 * Implements the short form of a row-id list: a sorted array that is grown and shrunk only at the
 * capacity steps in kSteps. Every operation on a long list is passed to the DBLiteRowIdChunks
 * functions. Insert grows a full array to the next step, and hands a list full at
 * kRowIdListLongest row ids to RowIdChunksFromShort. Remove shrinks the array back when the count
 * returns to a step. reserveShort is the one place a short array is replaced: it copies the row
 * ids, frees the old array, then installs the new one.
 */
#include "db/DBLiteRowIdList.h"

#include "db/DBLiteRowIdChunks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

// From 13 on each step is the previous one times 1.5, the fraction dropped.
// A list past the last step is long and has no capacity steps.
constexpr std::array<int32_t, 20> kSteps = {1,  2,  3,   4,   6,   8,   9,   11,  13,  19,
                                            28, 42, 63,  94,  141, 211, 316, 474, 711, 1066};
static_assert(kSteps.back() == kRowIdListLongest);
static_assert(kRowIdListChunkSize < kRowIdListLongest / 2, "a list made long can fall back only well below");

// Gives the short list storage for exactly `capacity` row ids (none for 0,
// the list itself for 1), keeping its row ids. False, with the list
// unchanged, when the heap refuses.
bool reserveShort(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t capacity)
{
    // A capacity below the count is refused. The row ids are copied before the old array is freed,
    // and InstallIn comes last because it overwrites the union that still points at the old array.
    // A capacity of 0 or 1 never fails.
    DBLiteShortRowIds storage;
    if (capacity < list.Count || !storage.Allocate(heap, capacity))
        return false;
    if (list.Count > 0)
        std::memcpy(storage.Items(), list.ShortItems(), size_t(list.Count) * sizeof(uint64_t));
    if (list.Capacity > 1)
        heap->deallocate(list.Items, size_t(list.Capacity) * sizeof(uint64_t), alignof(uint64_t));
    storage.InstallIn(list);
    return true;
}

} // namespace

// Gives a new capacity only when the count is one past a step, the count at which Insert outgrows
// that step. 7 gives 8 and 10 gives 11, while 8 gives 0 because 7 is not a step. 1067 also gives
// 0, since 1066 is the last step.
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

// Returns the first step not below the count: 500 gives 711, 12 gives 13 and 0 gives 1, while
// anything above 1066 gives 0.
int32_t RowIdListStepFor(int64_t count)
{
    const auto step = std::lower_bound(kSteps.begin(), kSteps.end(), count);
    return step == kSteps.end() ? 0 : *step;
}

DBLiteRowIdIterator DBLiteRowIdList::begin() const
{
    if (IsChunked())
        return RowIdChunksBegin(*this);
    // Short-form iterators carry null block links, so operator++ never leaves the array.
    const uint64_t* items = ShortItems();
    return {items, items + Count, nullptr, nullptr};
}

DBLiteRowIdIterator DBLiteRowIdList::end() const
{
    if (IsChunked())
        return RowIdChunksEnd(*this);
    const uint64_t* items = ShortItems() + Count;
    return {items, items, nullptr, nullptr};
}

// A chunked or non-empty list is left alone and reported as a success. The count is capped at
// kRowIdListLongest, so a larger one still gets the 1066 step, and the list becomes long only at
// its 1067th row id.
bool RowIdListReserve(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int64_t count)
{
    if (list.IsChunked() || list.Count > 0)
        return true;
    return reserveShort(list, heap, RowIdListStepFor(std::min<int64_t>(count, kRowIdListLongest)));
}

DBLiteRowIdIterator RowIdListLowerBound(const DBLiteRowIdList& list, uint64_t rowId)
{
    if (list.IsChunked())
        return RowIdChunksLowerBound(list, rowId);
    const uint64_t* items = list.ShortItems();
    return {std::lower_bound(items, items + list.Count, rowId), items + list.Count, nullptr, nullptr};
}

bool RowIdListHas(const DBLiteRowIdList& list, uint64_t rowId)
{
    const DBLiteRowIdIterator found = RowIdListLowerBound(list, rowId);
    return found != list.end() && *found == rowId;
}

uint64_t RowIdListFirst(const DBLiteRowIdList& list)
{
    // The list must not be empty; a chunked list reads its first block's cached First.
    return list.IsChunked() ? list.Chunks->front().First : list.ShortItems()[0];
}

uint64_t RowIdListAt(const DBLiteRowIdList& list, int32_t position)
{
    return list.IsChunked() ? RowIdChunksAt(list, position) : list.ShortItems()[position];
}

bool RowIdListInsert(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId)
{
    if (list.IsChunked())
        return RowIdChunksInsert(list, heap, rowId);
    // A row id that is already present returns false before any storage changes.
    const uint64_t* found = std::lower_bound(list.ShortItems(), list.ShortItems() + list.Count, rowId);
    const int32_t position = int32_t(found - list.ShortItems());
    if (position < list.Count && *found == rowId)
        return false;
    // A full list grows to the next step: 11 row ids in 11 slots move to 13 slots. If the heap
    // refuses, bad_alloc is thrown before any row id moves.
    if (list.Count >= list.Capacity) {
        if (list.Count >= kRowIdListLongest) {
            // Each block keeps room: this insertion needs no more memory.
            RowIdChunksFromShort(list, heap);
            return RowIdChunksInsert(list, heap, rowId);
        }
        if (!reserveShort(list, heap, RowIdListStepFor(int64_t(list.Count) + 1)))
            throw std::bad_alloc();
    }
    uint64_t* items = list.ShortItems();
    std::memmove(items + position + 1, items + position, size_t(list.Count - position) * sizeof(uint64_t));
    items[position] = rowId;
    ++list.Count;
    return true;
}

bool RowIdListRemove(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId)
{
    if (list.IsChunked())
        return RowIdChunksRemove(list, heap, rowId);
    uint64_t* items = list.ShortItems();
    const uint64_t* found = std::lower_bound(items, items + list.Count, rowId);
    const int32_t position = int32_t(found - items);
    if (position == list.Count || *found != rowId)
        return false;
    const int32_t oldCount = list.Count;
    std::memmove(items + position, items + position + 1, size_t(oldCount - position - 1) * sizeof(uint64_t));
    --list.Count;
    // Shrinks only when the old count was one past a step, so the new count equals that step and
    // the storage matches it exactly. 12 row ids dropping to 11 go from 13 slots to 11, and
    // removing the last row id leaves Capacity 0 with Items null.
    if (RowIdListCapacity(oldCount) != 0 && list.Capacity > list.Count)
        reserveShort(list, heap, list.Count); // a refused shrink keeps the larger storage
    return true;
}

// Capacities 0 and 1 own no heap array. The list ends empty and short.
void RowIdListFree(DBLiteRowIdList& list, std::pmr::memory_resource* heap)
{
    if (list.IsChunked()) {
        RowIdChunksFree(list, heap);
        return;
    }
    if (list.Capacity > 1)
        heap->deallocate(list.Items, size_t(list.Capacity) * sizeof(uint64_t), alignof(uint64_t));
    list = DBLiteRowIdList{};
}
