#include "db/DBLiteRowSection.h"

#include "db/DBLiteTable.h"

namespace {

// A closed table has no header mapped; its lock still orders the threads.
void setReadWrite(DBLiteTable& table, char flag)
{
    if (uint8_t* record = table.FileMap().TableHeaderRecord())
        dblite::TableHeader(record).SetReadWrite(flag);
}

} // namespace

void DBLiteLockExclusive(DBLiteTable& table)
{
    table.RwLock().lock();
    setReadWrite(table, dblite::kTableWriting);
}

bool DBLiteTryLockExclusive(DBLiteTable& table)
{
    if (!table.RwLock().try_lock())
        return false;
    setReadWrite(table, dblite::kTableWriting);
    return true;
}

void DBLiteUnlockExclusive(DBLiteTable& table)
{
    // The header may have moved meanwhile: a growth maps it anew.
    setReadWrite(table, dblite::kTableReading);
    table.RwLock().unlock();
}

DBLiteReadSection::DBLiteReadSection(DBLiteTable& table) : table_(table)
{
    table_.RwLock().lock_shared();
}

DBLiteReadSection::~DBLiteReadSection()
{
    table_.RwLock().unlock_shared();
}

DBLiteWriteSection::DBLiteWriteSection(DBLiteTable& table) : table_(table)
{
    DBLiteLockExclusive(table_);
}

DBLiteWriteSection::~DBLiteWriteSection()
{
    DBLiteUnlockExclusive(table_);
}
