#pragma once

#include <QString>

#include <cstdint>

class DBLiteTable;
struct DBLiteFieldDesc;

// The text fields of a row: 0x4201 and 0x4502 (UTF-16 after a 1- or 2-byte
// prefix counting the bytes of the characters and their closing 0
// character) and 0x2200 (UTF-16 ended by a 0 character in a buffer of the
// stored size). Other types read as an empty text and are not written.
//
// `cursor` walks a row's length-prefixed texts in field order: given and not
// none, it points at the field; none, the field's address is looked up. It
// ends past the field either way. The caller is registered with the table and
// holds its lock, shared to read, exclusive to write.

// A prefix beyond the field's stored size or the row's end reads as an empty
// text and is logged; the cursor then moves to the row's end.
QString GetFieldText(DBLiteTable& table, uint8_t* row, uint8_t** cursor, uint32_t field);

// Keeps at most stored size / 2 - 1 characters (49 for a field of 100 bytes),
// fewer when the row ends sooner (logged), and never half of a surrogate
// pair. Nothing is written past the row's data.
void SetFieldText(DBLiteTable& table, uint8_t* row, uint8_t** cursor, uint32_t field, const QString& text);

// The characters of `text` that SetFieldText keeps in a length-prefixed field
// of this description when the row has room for all of them: what a caller
// sizes a new row by.
qsizetype DBLiteKeptTextLength(const DBLiteFieldDesc& field, const QString& text);
