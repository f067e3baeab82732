#pragma once

#include <cstdint>

class DBLiteTable;

// Results of creating, opening, checking, closing and clearing a table.
enum DBLiteTableResult : int32_t {
    kTableOk = 0,
    kTableMissing = 1,      // file missing or empty; closing: already closed; clearing: not open
    kTableFileInUse = 2,    // another process holds the file
    kTableBadMagic = 3,     // the file does not begin with "DBLT"
    kTableBadKind = 4,      // the sixth byte is not "T"
    kTableBadVersion = 5,   // another format version or layout number
    kTableBadLayout = 6,    // other fields or row sizes, or the row check failed
    kTableWrongState = 7,   // the table's state does not allow the operation
    kTableHasData = 8,      // the file holds data and overwriting was not asked
    kTableFailed = 9,       // any other failure
};

// Creates the table file anew, empty and 1000 rows long, for a closed table
// that no other thread uses. 0, 2, 7, 8 or 9; kept as the last result.
int32_t CreateTable(DBLiteTable& table, bool overwrite);

// Level 1 maps and checks the file of a closed table; level 2 also registers
// the calling thread and builds the indexes (from a closed table or from level
// 1, which skips the mapping and the check). `mappingSize` 0 maps the file's
// own length. 0, 1, 2, 3 to 6, 7 or 9; kept as the last result. On a failure
// the file is closed again and the table left closed.
int32_t OpenTable(DBLiteTable& table, int32_t level, int64_t mappingSize);

// The header tests of a freshly mapped file, then the row check: 0, 3, 4, 5
// or 6. Runs inside OpenTable.
int32_t CheckTable(DBLiteTable& table);

// Writes the file back, cuts it after its last row and closes it: 0; 1 when
// it was already closed. The indexes go unless the closing flag is set.
// Failures of the file layer leave the table busy and reach the caller.
int32_t CloseTable(DBLiteTable& table);

// Empties an open (level 2) table: a new header, empty indexes, the file's
// length kept. 0; 1 when the table is not open. Other threads must not use
// the table's rows meanwhile.
int32_t ClearTable(DBLiteTable& table);

// Releases the table's indexes; the next BuildIndexes makes new ones.
void FreeIndexes(DBLiteTable& table);
