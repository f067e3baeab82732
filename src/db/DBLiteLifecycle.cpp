/*
 * Drives a table through its states. Each public operation marks the table busy while it works and
 * then leaves a final state; creating and opening also keep a last result. Opening maps the file
 * and checks it through CheckTable, and at level 2 it also registers the caller's view and builds
 * the indexes. Closing writes back, cuts and closes the file and frees the indexes; clearing
 * writes a new header and rebuilds empty indexes. resultOf turns exceptions into result codes, and
 * closeAfterFailure closes what a failure left mapped.
 */
#include "db/DBLiteLifecycle.h"

#include "db/DBLiteCheck.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteLog.h"
#include "db/DBLiteRowOwners.h"
#include "db/DBLiteTable.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

// The Windows sharing violation that the file layer reports for a table file
// another process holds.
constexpr int32_t kSharingViolation = 32;

int32_t resultOf(const ExceptionEx& e)
{
    ZT_LOG_EXCEPTION(e);
    // The file layer's error code decides the result: only the sharing violation becomes
    // kTableFileInUse, and every other code becomes kTableFailed.
    return e.ErrorCode == kSharingViolation ? kTableFileInUse : kTableFailed;
}

int32_t resultOf(const std::exception& e, const char* function)
{
    // Other exceptions carry no code, so they are logged under the function named and always give
    // kTableFailed.
    ZT_LOG_EXCEPTION_AT(QStringLiteral("DBLite"), QString::fromLatin1(function), e, LOG_ERROR);
    return kTableFailed;
}

// Closes what a failed creation or opening left open, with the file's length
// as it stands; a failure here must not hide the first one.
void closeAfterFailure(DBLiteTable& table)
{
    try {
        table.FileMap().CloseTableMap(-1);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        // resultOf is called only for its log record, and its result is dropped.
        resultOf(e, "OpenTable");
    }
}

// Registers the calling thread with the file map, which changes the view
// registry and so needs the exclusive lock. The header says "W" meanwhile.
void registerCallingThread(DBLiteTable& table)
{
    const std::unique_lock lock(table.RwLock());
    table.Header().SetReadWrite(dblite::kTableWriting);
    table.FileMap().RegisterView();
    table.Header().SetReadWrite(dblite::kTableReading);
}

void logHeaderError(const DBLiteTable& table)
{
    ZT_LOG_AT(QStringLiteral("DBLite"), QStringLiteral("CheckTable"), QStringLiteral("DBLite: Header error"), LOG_ERROR,
              QStringLiteral("Table = ") + table.ShortName());
}

// The tests run in a fixed order: magic, version byte, kind byte, then the header's layout number,
// field count and row sizes against the table's description. The row sizes are compared by
// magnitude, since the table's own values may be negative.
int32_t headerResult(DBLiteTable& table)
{
    const uint8_t* area = table.FileMap().HeaderArea();
    if (std::memcmp(area, "DBLT", 4) != 0)
        return kTableBadMagic;
    if (area[4] != dblite::kFormatVersion)
        return kTableBadVersion;
    if (area[5] != 'T')
        return kTableBadKind;
    const dblite::TableHeader header = table.Header();
    // A layout number that differs is reported like a different format version.
    if (header.LayoutNumber() != table.LayoutNumber())
        return kTableBadVersion;
    if (header.FieldCount() != table.FieldCount() || header.MinRowSize() != uint32_t(std::abs(table.MinRowSize())) ||
        header.MaxRowSize() != uint32_t(std::abs(table.MaxRowSize())))
        return kTableBadLayout;
    return kTableOk;
}

} // namespace

int32_t CreateTable(DBLiteTable& table, bool overwrite)
{
    table.SetLastResult(kTableOk);
    // The state and existence refusals come before the table goes busy, so they change nothing but
    // the last result.
    if (table.State() != DBLiteTable::kClosed) {
        table.SetLastResult(kTableWrongState);
        return kTableWrongState;
    }
    if (table.TableFileExists() && !overwrite) {
        table.SetLastResult(kTableHasData);
        return kTableHasData;
    }
    table.SetState(DBLiteTable::kBusy);
    int32_t result = kTableOk;
    try {
        // The new file is closed again right away, so a successful creation leaves the table
        // closed.
        table.FileMap().CreateTableMap(table.NextFileSize());
        table.WriteInitialHeader();
        table.FileMap().CloseTableMap(-1);
    } catch (const ExceptionEx& e) {
        result = resultOf(e);
    } catch (const std::exception& e) {
        result = resultOf(e, "CreateTable");
    }
    if (result != kTableOk)
        closeAfterFailure(table);
    table.SetState(DBLiteTable::kClosed);
    table.SetLastResult(result);
    return result;
}

int32_t OpenTable(DBLiteTable& table, int32_t level, int64_t mappingSize)
{
    // The table mutex serializes opening, closing and clearing, so two threads cannot both see a
    // closed table and both map it.
    const std::lock_guard mutex(table.TableMutex());
    table.SetLastResult(kTableOk);
    const DBLiteTable::TableState entry = table.State();
    const bool levelOneAllowed = level == 1 && entry == DBLiteTable::kClosed;
    // Level 2 may start from the mapped state that level 1 left, in which case the map and check
    // are skipped.
    const bool levelTwoAllowed = level == 2 && (entry == DBLiteTable::kClosed || entry == DBLiteTable::kMapped);
    if (!levelOneAllowed && !levelTwoAllowed) {
        table.SetLastResult(kTableWrongState);
        return kTableWrongState;
    }
    if (!table.TableFileExists()) {
        table.SetLastResult(kTableMissing);
        return kTableMissing;
    }
    table.SetState(DBLiteTable::kBusy);
    int32_t result = kTableOk;
    try {
        if (entry == DBLiteTable::kClosed) {
            table.FileMap().OpenTableMap(mappingSize);
            result = CheckTable(table);
            // A failed check closes the map and returns before any index exists, so no FreeIndexes
            // is needed.
            if (result != kTableOk) {
                table.FileMap().CloseTableMap(-1);
                table.SetState(DBLiteTable::kClosed);
                table.SetLastResult(result);
                return result;
            }
        }
        if (level == 2) {
            registerCallingThread(table);
            BuildIndexes(table);
        }
        // The new state is the level cast to a TableState.
        table.SetState(DBLiteTable::TableState(level));
        return result;
    } catch (const ExceptionEx& e) {
        result = resultOf(e);
    } catch (const std::exception& e) {
        result = resultOf(e, "OpenTable");
    }
    // Indexes half built from a file that is closed now would be taken as
    // they stand by the next opening.
    FreeIndexes(table);
    closeAfterFailure(table);
    table.SetState(DBLiteTable::kClosed);
    table.SetLastResult(result);
    return result;
}

int32_t CheckTable(DBLiteTable& table)
{
    const int32_t result = headerResult(table);
    if (result != kTableOk) {
        logHeaderError(table);
        return result;
    }
    return CheckTableIntegrity(table);
}

int32_t CloseTable(DBLiteTable& table)
{
    const std::lock_guard mutex(table.TableMutex());
    if (table.State() == DBLiteTable::kClosed)
        return kTableMissing;
    table.SetState(DBLiteTable::kBusy);
    // Registering goes before the write-back, and the file is cut at DataEndOffset.
    registerCallingThread(table);
    const auto length = int64_t(table.DataEndOffset());
    table.FileMap().CloseTableMap(length);
    if (!table.ClosingFlag())
        FreeIndexes(table);
    // Row ids of this file mean nothing once it is closed.
    table.RowOwners().Clear();
    table.SetState(DBLiteTable::kClosed);
    return kTableOk;
}

int32_t ClearTable(DBLiteTable& table)
{
    const std::lock_guard mutex(table.TableMutex());
    if (table.State() != DBLiteTable::kOpen)
        return kTableMissing;
    table.SetState(DBLiteTable::kBusy);
    // FreeIndexes must come before BuildIndexes, which returns at once while an index list exists.
    table.WriteInitialHeader();
    table.RowOwners().Clear();
    FreeIndexes(table);
    BuildIndexes(table);
    table.SetState(DBLiteTable::kOpen);
    return kTableOk;
}

void FreeIndexes(DBLiteTable& table)
{
    table.SetIndexes(nullptr);
}
