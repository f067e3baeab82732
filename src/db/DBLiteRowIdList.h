#pragma once

#include <cstdint>
#include <memory_resource>

// The rows that share one key of a list-keeping index: row ids in ascending
// order, without repeats, never empty while the key exists.
//
// The storage changes only at fixed capacity steps (about 1.5 times per step
// up to 40965 row ids, about 1.3 times beyond), so that a key shared by many
// rows costs few copies. The capacity is kept beside the count because a
// memory pool takes its blocks back by size, and a shrink that fails leaves
// the list with storage larger than its step.
struct DBLiteRowIdList {
    int32_t Count = 0;
    int32_t Capacity = 0;
    uint64_t* Items = nullptr;

    const uint64_t* begin() const { return Items; }
    const uint64_t* end() const { return Items + Count; }
};

// The capacity a list reaches when its count becomes `count`: 1 for 1, and
// each later step for the previous step + 1 (6 for 5, 19 for 14, ...); 0 for
// every other count (no change of storage).
int32_t RowIdListCapacity(int64_t count);

// The smallest capacity step that holds `count` row ids.
int32_t RowIdListStepFor(int64_t count);

// Gives the list storage for exactly `capacity` row ids from `heap`, keeping
// its row ids. False, with the list unchanged, when the heap refuses.
bool RowIdListReserve(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t capacity);

// The position of `rowId` in the list, or of the first larger row id.
int32_t RowIdListLowerBound(const DBLiteRowIdList& list, uint64_t rowId);

// Puts `rowId` at `position`, growing the storage first when the count
// reaches the next step. Throws std::bad_alloc, the list unchanged, when it
// cannot grow.
void RowIdListInsertAt(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t position, uint64_t rowId);

// Takes the row id at `position` out; the storage shrinks to the count when
// the count falls back to a step (and stays as it is when that fails).
void RowIdListRemoveAt(DBLiteRowIdList& list, std::pmr::memory_resource* heap, int32_t position);

// Gives the storage back; the list is then empty.
void RowIdListFree(DBLiteRowIdList& list, std::pmr::memory_resource* heap);
