#pragma once

#include "db/DBLiteFieldDesc.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class DBLiteTable;

// Appends the figures of a table to `lines`: its state, sizes, row counts,
// header row ids, growth step, free space and locked rows; the verbose form
// (`compact` false) adds the row sizes, the views and the indexes. A closed
// or busy table gives its one state line. Takes the table's shared lock
// itself; the calling thread must be registered on an open table.
void DumpTableStats(DBLiteTable& table, QStringList& lines, bool compact);

// The display name of a field's index kind: "Index BTree unique", ...; for
// no index "Index none" with `showNone`, else the empty text; "Unexpected
// case!" for a kind the engine does not know.
QString IndexKindName(const DBLiteFieldDesc& field, bool showNone);

// The 16-byte key as one 128-bit little-endian number, upper half first:
// 32 upper-case hexadecimal digits. Part of the names of cached files.
QString KeyToHex(const uint8_t* key);
