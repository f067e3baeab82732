#pragma once

#include "db/DBLiteFieldDesc.h"
#include "db/DBLiteFileMap.h"
#include "db/DBLiteFormat.h"
#include "db/DBLiteIndexHeap.h"
#include "db/DBLiteRwLock.h"
#include "db/DBLiteWriteQueue.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <type_traits>
#include <vector>

struct DBLiteIndexList;
class DBLiteRowOwners;

// Where a new row goes (ReserveRowSpace): the row before it in its view (or
// none), the place itself in the calling thread's view, and whether that
// place is a free row taken as it stands or new space still to be linked.
struct DBLiteRowPlace {
    uint8_t* PrevRow = nullptr;
    uint8_t* Row = nullptr;
    bool FreeRowTaken = false;
};

// One table of the cache database: a fixed list of typed fields, one table
// file reached through its file map, the locks and the memory pool that the
// row protocol works with. Built closed; the constructor touches no file.
class DBLiteTable {
public:
    enum TableState : uint32_t { kClosed = 0, kMapped = 1, kOpen = 2, kBusy = 3 };

    DBLiteTable(const QString& folder, const QString& shortName, const DBLiteFieldDesc* descriptors,
                uint32_t fieldCount, uint16_t layoutNumber, bool reuseFreeSpace);
    ~DBLiteTable();
    DBLiteTable(const DBLiteTable&) = delete;
    DBLiteTable& operator=(const DBLiteTable&) = delete;

    void SetClosingFlag() { closing_.store(true, std::memory_order_release); }
    bool ClosingFlag() const { return closing_.load(std::memory_order_acquire); }
    QObject* SetDebugGrid(QObject* grid);
    QObject* DebugGrid() const { return debugGrid_; }

    // --- the table file ---
    // The table's folder, "/", its short name and ".dbl".
    QString TableFilePath() const;
    // True when the file exists and is not empty.
    bool TableFileExists() const;
    // True when the file is gone or was never there; a failure is logged.
    bool DeleteObject();
    // The length the file grows to from its current mapping size.
    int64_t NextFileSize() const;
    // Grows the open file to NextFileSize (never past DBLiteMaxFileSize).
    // Every thread's view is unmapped. Call under the exclusive lock.
    void ExtendFile();
    // The bytes of a new or emptied table into the mapped header area.
    void WriteInitialHeader();
    // The mapped table header record.
    dblite::TableHeader Header() const;
    // The end of the last row's data, the length the file is cut to when the
    // table closes: 608 when the table has no row. Maps the last row's view.
    uint64_t DataEndOffset();

    // --- the space of rows; callers hold the exclusive lock and are registered ---
    // Finds room for `byteCount` bytes (row header included), growing the file
    // when the table has none.
    DBLiteRowPlace ReserveRowSpace(uint32_t byteCount);
    // Links a row placed in new space after `prevRow` (or none).
    void LinkRow(uint8_t* prevRow, uint8_t* row);
    // Gives a row's space back.
    void ReleaseRow(uint8_t* row);

    // --- what the row protocol reads ---
    const QString& Folder() const { return folder_; }
    const QString& ShortName() const { return shortName_; }
    bool ReuseFreeSpace() const { return reuseFreeSpace_; }
    TableState State() const { return state_.load(std::memory_order_acquire); }
    void SetState(TableState state) { state_.store(state, std::memory_order_release); }
    int32_t LastResult() const { return lastResult_.load(std::memory_order_acquire); }
    void SetLastResult(int32_t result) { lastResult_.store(result, std::memory_order_release); }
    const DBLiteFieldDesc* Descriptors() const { return descriptors_; }
    uint32_t FieldCount() const { return fieldCount_; }
    // Offset of each field from the row header's start; -1 past the first
    // length-prefixed field.
    const std::vector<int32_t>& FieldOffsets() const { return fieldOffsets_; }
    // The first length-prefixed field; -1 when the table has none.
    int32_t LastFixedOffsetField() const { return lastFixedOffsetField_; }
    // Negated for tables with length-prefixed fields, as the figures below.
    int32_t DataSize() const { return dataSize_; }
    int32_t MaxRowSize() const { return maxRowSize_; }
    int32_t MinRowSize() const { return minRowSize_; }
    uint32_t FirstRowOffset() const { return firstRowOffset_; }
    uint16_t LayoutNumber() const { return layoutNumber_; }
    uint16_t DayNumber() const { return dayNumber_; }
    std::recursive_mutex& TableMutex() { return tableMutex_; }
    DBLiteRwLock& RwLock() { return rwLock_; }
    // Writes that any holder of the exclusive lock applies (DBLiteRunQueued).
    DBLiteWriteQueue& WriteQueue() { return writeQueue_; }
    // The table's own pool for its index nodes and row-id lists; used only
    // under the exclusive lock or while no other thread uses the table.
    std::pmr::memory_resource* Heap() { return &heap_; }
    DBLiteFileMap& FileMap() { return *fileMap_; }

    // The in-memory indexes of the fields (BuildIndexes); none while the
    // table has none. Setting replaces and frees the previous ones.
    DBLiteIndexList* Indexes() const { return indexes_.get(); }
    void SetIndexes(std::unique_ptr<DBLiteIndexList> indexes);

    // Which thread of the process holds which row (LockRow, UnlockRow).
    DBLiteRowOwners& RowOwners() { return *rowOwners_; }

private:
    void ComputeRowLayout();

    QString folder_;
    QString shortName_;
    bool reuseFreeSpace_;
    std::atomic<TableState> state_{kClosed};
    std::atomic<int32_t> lastResult_{0};
    const DBLiteFieldDesc* descriptors_;
    std::atomic<bool> closing_{false};
    std::vector<int32_t> fieldOffsets_;
    int32_t lastFixedOffsetField_ = -1;
    std::recursive_mutex tableMutex_;
    DBLiteRwLock rwLock_;
    DBLiteWriteQueue writeQueue_;
    uint32_t fieldCount_;
    int32_t dataSize_ = 0;
    int32_t maxRowSize_ = 0;
    int32_t minRowSize_ = 0;
    uint32_t firstRowOffset_ = dblite::kHeaderAreaSize;
    QPointer<QObject> debugGrid_;
    uint16_t layoutNumber_;
    uint16_t dayNumber_;
    DBLiteIndexHeap heap_;
    // After the pool: the indexes give their nodes back before it goes.
    std::unique_ptr<DBLiteIndexList> indexes_;
    std::unique_ptr<DBLiteFileMap> fileMap_;
    std::unique_ptr<DBLiteRowOwners> rowOwners_;
};

// Runs `write(table)` under the table's exclusive lock through its write
// queue (DBLiteWriteQueue::Run): on this thread or on another one.
template <class Write>
void DBLiteRunQueued(DBLiteTable& table, Write&& write)
{
    DBLiteQueuedCall<std::remove_reference_t<Write>> call(write);
    table.WriteQueue().Run(table, call);
}

// Days since 1970-01-01 UTC, taken when the process builds its first table
// and kept for the rest of the run.
uint16_t DBLiteDayNumber();

// The growth step of a table file of `size` bytes, for a first step of
// `base` bytes (1000 times the largest row): 0 for an empty file.
int32_t DBLiteExtendId(int64_t size, int64_t base);

// The base of the table set: a folder and the tables in the order added.
class DBLiteDatabase {
public:
    explicit DBLiteDatabase(const QString& folder);
    virtual ~DBLiteDatabase();
    DBLiteDatabase(const DBLiteDatabase&) = delete;
    DBLiteDatabase& operator=(const DBLiteDatabase&) = delete;

    DBLiteTable* AddTable(const QString& folder, const QString& shortName, const DBLiteFieldDesc* descriptors,
                          uint32_t fieldCount, uint16_t layoutNumber, bool reuseFreeSpace);

    const QString& Folder() const { return folder_; }
    const std::vector<std::unique_ptr<DBLiteTable>>& Tables() const { return tables_; }

private:
    QString folder_;
    std::vector<std::unique_ptr<DBLiteTable>> tables_;
};
