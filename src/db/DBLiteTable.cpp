#include "db/DBLiteTable.h"

#include "db/DBLiteIndex.h"
#include "db/DBLiteLifecycle.h"
#include "db/DBLiteLog.h"
#include "db/DBLiteRowOwners.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

uint16_t DBLiteDayNumber()
{
    static const uint16_t day = uint16_t(
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count());
    return day;
}

DBLiteTable::DBLiteTable(const QString& folder, const QString& shortName, const DBLiteFieldDesc* descriptors,
                         uint32_t fieldCount, uint16_t layoutNumber, bool reuseFreeSpace)
    : folder_(folder),
      shortName_(shortName),
      reuseFreeSpace_(reuseFreeSpace),
      descriptors_(descriptors),
      fieldCount_(fieldCount),
      layoutNumber_(layoutNumber),
      dayNumber_(DBLiteDayNumber())
{
    ComputeRowLayout();
    fileMap_ = std::make_unique<DBLiteFileMap>(TableFilePath(), firstRowOffset_);
    rowOwners_ = std::make_unique<DBLiteRowOwners>();
}

DBLiteTable::~DBLiteTable()
{
    // An open table is written back and cut to its rows; the file map's own
    // destruction would only close it.
    try {
        if (State() != kClosed && fileMap_->IsOpen())
            CloseTable(*this);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        ZT_LOG_EXCEPTION_AT(QStringLiteral("DBLite"), QStringLiteral("~DBLiteTable"), e, LOG_ERROR);
    }
}

void DBLiteTable::SetIndexes(std::unique_ptr<DBLiteIndexList> indexes)
{
    indexes_ = std::move(indexes);
}

void DBLiteTable::ComputeRowLayout()
{
    fieldOffsets_.assign(fieldCount_, -1);
    int32_t offset = int32_t(dblite::kRowHeaderSize);
    int32_t minRow = int32_t(dblite::kRowHeaderSize);
    int32_t maxRow = int32_t(dblite::kRowHeaderSize);
    lastFixedOffsetField_ = -1;
    for (uint32_t i = 0; i < fieldCount_; ++i) {
        const DBLiteFieldDesc& field = descriptors_[i];
        // Fields up to and including the first length-prefixed one sit at a
        // fixed offset; a prefix makes every later offset depend on the row.
        if (lastFixedOffsetField_ < 0) {
            fieldOffsets_[i] = offset;
            offset += int32_t(field.StoredSize);
        }
        const int32_t sizeByte = int32_t(DBLiteSizeByteOf(field.TypeCode));
        switch (DBLiteStorageClassOf(field.TypeCode)) {
        case kStorageFixedValue:
            minRow += sizeByte;
            maxRow += sizeByte;
            break;
        case kStorageFixedField:
            minRow += int32_t(field.StoredSize);
            maxRow += int32_t(field.StoredSize);
            break;
        case kStoragePrefixed:
            minRow += sizeByte;
            maxRow += sizeByte + int32_t(field.StoredSize);
            if (lastFixedOffsetField_ < 0)
                lastFixedOffsetField_ = int32_t(i);
            break;
        default:
            break;
        }
    }
    minRowSize_ = minRow;
    if (lastFixedOffsetField_ >= 0) {
        maxRowSize_ = -maxRow;
        dataSize_ = int32_t(dblite::kRowHeaderSize) - maxRow;
    } else {
        maxRowSize_ = maxRow;
        dataSize_ = maxRow - int32_t(dblite::kRowHeaderSize);
    }
    firstRowOffset_ = dblite::kHeaderAreaSize;
}

QObject* DBLiteTable::SetDebugGrid(QObject* grid)
{
    debugGrid_ = grid;
    return grid;
}

dblite::TableHeader DBLiteTable::Header() const
{
    uint8_t* record = fileMap_->TableHeaderRecord();
    if (!record)
        throw std::logic_error("DBLite table header used while the file is not mapped");
    return dblite::TableHeader(record);
}

void DBLiteTable::WriteInitialHeader()
{
    uint8_t* area = fileMap_->HeaderArea();
    if (!area)
        throw std::logic_error("DBLite table header written while the file is not mapped");
    dblite::WriteInitialHeader(area, shortName_, layoutNumber_, uint16_t(fieldCount_), uint16_t(std::abs(minRowSize_)),
                               uint16_t(std::abs(maxRowSize_)));
}

DBLiteDatabase::DBLiteDatabase(const QString& folder) : folder_(folder) {}

DBLiteDatabase::~DBLiteDatabase()
{
    // In the order the tables were added, as the start-up built them.
    for (auto& table : tables_)
        table.reset();
}

DBLiteTable* DBLiteDatabase::AddTable(const QString& folder, const QString& shortName,
                                      const DBLiteFieldDesc* descriptors, uint32_t fieldCount, uint16_t layoutNumber,
                                      bool reuseFreeSpace)
{
    tables_.push_back(
        std::make_unique<DBLiteTable>(folder, shortName, descriptors, fieldCount, layoutNumber, reuseFreeSpace));
    return tables_.back().get();
}
