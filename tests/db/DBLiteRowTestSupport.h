#pragma once

#include "DBLiteTestSupport.h"

#include "db/DBLiteField.h"
#include "db/DBLiteFieldText.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteRowFind.h"
#include "db/DBLiteRowLock.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowThreads.h"
#include "db/DBLiteRowWrite.h"
#include "foundation/Logs.h"
#include "platform/ThreadPriority.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zt::test {

// A logger that keeps every level, installed as the process-wide one for the
// life of the object, and what it wrote.
class DBLogCapture {
public:
    DBLogCapture() : logs_(std::make_unique<TLogs>(3, false, dir_.path())) { gLogs.store(logs_.get()); }
    ~DBLogCapture() { gLogs.store(nullptr); }
    DBLogCapture(const DBLogCapture&) = delete;
    DBLogCapture& operator=(const DBLogCapture&) = delete;

    qsizetype count(const QString& text) const
    {
        QFile file(dir_.path() + QStringLiteral("/Logs.dat"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = file.readAll().mid(2); // after the byte-order mark
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2).count(text);
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<TLogs> logs_;
};

inline uint32_t thisThread()
{
    return uint32_t(platform::currentThreadId());
}

// Tables opened as the table's opening does it (file created and mapped,
// indexes built), with the test's thread registered; closed at the end.
class DBLiteRowFixture : public ::testing::Test {
protected:
    ~DBLiteRowFixture() override
    {
        for (auto& table : tables_)
            table->FileMap().CloseTableMap(-1);
    }

    DBLiteTable& open(const QString& shortName, const std::vector<DBLiteFieldDesc>& fields)
    {
        tables_.push_back(db_.table(shortName, fields));
        DBLiteTable& table = *tables_.back();
        createTableFile(table);
        table.FileMap().OpenTableMap(0);
        BuildIndexes(table);
        table.SetState(DBLiteTable::kOpen);
        RegisterThread(table);
        return table;
    }

    // Inserts in a section of its own; the new row's id, 0 when refused.
    static uint64_t insert(DBLiteTable& table, const std::vector<uint8_t>& data, int32_t size = 0,
                           bool lock = false)
    {
        const DBLiteWriteSection section(table);
        uint8_t* row = InsertRow(table, data.data(), size, lock);
        return row ? table.FileMap().RowId(row) : 0;
    }

    static uint8_t* row(DBLiteTable& table, uint64_t rowId) { return table.FileMap().RowAddress(rowId); }

    static uint64_t value(DBLiteTable& table, uint64_t rowId, uint32_t field)
    {
        return GetFieldValue(table, row(table, rowId), field);
    }

    static uint32_t lockWord(DBLiteTable& table, uint64_t rowId)
    {
        return dblite::RowHeader(row(table, rowId)).LockWord();
    }

    static std::vector<uint64_t> rowsOf(const DBLiteKeyFound& found)
    {
        return found.Rows ? std::vector<uint64_t>(found.Rows->begin(), found.Rows->end()) : std::vector<uint64_t>{};
    }

private:
    DBLiteFixture db_;
    std::vector<std::unique_ptr<DBLiteTable>> tables_;
};

// A table of file records: a 16-byte unique key, a content hash with a list
// of its rows, numbers drawn from both counters, a unique code in an ordered
// map.
struct FilesTable {
    enum Field : uint32_t { kPath, kSize, kHash, kState, kCount, kNumber, kSerial, kCode };
    static constexpr uint32_t kDataSize = 16 + 8 + 8 + 1 + 2 + 4 + 8 + 2;

    static std::vector<DBLiteFieldDesc> fields()
    {
        std::vector<DBLiteFieldDesc> fields = {
            dbField(kTypeKey128, 16, kIndexBTreeUnique), dbField(kTypeInteger64, 8),
            dbField(kTypeInteger64, 8, kIndexBTreeNonUnique), dbField(kTypeInteger8, 1),
            dbField(kTypeUnsigned16, 2), dbField(kTypeInteger32, 4),
            dbField(kTypeInteger64, 8), dbField(kTypeInteger16, 2, kIndexStdUnique),
        };
        fields[kNumber].AutoNumberWidth = 4;
        fields[kSerial].AutoNumberWidth = 8;
        return fields;
    }

    // The data of a row; the path key's first 8 bytes hold `path`.
    static std::vector<uint8_t> data(uint64_t path, uint64_t hash, uint16_t code, uint64_t size = 0)
    {
        std::vector<uint8_t> bytes(kDataSize, 0);
        std::memcpy(bytes.data() + 0, &path, 8);
        std::memcpy(bytes.data() + 16, &size, 8);
        std::memcpy(bytes.data() + 24, &hash, 8);
        std::memcpy(bytes.data() + 47, &code, 2);
        return bytes;
    }

    static std::array<uint8_t, 16> key(uint64_t path)
    {
        std::array<uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &path, 8);
        return bytes;
    }
};

// Runs of rows under a file's number, as the sub-hash tables keep them.
struct RunsTable {
    enum Field : uint32_t { kOwner, kValue };
    static std::vector<DBLiteFieldDesc> fields()
    {
        return {dbField(kTypeInteger32, 4, kIndexBTreeUniqueT2), dbField(kTypeInteger64, 8)};
    }
    static std::vector<uint8_t> data(uint32_t owner, uint64_t value)
    {
        std::vector<uint8_t> bytes(12, 0);
        std::memcpy(bytes.data(), &owner, 4);
        std::memcpy(bytes.data() + 4, &value, 8);
        return bytes;
    }
};

// Rows of variable length: a unique number, a float, then texts.
struct TextsTable {
    enum Field : uint32_t { kNumber, kFloat, kShort1, kShort2, kLong, kFixed };
    static std::vector<DBLiteFieldDesc> fields()
    {
        return {dbField(kTypeInteger32, 4, kIndexBTreeUnique), dbField(kTypeFloat32, 4),
                dbField(kTypeShortText, 100), dbField(kTypeShortText, 100),
                dbField(kTypeLongText, 600), dbField(kTypeText, 20)};
    }
    // Bytes of a row whose texts have these lengths.
    static int32_t size(int short1, int short2, int longText)
    {
        return 8 + (1 + 2 * short1 + 2) + (1 + 2 * short2 + 2) + (2 + 2 * longText + 2) + 20;
    }
};

} // namespace zt::test
