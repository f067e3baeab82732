/*
 * Registers and unregisters threads with a table, each under the table's exclusive lock.
 * Unregistering first takes from the row owners the rows still recorded under the thread. It then
 * clears the lock words that still carry the thread's id, reaching them through the thread's own
 * view, and logs a warning with the count cleared. Only after that is the view removed, since
 * clearing the lock words needs it.
 */
#include "db/DBLiteRowThreads.h"

#include "db/DBLiteLog.h"
#include "db/DBLiteRowOwners.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteTable.h"
#include "platform/ThreadPriority.h"

#include <vector>

namespace {

// Clears the lock words of `rows` that still name `thread`, reaching them
// through that thread's own view (the caller need not be registered). Answers
// how many were cleared.
int clearLockWords(DBLiteTable& table, const std::vector<uint64_t>& rows, uint32_t thread)
{
    DBLiteFileMap& map = table.FileMap();
    DBLiteView* view = map.FindView(thread);
    if (!view || !map.TableHeaderRecord() || map.ViewSize() == 0)
        return 0;
    int cleared = 0;
    for (const uint64_t rowId : rows) {
        // The view index is the row id divided by the view size; the row is mapped into the
        // thread's own view, and its offset is counted from that view's start.
        const DBLiteView& mapped = map.MapView(int64_t(rowId / map.ViewSize()), view);
        const uint64_t offset = rowId - mapped.ViewBegin;
        if (offset + dblite::kRowHeaderSize > mapped.ViewLength)
            continue;
        const dblite::RowHeader row(mapped.ViewAddress + offset);
        // Only a word that still names this thread is cleared; a word naming another thread is
        // left alone.
        if (row.LockWord() == thread) {
            row.SetLockWord(0);
            ++cleared;
        }
    }
    return cleared;
}

} // namespace

DBLiteView& RegisterThread(DBLiteTable& table, uint32_t threadId)
{
    const DBLiteWriteSection section(table);
    return table.FileMap().RegisterView(threadId);
}

int32_t UnregisterThread(DBLiteTable& table, uint32_t threadId)
{
    const uint32_t thread = threadId != 0 ? threadId : uint32_t(platform::currentThreadId());
    const DBLiteWriteSection section(table);
    const std::vector<uint64_t> rows = table.RowOwners().TakeRowsOf(thread);
    if (!rows.empty()) {
        int cleared = 0;
        try {
            cleared = clearLockWords(table, rows, thread);
        } catch (const ExceptionEx& e) {
            ZT_LOG_EXCEPTION(e);
        }
        DBLITE_LOG(QStringLiteral("DBlite warning: Rows still locked when their thread unregistered, unlocked."),
                   LOG_WARNING,
                   QStringLiteral("Table=%1.  Thread=%2.  Rows=%3").arg(table.ShortName()).arg(thread).arg(cleared),
                   -1);
    }
    return table.FileMap().UnregisterView(thread);
}
