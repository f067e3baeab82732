#pragma once

#include <cstdint>

class DBLiteTable;

// Row locks: a thread holds a row of a table across many short sections of
// the table's lock, for instance while it computes a file's hashes and sets
// the record's fields one by one. The lock word in the row header holds the
// holder's thread id. The row lock is advisory: only DeleteRows and the
// callers' own LockRow honour it; field writes do not test it.
//
// Both operations take the table's lock themselves: the caller is registered
// with the table and holds no section of its lock.

// Takes the row for the calling thread. `interval` -1 tries once; otherwise
// the thread sleeps, for as long as the holder runs, until the row is given
// back; it looks again every `interval` ms (0: every 100 ms) at the latest,
// which is how it learns that the holder has ended. A row whose
// holder has ended (or was never a thread of this process) is taken over and
// logged. False for row id 0, with -1 for a row that another thread holds,
// and for a row that the calling thread holds already (logged as an error: a
// second lock would wait for itself).
bool LockRow(DBLiteTable& table, uint64_t rowId, int32_t interval);

// Gives the row back. True when the lock word was cleared: the calling
// thread held the row, or `force` was set and someone did. False for row id
// 0, a row not in use, a row that nobody holds, and a row that another thread
// holds without `force` (logged as a warning; the lock stays).
bool UnlockRow(DBLiteTable& table, uint64_t rowId, bool force = false);
// The same for a caller inside the table's exclusive section: a row's last
// field writes and its give-back then cost one exclusive take, not two.
bool UnlockRowInSection(DBLiteTable& table, uint64_t rowId, bool force = false);

// A row held for the life of the object: locked at construction (waiting, or
// with the given interval), given back at destruction, exception or not.
class DBLiteHeldRow {
public:
    DBLiteHeldRow(DBLiteTable& table, uint64_t rowId, int32_t interval = 0);
    ~DBLiteHeldRow();
    DBLiteHeldRow(const DBLiteHeldRow&) = delete;
    DBLiteHeldRow& operator=(const DBLiteHeldRow&) = delete;

    bool Held() const { return held_; }
    // Gives the row back before the end of the scope.
    void Unlock();

private:
    DBLiteTable& table_;
    uint64_t rowId_;
    bool held_;
};
