#pragma once

#include <cstdint>

class DBLiteTable;

// Inserting, updating and deleting the rows of a table, keeping every index
// of the table in step. The caller is registered with the table; apart from
// BeginInsertRow it holds the table's exclusive lock (DBLiteWriteSection).
//
// A row size travels as a signed count of data bytes: 0 is the table's largest
// data size, a negative n that size plus n, a positive one is taken as given.
// A size outside the table's row sizes (for a table of fixed rows, anything
// but its data size) inserts nothing and is logged.

// Inserts a row from `size` bytes of `data` (none: zeros). Auto-numbered
// fields take their next numbers; with `lock` the calling thread holds the new
// row. None when an index refused one of its keys: the row's other keys and
// its space are given back, and the numbers it took stay used.
uint8_t* InsertRow(DBLiteTable& table, const void* data, int32_t size, bool lock);

// An insertion in two steps: takes the exclusive lock, places a row of `size`
// zero bytes (no numbers drawn, no keys added) and returns it with the lock
// still held, for the caller to fill (SetRowData, SetFieldText). None, with
// the lock released, for a size the table refuses. EndInsertRow adds the
// row's keys and releases the lock; it answers true when an index refused a
// key and the row was dropped. Prefer DBLiteRowInsert, which cannot leave the
// lock held.
uint8_t* BeginInsertRow(DBLiteTable& table, int32_t size, bool lock);
bool EndInsertRow(DBLiteTable& table, uint8_t* row);

// The insertion in two steps as a scope: an insertion that is not ended (an
// exception, an early return) gives its row back and releases the lock.
class DBLiteRowInsert {
public:
    DBLiteRowInsert(DBLiteTable& table, int32_t size, bool lock);
    ~DBLiteRowInsert();
    DBLiteRowInsert(const DBLiteRowInsert&) = delete;
    DBLiteRowInsert& operator=(const DBLiteRowInsert&) = delete;

    // None when the table refused the size; nothing is held then.
    uint8_t* Row() const { return row_; }
    // EndInsertRow: true when the row was dropped. Once only.
    bool End();

private:
    DBLiteTable& table_;
    uint8_t* row_;
};

// Replaces the row's data with `newData`, laid out as the row's data, over
// the row's own data size; the row's day number and lock word stay. False,
// with nothing changed, when a unique index names another row for a key of
// the new data (an "Index BTree unique T2" key whose run holds other rows
// counts), on a table with length-prefixed fields, whose rows cannot change
// length in place (logged), and when an index cannot take a new key for want
// of memory (logged; the old data come back).
bool UpdateRow(DBLiteTable& table, uint8_t* row, const void* newData);

// Deletes the rows whose field holds `key`, found by the field's index kind:
// 0 by walking the rows, 1 the key's row, 2 the key's run, 3 the key's list;
// kinds 4 and 5 delete nothing. A row held by a thread that still runs is
// never deleted; one whose holder has ended is. Answers the number of rows
// found, held ones included (kind 1: 1 when the key was found).
int32_t DeleteRows(DBLiteTable& table, uint32_t field, uint64_t key);
