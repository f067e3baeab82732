#pragma once

#include "DBLiteRowTestSupport.h"

#include "db/DBLiteLifecycle.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zt::test {

// Where the numbers of a table file sit.
namespace at {
inline constexpr int64_t kTableHeader = 544;
inline constexpr int64_t kRowCount = kTableHeader + 0;
inline constexpr int64_t kReadWrite = kTableHeader + 8;
inline constexpr int64_t kLayout = kTableHeader + 12;
inline constexpr int64_t kFieldCount = kTableHeader + 14;
inline constexpr int64_t kMaxRow = kTableHeader + 18;
inline constexpr int64_t kAutoNumber32 = kTableHeader + 20;
inline constexpr int64_t kFirstRow = kTableHeader + 32;
inline constexpr int64_t kLastRow = kTableHeader + 40;
inline constexpr int64_t kSearchRow = kTableHeader + 48;
// From a row's id.
inline constexpr int64_t kState = 1;
inline constexpr int64_t kLock = 4;
inline constexpr int64_t kPrev = 8;
inline constexpr int64_t kNext = 10;
inline constexpr int64_t kDataSize = 12;
} // namespace at

template <typename T>
void patchFile(const QString& path, int64_t offset, T value)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(reinterpret_cast<const char*>(&value), sizeof value), qint64(sizeof value));
}

template <typename T>
T readFileAt(const QString& path, int64_t offset)
{
    T value{};
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.seek(offset))
        file.read(reinterpret_cast<char*>(&value), sizeof value);
    return value;
}

inline void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A fixed table: a unique 4-byte key and an 8-byte value with a list of its
// rows; rows of 28 bytes.
inline std::vector<DBLiteFieldDesc> fixedFields()
{
    return {dbField(kTypeUnsigned32, 4, kIndexBTreeUnique), dbField(kTypeInteger64, 8, kIndexBTreeNonUnique)};
}

inline std::vector<uint8_t> fixedRow(uint32_t key, uint64_t value)
{
    std::vector<uint8_t> bytes(12, 0);
    std::memcpy(bytes.data(), &key, 4);
    std::memcpy(bytes.data() + 4, &value, 8);
    return bytes;
}

// A table of length-prefixed fields, as the metadata table keeps them: an
// owner number, a short text of up to 40 bytes and up to 300 bytes.
inline std::vector<DBLiteFieldDesc> prefixedFields()
{
    return {dbField(kTypeUnsigned32, 4, kIndexBTreeNonUnique), dbField(kTypeShortText, 40),
            dbField(kTypeLongBytes, 300)};
}

inline std::vector<uint8_t> prefixedRow(uint32_t owner, uint8_t textBytes, uint16_t byteCount)
{
    std::vector<uint8_t> bytes;
    bytes.resize(4);
    std::memcpy(bytes.data(), &owner, 4);
    bytes.push_back(textBytes);
    for (uint8_t i = 0; i < textBytes; ++i)
        bytes.push_back(i % 2 == 0 ? uint8_t('a' + i / 2 % 26) : 0);
    bytes.push_back(uint8_t(byteCount));
    bytes.push_back(uint8_t(byteCount >> 8));
    for (uint16_t i = 0; i < byteCount; ++i)
        bytes.push_back(uint8_t(i * 7));
    return bytes;
}

// Inserts in a section of its own; the row's id.
inline uint64_t insertData(DBLiteTable& table, const std::vector<uint8_t>& data, int32_t size = 0, bool lock = false)
{
    const DBLiteWriteSection section(table);
    uint8_t* row = InsertRow(table, data.data(), size, lock);
    return row ? table.FileMap().RowId(row) : 0;
}

inline void deleteByKey(DBLiteTable& table, uint32_t field, uint64_t key)
{
    const DBLiteWriteSection section(table);
    DeleteRows(table, field, key);
}

} // namespace zt::test
