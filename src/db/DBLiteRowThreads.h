#pragma once

#include <cstdint>

class DBLiteTable;
struct DBLiteView;

// Every thread that reaches rows registers with the table first, and
// unregisters when it is done with it: each gets a view of its own over the
// table file. Both take the table's exclusive lock themselves. `threadId` 0
// is the calling thread.

// The thread's view (the one it has already when it is registered).
DBLiteView& RegisterThread(DBLiteTable& table, uint32_t threadId = 0);

// 0 when the thread's view was removed; 1 when the thread was not registered
// or its view could not be unmapped. Rows the thread still holds are given
// back first (logged as a warning), so that no other thread waits for them.
int32_t UnregisterThread(DBLiteTable& table, uint32_t threadId = 0);
