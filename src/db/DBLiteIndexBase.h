#pragma once

#include "db/DBLiteIndexKey.h"
#include "db/DBLiteRowIdList.h"

#include <cstdint>
#include <deque>

// What a key lookup gives.
struct DBLiteKeyFound {
    // The key's row; for a key with a list of rows, the first (lowest) of
    // them. 0 when the key is absent.
    uint64_t RowId = 0;
    // The key's rows, for the kinds that keep a list ("Index BTree unique
    // T2", "Index BTree non unique", "Index std non unique"); none otherwise.
    // Good while the caller holds the table's lock.
    const DBLiteRowIdList* Rows = nullptr;
};

// A key and the row that carries it, as an index is built from its rows.
struct DBLiteKeyedRow {
    DBLiteKey128 Key;
    uint64_t RowId = 0;
};
// Held in small blocks: one large block, once freed, raised the allocator's
// threshold for mapping blocks of their own, and the process kept more
// memory for the rest of its run.
using DBLiteKeyedRows = std::deque<DBLiteKeyedRow>;

// The index of one field, whatever its structure and key width. It has no
// lock of its own: changes run under the table's exclusive lock, finds under
// at least its shared lock.
class DBLiteIndex {
public:
    enum AddResult : int { kAdded = 0, kKeyPresent = 1, kRowListed = 2 };

    DBLiteIndex(uint32_t kind, uint32_t keyWidth) : kind_(kind), keyWidth_(keyWidth) {}
    virtual ~DBLiteIndex() = default;
    DBLiteIndex(const DBLiteIndex&) = delete;
    DBLiteIndex& operator=(const DBLiteIndex&) = delete;

    uint32_t Kind() const { return kind_; }
    uint32_t KeyWidth() const { return keyWidth_; }

    // kAdded; kKeyPresent when a unique index already holds the key;
    // kRowListed when the row id is already under the key. Nothing changes
    // unless the row was added. Throws std::bad_alloc with nothing changed
    // when memory runs out.
    virtual int AddRow(const DBLiteKey128& key, uint64_t rowId) = 0;
    // 0 when removed; 1 when the key is absent, the row id is not under it,
    // or (unique kinds) the key names another row. Row id 0 removes the key
    // with every row it names.
    virtual int RemoveRow(const DBLiteKey128& key, uint64_t rowId) = 0;
    virtual DBLiteKeyFound Find(const DBLiteKey128& key) const = 0;
    // Fills the empty index with `rows`, ordered by key and then by row id,
    // each (key, row id) once and a unique kind's key once: what AddRow
    // would make of them one by one. Throws std::bad_alloc with the index
    // left empty when memory runs out.
    virtual void Load(const DBLiteKeyedRows& rows);

private:
    uint32_t kind_;
    uint32_t keyWidth_;
};
