#pragma once

#include <cstdint>

class DBLiteTable;
struct DBLiteRowIdList;

// Finding rows of a table, by the index of a field or by walking the rows.
// Each find answers a row's address in the calling thread's view (none when
// nothing is found) and may move that view. The caller is registered with the
// table and holds its lock, at least shared, for as long as it uses the
// address; keys of 1 to 8 bytes travel as 64-bit values, read in the field's
// width.

// The caller's place in the rows of one key of a list-keeping index. A fresh
// iterator has count and position -1 and no list.
struct DBLiteKeyIterator {
    int32_t Count = -1;
    int32_t Position = -1;
    const DBLiteRowIdList* List = nullptr;
};

// The row of a key in an "Index BTree unique", "Index std unique" or "Index
// BTree unique T2" field (the first row of the key's run); none for any other
// kind. FindRowByKey128 is the same for a 16-byte key, as stored.
uint8_t* FindRow(DBLiteTable& table, uint32_t field, uint64_t key);
uint8_t* FindRowByKey128(DBLiteTable& table, uint32_t field, const uint8_t* key);

// The next row of a key in an "Index BTree non unique" or "Index std non
// unique" field, in ascending row-id order; none at the end and after it. The
// caller keeps its lock over the whole iteration.
uint8_t* FindNextRow(DBLiteTable& table, uint32_t field, uint64_t key, DBLiteKeyIterator& iterator);

// The first row of a key's run in an "Index BTree unique T2" field, or the
// run's row after `previous`, in chain order; rows that are no longer in use
// are passed. None at the run's end and for any other kind. The run is the
// index's list of the key's rows: nothing beyond it is walked.
uint8_t* FindNextRowT2(DBLiteTable& table, uint32_t field, uint64_t key, uint8_t* previous);

// The first row in use whose field value (GetFieldValue) equals the key,
// walking the row chain from the first row or from the row after `previous`;
// any field, indexed or not.
uint8_t* FindNextRowScan(DBLiteTable& table, uint32_t field, uint64_t key, uint8_t* previous);
