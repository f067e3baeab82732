#pragma once

#include <cstdint>

class DBLiteTable;

// Walks the whole row chain of a table that is being opened and tells whether
// its file can be trusted: 0 when it can, 6 when any test fails (logged at
// level Error with what failed). Lock words that a thread of an ended process
// left set are cleared on the way, each with a warning.
//
// Beyond the chain's own links it refuses everything that would let a later
// read or write leave a row or the file: rows that straddle views, data sizes
// that do not fit the table's rows, length prefixes that run past their row,
// a chain that does not end at the last row id, and header row ids that are
// not rows of the chain.
//
// Runs inside the table's opening, with the calling thread registered on the
// table file; an unregistered thread gets std::out_of_range.
int32_t CheckTableIntegrity(DBLiteTable& table);
