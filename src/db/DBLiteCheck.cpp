#include "db/DBLiteCheck.h"

#include "db/DBLiteTable.h"
#include "foundation/Logs.h"

#include <cstdlib>

using dblite::RowHeader;
using dblite::TableHeader;

namespace {

constexpr int32_t kCheckFailed = 6;

void logCheck(int32_t line, const QString& message, int32_t level, const QString& dump)
{
    ZtLogAtLine(QStringLiteral("DBLite"), line, QStringLiteral("CheckTableIntegrity"), message, level, dump);
}

int32_t fail(const DBLiteTable& table, int32_t line, const char* what)
{
    logCheck(line, QStringLiteral("DBLite integrity error: ") + QString::fromLatin1(what), LOG_ERROR,
             QStringLiteral("Table: ") + table.ShortName());
    return kCheckFailed;
}

#define CHECK_FAILED(table, what) fail((table), __LINE__, (what))

const char* const kRowError = "row integrity error.";

// Whether every field of a row in use lies inside its `rowEnd` bytes, length
// prefixes included: readers trust the prefixes of a row the check passed.
bool fieldsFitRow(const DBLiteTable& table, const uint8_t* row, uint32_t rowEnd)
{
    const int32_t first = table.LastFixedOffsetField();
    if (first < 0)
        return true;
    uint64_t at = uint64_t(table.FieldOffsets()[first]);
    for (uint32_t i = uint32_t(first); i < table.FieldCount(); ++i) {
        const DBLiteFieldDesc& field = table.Descriptors()[i];
        if (DBLiteStorageClassOf(field.TypeCode) != kStoragePrefixed) {
            at += field.StoredSize;
            continue;
        }
        const uint32_t prefix = DBLiteSizeByteOf(field.TypeCode);
        if (at + prefix > rowEnd)
            return false;
        const uint32_t length = prefix == 1 ? row[at] : dblite::loadLE<uint16_t>(row + at);
        if (length > field.StoredSize)
            return false;
        at += prefix + length;
    }
    return at <= rowEnd;
}

// Whether a row in use has a data size that rows of this table can have.
bool dataSizeFits(const DBLiteTable& table, const uint8_t* row)
{
    const uint32_t dataSize = RowHeader(const_cast<uint8_t*>(row)).DataSize();
    if (table.LastFixedOffsetField() < 0)
        return dataSize == uint32_t(table.DataSize());
    const auto smallest = uint32_t(table.MinRowSize()) - dblite::kRowHeaderSize;
    const auto largest = uint32_t(std::abs(table.DataSize()));
    if (dataSize < smallest || dataSize > largest)
        return false;
    return fieldsFitRow(table, row, dblite::kRowHeaderSize + dataSize);
}

} // namespace

int32_t CheckTableIntegrity(DBLiteTable& table)
{
    DBLiteFileMap& map = table.FileMap();
    const TableHeader header = table.Header();
    const uint64_t firstRow = header.FirstRowId();
    const uint64_t lastRow = header.LastRowId();
    const uint64_t searchRow = header.SearchRowId();
    const auto mappingSize = uint64_t(map.MappingSize());

    if (firstRow > lastRow)
        return CHECK_FAILED(table, "First row > Last row.");
    if (firstRow > mappingSize)
        return CHECK_FAILED(table, "First row out of DB file.");
    if (lastRow > mappingSize)
        return CHECK_FAILED(table, "Last row out of DB file.");
    if (searchRow > lastRow)
        return CHECK_FAILED(table, "Search row > Last row.");
    if (header.ReadWrite() != dblite::kTableReading)
        return CHECK_FAILED(table, "ReadWrite flag set to Write! Expected Read.");

    DBLiteView& view = map.CurrentView();
    if (firstRow == 0) {
        // An empty table: no row id may name a row.
        if (lastRow != 0)
            return CHECK_FAILED(table, kRowError);
        if (header.RowCount() != 0)
            return CHECK_FAILED(table, "mismatch row count.");
        return 0;
    }
    // The chain starts where the first row is placed, and its header lies
    // inside the file.
    if (firstRow != table.FirstRowOffset() || firstRow + dblite::kRowHeaderSize > mappingSize)
        return CHECK_FAILED(table, kRowError);

    uint8_t* row = map.RowAddress(firstRow);
    if (RowHeader(row).PrevRowOff() != 0)
        return CHECK_FAILED(table, "uiPrevRowOff should de 0 for 1st row.");

    uint64_t inUse = 0;
    uint64_t previousId = firstRow;
    uint64_t walkedTo = 0;
    bool searchMet = false;
    // The back link a row must have: the distance from the row before it in
    // its view; 0 for the first row of the chain and of a view.
    uint32_t expectedBack = 0;
    while (row) {
        if (row < view.ViewAddress || row >= view.ViewAddress + view.ViewLength)
            return CHECK_FAILED(table, kRowError);
        const auto inView = uint32_t(row - view.ViewAddress);
        const uint64_t rowId = view.ViewBegin + inView;
        if (rowId > mappingSize || rowId > lastRow || inView + uint64_t(dblite::kRowHeaderSize) > view.ViewLength)
            return CHECK_FAILED(table, kRowError);
        const RowHeader current(row);
        const char state = current.State();
        if (state != dblite::kRowFree && state != dblite::kRowInUse)
            return CHECK_FAILED(table, kRowError);
        // In 32 bits: a data size near 65535 must not wrap round to a small extent.
        const uint32_t extent = current.Extent();
        const uint32_t next = current.NextRowOff();
        if (inView + uint64_t(extent) > view.ViewLength)
            return CHECK_FAILED(table, kRowError);
        if (next != 0 && (next < extent || inView + uint64_t(next) + dblite::kRowHeaderSize > view.ViewLength))
            return CHECK_FAILED(table, kRowError);
        const uint32_t back = current.PrevRowOff();
        if ((back != 0 && rowId - back != previousId) || back != expectedBack)
            return CHECK_FAILED(table, "back link error.");
        if (state == dblite::kRowInUse && !dataSizeFits(table, row))
            return CHECK_FAILED(table, kRowError);

        if (current.LockWord() != 0) {
            current.SetLockWord(0);
            logCheck(__LINE__, QStringLiteral("Row unlocked opening table."), LOG_WARNING,
                     QStringLiteral("Table: ") + table.ShortName() + QStringLiteral("RowId=0x") +
                         QString::number(rowId, 16).toUpper());
        }
        if (state == dblite::kRowInUse)
            ++inUse;
        searchMet = searchMet || rowId == searchRow;
        previousId = rowId;
        walkedTo = rowId;
        expectedBack = next;
        row = map.NextRow(row, true);
    }
    // A chain that stops short of the last row id, or never meets the search
    // row id, leaves rows that the header names outside it.
    if (walkedTo != lastRow || !searchMet)
        return CHECK_FAILED(table, kRowError);
    if (inUse != header.RowCount())
        return CHECK_FAILED(table, "mismatch row count.");
    return 0;
}
