#pragma once

#include <cstdint>

class DBLiteTable;

// Whole rows and single fields of a table's rows. A row is given by its
// address in the calling thread's view (its row header); a field by its
// number, from 0. The caller is registered with the table and holds its lock:
// shared to read, exclusive to write.
//
// Nothing here reaches past a row's data, whatever the file or the caller
// says: the row's data size (cut at the end of the view) bounds every read
// and write, and a field that does not lie inside the row reads as 0 and is
// not written. Auto-numbers are drawn from the table header's counters, so a
// counter at 0 gives 1 first.

// Bytes of an integer field of type 0x11nn or 0x12nn: 1, 2, 4 or 8; 0 for
// any other type.
uint32_t DBLiteIntegerWidth(uint16_t typeCode);

// Bytes from the row header's start to the end of the row's data, at most to
// the end of the calling thread's view.
uint32_t DBLiteRowExtent(DBLiteTable& table, const uint8_t* row);

// The field's address: its fixed offset, or after `previousField` (the
// address of the field just before it) at that field's size in this row, or
// by the walk over the length prefixes. `skipPrefix` moves past a
// length-prefixed field's own prefix. None when the field (or its prefix)
// does not lie inside the row.
uint8_t* GetFieldAddress(DBLiteTable& table, uint8_t* row, uint32_t field, const uint8_t* previousField = nullptr,
                         bool skipPrefix = false);

// An integer field of 1, 2, 4 or 8 bytes, widened with zeros whatever its
// sign; 0 for no row and for any other type.
uint64_t GetFieldValue(DBLiteTable& table, uint8_t* row, uint32_t field);

// Writes an integer field at `cursor` (none: the field's address, which the
// cursor then takes) and moves the cursor past it. An auto-numbered field
// takes the next number of its counter instead of `value`; other types are
// not written. Length-prefixed fields are never passed here.
void WriteFieldValue(DBLiteTable& table, uint8_t* row, uint8_t*& cursor, uint32_t field, uint64_t value);

// The uniqueness test of SetFieldValue and UpdateRow: true when the field's
// index is "Index BTree unique", "Index BTree unique T2" or "Index std unique"
// and names a row other than `rowId` for the key at `key` (the key's bytes as
// stored, as wide as the field's key). A run counts as the key's row when it
// holds `rowId`.
bool DBLiteKeyTakenByOtherRow(const DBLiteTable& table, uint32_t field, const uint8_t* key, uint64_t rowId);

// Sets an integer field and keeps its index up to date. False, with nothing
// changed, when a unique index names another row for the value: for an
// "Index BTree unique T2" field that is a value whose run holds other rows (a
// row may not move into another run, only start a new one or stay in its
// own). False as well, with the old value back, when the index cannot take
// the new key for want of memory (logged).
bool SetFieldValue(DBLiteTable& table, uint8_t* row, uint32_t field, uint64_t value);

// Copies `count` bytes (0: the row's data size) from the start of the row's
// data; a count beyond the row's data size is cut to it and the rest of the
// buffer is set to 0. Answers the bytes copied.
uint32_t GetRowData(DBLiteTable& table, uint8_t* row, void* buffer, uint32_t count = 0);

// Copies `count` bytes (`data` none: zeros) to the start of the row's data,
// never past its end (the excess is dropped, logged). With `numbering` every auto-numbered field then
// takes its next number, in field order.
void SetRowData(DBLiteTable& table, uint8_t* row, const void* data, uint32_t count, bool numbering);
