#pragma once

class DBLiteTable;

// The sections of a table's reader/writer lock in which rows are reached:
// shared to find and read, exclusive to insert, update, delete and set
// fields. A row address is good only inside the section that found it;
// between sections callers keep row ids. The lock is not re-entrant: inside a
// section a thread calls none of the operations that take it themselves
// (RegisterThread, UnregisterThread, LockRow, UnlockRow, BeginInsertRow).

class DBLiteReadSection {
public:
    explicit DBLiteReadSection(DBLiteTable& table);
    ~DBLiteReadSection();
    DBLiteReadSection(const DBLiteReadSection&) = delete;
    DBLiteReadSection& operator=(const DBLiteReadSection&) = delete;

private:
    DBLiteTable& table_;
};

// While it lasts the table header's ReadWrite flag reads "W", so that a file
// left by a process that ended inside the section is recognised.
class DBLiteWriteSection {
public:
    explicit DBLiteWriteSection(DBLiteTable& table);
    ~DBLiteWriteSection();
    DBLiteWriteSection(const DBLiteWriteSection&) = delete;
    DBLiteWriteSection& operator=(const DBLiteWriteSection&) = delete;

private:
    DBLiteTable& table_;
};

// The exclusive lock with its flag, outside a scope: for an insertion in two
// steps (BeginInsertRow, EndInsertRow).
void DBLiteLockExclusive(DBLiteTable& table);
// The same without waiting: false, with nothing taken, while the lock is held.
bool DBLiteTryLockExclusive(DBLiteTable& table);
void DBLiteUnlockExclusive(DBLiteTable& table);
