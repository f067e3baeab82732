#pragma once

#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The bytes of a table file. Every number is little-endian and read or
// written with memcpy, whatever the alignment: the layout is the file's, not
// the compiler's. A row id is the file offset of a row's header; 0 is no row.
//
// The file header (kFileHeaderSize, 544 bytes):
//
//   OFFSET | SIZE | DESCRIPTION
//   -------+------+----------------------------------------------------------
//        0 |    4 | magic "DBLT"
//        4 |    1 | format version (kFormatVersion)
//        5 |    1 | file kind: 'T', a table
//        6 |   18 | filler, 'X' in every byte
//       24 |  520 | the table's short name (kNameOffset): kNameChars UTF-16
//          |      | units, padded with 0; a name of 260 units has no 0
//
// The table header record (kTableHeaderSize, 64 bytes) follows it; see
// TableHeader for its fields:
//
//   OFFSET | SIZE | DESCRIPTION
//   -------+------+----------------------------------------------------------
//      544 |    8 | row count
//      552 |    1 | 'R' or 'W', the table open for reading or writing
//      553 |    3 | reserved, 0
//      556 |    2 | layout number
//      558 |    2 | field count
//      560 |    2 | smallest row size
//      562 |    2 | largest row size
//      564 |    4 | 32-bit auto number
//      568 |    8 | 64-bit auto number
//      576 |    8 | first row id
//      584 |    8 | last row id
//      592 |    8 | row id where the search for room starts
//      600 |    8 | "<=DATA=>"
//      608 |      | the first row (kHeaderAreaSize), each behind its 16-byte
//          |      | RowHeader

namespace dblite {

inline constexpr uint32_t kFileHeaderSize = 544;
inline constexpr uint32_t kTableHeaderSize = 64;
inline constexpr uint32_t kHeaderAreaSize = kFileHeaderSize + kTableHeaderSize; // 608, the first row's offset
inline constexpr uint32_t kRowHeaderSize = 16;
// Rows never straddle views, so the layout of a file depends on this size:
// ten times the 64 KiB allocation granularity the format was made with.
inline constexpr uint32_t kViewSize = 655360;
// The 16-bit row offsets hold distances below this.
inline constexpr uint32_t kMaxRowDistance = 65536;

inline constexpr uint8_t kFormatVersion = 3;
inline constexpr uint32_t kNameOffset = 24;
inline constexpr uint32_t kNameChars = 260;

inline constexpr char kRowInUse = 'C';
inline constexpr char kRowFree = 'L';
inline constexpr char kRowReleased = 'D';
inline constexpr char kTableReading = 'R';
inline constexpr char kTableWriting = 'W';

// The program runs on little-endian machines only; the stores below would
// need a swap anywhere else.
static_assert(std::endian::native == std::endian::little, "table files are little-endian");

template <typename T>
T loadLE(const uint8_t* at)
{
    static_assert(std::is_integral_v<T>);
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void storeLE(uint8_t* at, T value)
{
    static_assert(std::is_integral_v<T>);
    std::memcpy(at, &value, sizeof value);
}

// An unsigned field of `width` bytes (1, 2, 4 or 8); any other width reads 0
// and writes nothing.
inline uint64_t loadUnsignedLE(const uint8_t* at, uint32_t width)
{
    switch (width) {
    case 1:
        return at[0];
    case 2:
        return loadLE<uint16_t>(at);
    case 4:
        return loadLE<uint32_t>(at);
    case 8:
        return loadLE<uint64_t>(at);
    default:
        return 0;
    }
}

inline void storeUnsignedLE(uint8_t* at, uint32_t width, uint64_t value)
{
    switch (width) {
    case 1:
        at[0] = uint8_t(value);
        break;
    case 2:
        storeLE(at, uint16_t(value));
        break;
    case 4:
        storeLE(at, uint32_t(value));
        break;
    case 8:
        storeLE(at, value);
        break;
    default:
        break;
    }
}

// The 64-byte table header record at file offset 544.
class TableHeader {
public:
    explicit TableHeader(uint8_t* record) : p_(record) {}
    uint8_t* data() const { return p_; }

    uint64_t RowCount() const { return loadLE<uint64_t>(p_ + 0); }
    void SetRowCount(uint64_t v) const { storeLE(p_ + 0, v); }
    char ReadWrite() const { return char(p_[8]); }
    void SetReadWrite(char v) const { p_[8] = uint8_t(v); }
    uint16_t LayoutNumber() const { return loadLE<uint16_t>(p_ + 12); }
    uint16_t FieldCount() const { return loadLE<uint16_t>(p_ + 14); }
    uint16_t MinRowSize() const { return loadLE<uint16_t>(p_ + 16); }
    uint16_t MaxRowSize() const { return loadLE<uint16_t>(p_ + 18); }
    uint32_t AutoNumber32() const { return loadLE<uint32_t>(p_ + 20); }
    void SetAutoNumber32(uint32_t v) const { storeLE(p_ + 20, v); }
    uint64_t AutoNumber64() const { return loadLE<uint64_t>(p_ + 24); }
    void SetAutoNumber64(uint64_t v) const { storeLE(p_ + 24, v); }
    uint64_t FirstRowId() const { return loadLE<uint64_t>(p_ + 32); }
    void SetFirstRowId(uint64_t v) const { storeLE(p_ + 32, v); }
    uint64_t LastRowId() const { return loadLE<uint64_t>(p_ + 40); }
    void SetLastRowId(uint64_t v) const { storeLE(p_ + 40, v); }
    uint64_t SearchRowId() const { return loadLE<uint64_t>(p_ + 48); }
    void SetSearchRowId(uint64_t v) const { storeLE(p_ + 48, v); }

private:
    uint8_t* p_;
};

// The 16-byte header in front of every row's data. Bytes 0, 14 and 15 are
// reserved: never written, never read.
class RowHeader {
public:
    explicit RowHeader(uint8_t* row) : p_(row) {}
    uint8_t* data() const { return p_; }

    char State() const { return char(p_[1]); }
    void SetState(char v) const { p_[1] = uint8_t(v); }
    uint16_t DayNumber() const { return loadLE<uint16_t>(p_ + 2); }
    void SetDayNumber(uint16_t v) const { storeLE(p_ + 2, v); }
    uint32_t LockWord() const { return loadLE<uint32_t>(p_ + 4); }
    void SetLockWord(uint32_t v) const { storeLE(p_ + 4, v); }
    uint16_t PrevRowOff() const { return loadLE<uint16_t>(p_ + 8); }
    void SetPrevRowOff(uint16_t v) const { storeLE(p_ + 8, v); }
    uint16_t NextRowOff() const { return loadLE<uint16_t>(p_ + 10); }
    void SetNextRowOff(uint16_t v) const { storeLE(p_ + 10, v); }
    uint16_t DataSize() const { return loadLE<uint16_t>(p_ + 12); }
    void SetDataSize(uint16_t v) const { storeLE(p_ + 12, v); }
    // Header plus data: where the row's gap begins.
    uint32_t Extent() const { return kRowHeaderSize + DataSize(); }

    // The header of a free row with nothing in it and no neighbours, which
    // marks the first row position of a view past the table's rows.
    void MakeEmptyFree() const
    {
        SetState(kRowFree);
        SetPrevRowOff(0);
        SetNextRowOff(0);
        SetDataSize(0);
    }

private:
    uint8_t* p_;
};

// Fills the 608-byte header area of a new or emptied table: magic, version,
// filler, the short name, and a table header record for no rows.
void WriteInitialHeader(uint8_t* headerArea, const QString& shortName, uint16_t layoutNumber, uint16_t fieldCount,
                        uint16_t minRowSize, uint16_t maxRowSize);

} // namespace dblite
