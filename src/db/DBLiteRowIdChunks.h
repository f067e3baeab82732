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
