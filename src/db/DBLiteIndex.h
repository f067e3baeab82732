#pragma once

#include "db/DBLiteFieldDesc.h"
#include "db/DBLiteIndexBase.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <vector>

class DBLiteTable;

// The indexes of a table: one slot per field, in field order; the slot of a
// field without an index is empty. They live only in memory, built from the
// rows each time the table opens.
struct DBLiteIndexList {
    std::vector<std::unique_ptr<DBLiteIndex>> Slots;
};

// The empty index of a field: a B-tree for kinds 1 to 3 with its nodes in
// `heap`, an ordered map for kinds 4 and 5; none for kind 0, an unknown kind
// or a type that takes no index.
std::unique_ptr<DBLiteIndex> DBLiteNewIndex(const DBLiteFieldDesc& field, std::pmr::memory_resource* heap);

// Where `field` starts in the row, from the row header's start: its fixed
// offset, or the walk over the length prefixes from the first length-prefixed
// field. -1 when the walk leaves the row's first `rowEnd` bytes or meets a
// prefix larger than its field; the field itself may still end past them.
int64_t DBLiteFieldOffsetInRow(const DBLiteTable& table, const uint8_t* row, uint32_t field, uint32_t rowEnd);

// An index list of empty indexes for the fields of `table`.
std::unique_ptr<DBLiteIndexList> DBLiteNewIndexList(DBLiteTable& table);

// The operations below take a row by its address in the calling thread's
// view (its row header). `field` -1 means every field in turn. Changes run
// under the table's exclusive lock, finds under at least the shared lock. A
// thread that is not registered with the table fails with std::out_of_range
// before anything changes.

// Adds the row's keys to the indexes of the field or of every field, from the
// lowest number up. -1 when every index concerned took its key; otherwise the
// number of the first field whose index refused it: a unique index that has
// the key already, the row listed twice in an "Index BTree non unique" index,
// a key that does not lie inside the row, or no memory left (logged). The
// keys added for lower fields stay; removing them is the caller's task.
int32_t AddKeys(DBLiteTable& table, const uint8_t* row, int32_t field);

// Removes the row's keys from the index of the field or of every field. A
// unique index keeps a key that names another row; a list keeps its other
// rows, so a key shared by several rows goes with its last one.
void RemoveKeys(DBLiteTable& table, const uint8_t* row, int32_t field);

// Looks a key of 1 to 8 bytes up (the low bytes of `key`, as wide as the
// field's key). Nothing for a field without index, of a 16-byte type, or
// out of range.
DBLiteKeyFound FindKey(const DBLiteTable& table, uint32_t field, uint64_t key);
// The same for a field of type 0x1410, with the key's 16 bytes as stored.
DBLiteKeyFound FindKey128(const DBLiteTable& table, uint32_t field, const uint8_t* key);

// Creates the index list and fills it from the rows in use, walking the row
// chain; nothing when the table has one already. Refusals are not looked at:
// of two rows with one key in a unique index the earlier in the chain keeps
// it. Stops before the next row once the table's closing flag is set.
void BuildIndexes(DBLiteTable& table);
