#pragma once

#include "db/DBLiteTable.h"
#include "foundation/ExceptionEx.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>
#include <vector>

namespace zt::test {

inline DBLiteFieldDesc dbField(uint16_t typeCode, uint32_t storedSize, uint32_t indexKind = kIndexNone)
{
    DBLiteFieldDesc field{};
    field.FieldClass = 1;
    field.TypeCode = typeCode;
    field.StoredSize = storedSize;
    field.IndexKind = indexKind;
    return field;
}

// A temporary home with a database folder, and tables built on it.
class DBLiteFixture {
public:
    DBLiteFixture() : folder_(home_.path() + "/DB") { QDir().mkpath(folder_); }

    const QString& folder() const { return folder_; }

    std::unique_ptr<DBLiteTable> table(const QString& shortName, const std::vector<DBLiteFieldDesc>& fields,
                                       bool reuse = false, uint16_t layout = 2)
    {
        fields_.push_back(fields);
        return std::make_unique<DBLiteTable>(folder_, shortName, fields_.back().data(),
                                             uint32_t(fields_.back().size()), layout, reuse);
    }

private:
    TempHome home_;
    QString folder_;
    std::vector<std::vector<DBLiteFieldDesc>> fields_;
};

// What creating a table file does: a file of the first growth step with its
// initial header, closed with its length kept.
inline void createTableFile(DBLiteTable& table)
{
    table.FileMap().CreateTableMap(table.NextFileSize());
    table.WriteInitialHeader();
    table.FileMap().CloseTableMap(-1);
}

// What inserting a row does to the space of rows: room, link, row header.
// Answers the new row's id; its data bytes all hold `fill`.
inline uint64_t insertRow(DBLiteTable& table, uint16_t dataSize, uint8_t fill)
{
    const DBLiteRowPlace place = table.ReserveRowSpace(dblite::kRowHeaderSize + dataSize);
    if (place.FreeRowTaken)
        table.Header().SetRowCount(table.Header().RowCount() + 1);
    else
        table.LinkRow(place.PrevRow, place.Row);
    const dblite::RowHeader row(place.Row);
    row.SetState(dblite::kRowInUse);
    row.SetDayNumber(table.DayNumber());
    row.SetLockWord(0);
    row.SetDataSize(dataSize);
    std::memset(place.Row + dblite::kRowHeaderSize, fill, dataSize);
    return table.FileMap().RowId(place.Row);
}

inline dblite::RowHeader rowAt(DBLiteTable& table, uint64_t rowId)
{
    return dblite::RowHeader(table.FileMap().RowAddress(rowId));
}

inline QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline int64_t fileLength(const QString& path)
{
    return QFile(path).size();
}

} // namespace zt::test
