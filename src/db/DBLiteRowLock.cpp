/*
 * Implements row locks on top of the lock word in each row header and the table's DBLiteRowOwners
 * record. LockRow reads the word under a shared section and asks the owners whether its holder is
 * the caller, a live thread or gone. It then takes the row under an exclusive section, fails, or
 * sleeps on the owners' generation until a release or the check interval. Unlocking clears the
 * word and drops the owners entry, which wakes the waiters. DBLiteHeldRow ties one lock to an
 * object's lifetime.
 */
#include "db/DBLiteRowLock.h"

#include "db/DBLiteLog.h"
#include "db/DBLiteRowOwners.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteTable.h"
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <chrono>

using dblite::RowHeader;
using Holder = DBLiteRowOwners::Holder;

namespace {

// How long a waiter trusts that the holder still runs before it looks again:
// a holder's end is seen this late at the latest, and the wait never spins.
constexpr std::chrono::milliseconds kHolderCheck{100};

// Builds the detail text of a log entry.
QString rowText(DBLiteTable& table, uint64_t rowId, uint32_t thread)
{
    return QStringLiteral("Table=%1.  RowId=%2.  Thread=%3").arg(table.ShortName()).arg(rowId).arg(thread);
}

} // namespace

bool LockRow(DBLiteTable& table, uint64_t rowId, int32_t interval)
{
    if (rowId == 0)
        return false;
    const auto self = uint32_t(platform::currentThreadId());
    DBLiteRowOwners& owners = table.RowOwners();
    for (;;) {
        // The generation is read before the lock word, so a release that happens after the look
        // still ends the wait below at once, instead of after a full interval.
        const uint64_t generation = owners.Generation();
        uint32_t word;
        {
            const DBLiteReadSection section(table);
            word = RowHeader(table.FileMap().RowAddress(rowId)).LockWord();
        }
        // A word of 0 is free. A non-zero word counts as gone when its owners entry is missing,
        // records another thread id, or belongs to an ended incarnation.
        const Holder holder = word == 0 ? Holder::Gone : owners.HolderOf(rowId, word);
        if (holder == Holder::Gone) {
            // Look again where nobody can come between the look and the take.
            const DBLiteWriteSection section(table);
            const RowHeader row(table.FileMap().RowAddress(rowId));
            const uint32_t now = row.LockWord();
            // A live holder, or the caller, that appeared since the look sends the loop round
            // again, where it is waited for or reported.
            if (now != 0 && owners.HolderOf(rowId, now) != Holder::Gone)
                continue;
            if (now != 0)
                DBLITE_LOG(QStringLiteral("DBlite warning: Row held by an ended thread taken over."), LOG_WARNING,
                           rowText(table, rowId, now), -1);
            row.SetLockWord(self);
            owners.Hold(rowId);
            return true;
        }
        if (holder == Holder::Caller) {
            DBLITE_LOG(QStringLiteral("DBlite error: Row already locked by the calling thread."), LOG_ERROR,
                       rowText(table, rowId, self), -1);
            return false;
        }
        if (interval == -1)
            return false;
        // Sleeps until some row of the table is released or the time runs out: interval 0 waits
        // 100 ms, 30 waits 30 ms, and 500 is cut to 100 ms. The loop then looks again.
        owners.WaitForRelease(generation, interval > 0 ? std::min(std::chrono::milliseconds(interval), kHolderCheck)
                                                       : kHolderCheck);
    }
}

bool UnlockRow(DBLiteTable& table, uint64_t rowId, bool force)
{
    if (rowId == 0)
        return false;
    const DBLiteWriteSection section(table);
    return UnlockRowInSection(table, rowId, force);
}

// The word is compared with the caller's thread id only. Release bumps the generation, which wakes
// every waiter on this table to look again.
bool UnlockRowInSection(DBLiteTable& table, uint64_t rowId, bool force)
{
    if (rowId == 0)
        return false;
    const auto self = uint32_t(platform::currentThreadId());
    const RowHeader row(table.FileMap().RowAddress(rowId));
    const uint32_t word = row.LockWord();
    if (row.State() != dblite::kRowInUse || word == 0)
        return false;
    if (word != self && !force) {
        DBLITE_LOG(QStringLiteral("DBlite warning: Row held by another thread not unlocked."), LOG_WARNING,
                   rowText(table, rowId, word), -1);
        return false;
    }
    row.SetLockWord(0);
    table.RowOwners().Release(rowId);
    return true;
}

// Held() reports whether LockRow took the row; with interval -1 a busy row simply leaves it false.
DBLiteHeldRow::DBLiteHeldRow(DBLiteTable& table, uint64_t rowId, int32_t interval)
    : table_(table), rowId_(rowId), held_(LockRow(table, rowId, interval))
{
}

// A destructor must not throw: ExceptionEx is logged, and any other std::exception is swallowed.
DBLiteHeldRow::~DBLiteHeldRow()
{
    try {
        Unlock();
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception&) {
        // A row that cannot be reached any more is given back by the
        // thread's unregistration.
    }
}

void DBLiteHeldRow::Unlock()
{
    if (!held_)
        return;
    // held_ is cleared first, so the destructor does not retry an UnlockRow that threw, and a
    // second Unlock does nothing.
    held_ = false;
    UnlockRow(table_, rowId_);
}
