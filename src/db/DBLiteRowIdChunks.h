#pragma once

#include "db/DBLiteRowIdList.h"

// The long form of a row-id list: blocks of at most kRowIdListChunkSize row
// ids, each found by its first row id, so that a change shifts one block and
// the short array of the blocks, never the whole list. Used by
// DBLiteRowIdList.cpp only; the list passed is always in the form named.

// Makes the short list `list`, full at kRowIdListLongest row ids, long, with
// room left in every block. Throws std::bad_alloc, the list unchanged, when
// the heap refuses.
void RowIdChunksFromShort(DBLiteRowIdList& list, std::pmr::memory_resource* heap);

// Makes the long list short again (its count at most kRowIdListChunkSize).
// False, the list unchanged, when the heap refuses.
bool RowIdChunksToShort(DBLiteRowIdList& list, std::pmr::memory_resource* heap);

DBLiteRowIdIterator RowIdChunksBegin(const DBLiteRowIdList& list);
DBLiteRowIdIterator RowIdChunksEnd(const DBLiteRowIdList& list);
DBLiteRowIdIterator RowIdChunksLowerBound(const DBLiteRowIdList& list, uint64_t rowId);
uint64_t RowIdChunksAt(const DBLiteRowIdList& list, int32_t position);

// As RowIdListInsert and RowIdListRemove.
bool RowIdChunksInsert(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId);
bool RowIdChunksRemove(DBLiteRowIdList& list, std::pmr::memory_resource* heap, uint64_t rowId);

void RowIdChunksFree(DBLiteRowIdList& list, std::pmr::memory_resource* heap);

// The storage of a short list of exactly `capacity` row ids while it is
// filled: the heap's for two or more, the list itself for one, none for 0.
class DBLiteShortRowIds {
public:
    DBLiteShortRowIds() = default;
    DBLiteShortRowIds(const DBLiteShortRowIds&) = delete;
    DBLiteShortRowIds& operator=(const DBLiteShortRowIds&) = delete;

    // False when the heap refuses.
    bool Allocate(std::pmr::memory_resource* heap, int32_t capacity);
    uint64_t* Items() { return items_; }
    // Makes it the list's storage; the list's former storage is freed first.
    void InstallIn(DBLiteRowIdList& list) const;

private:
    int32_t capacity_ = 0;
    uint64_t one_ = 0;
    uint64_t* items_ = &one_;
};
