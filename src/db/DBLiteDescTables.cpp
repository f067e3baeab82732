/*
 * Describes the five cache tables' fields and gives byte-level access to a file record. Each
 * table's field list is built once into static arrays, with every name stored in the scrambled
 * form that Descramble reads. CacheTableDef hands out these definitions by CacheTable value, and
 * the tables keep pointers into them. DBLiteFileRecord reads and writes TF fields by offset and
 * width, empties its result bytes, and computes the check word over every byte before RowCheck.
 */
#include "db/DBLiteDescTables.h"

#include "db/DBLiteFormat.h"
#include "foundation/CharCrypt.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace {

// A field name in the stored form that Descramble reads back: a header word
// (high byte the key ^ kKeyMask8, low byte the high byte ^ the length), then
// the name's bytes, swapped pair by pair and combined with the scramble
// table from (key + length) on. One key serves every name.
constexpr uint8_t kNameKey = 0x5A;

// Writes the header word, then count scrambled name bytes from out[2] on. Take "CRC1": count is 4,
// so the swap loop runs once (j 0) and exchanges bytes 0 and 3, and the table is read from (90 +
// 4) % 255 = 94 on. A name must fit the 253-byte buffer.
void storeName(std::string_view name, char (&out)[256])
{
    using CharCrypt::kScrambleTable;
    const auto count = uint8_t(name.size());
    const auto high = uint8_t(kNameKey ^ CharCrypt::kKeyMask8);
    out[0] = char(uint8_t(high ^ count));
    out[1] = char(high);
    uint8_t bytes[253] = {};
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(name[i]);
    // The same exchange of every other pair that Descramble applies last.
    for (size_t j = 0; j < count / 2u; j += 2)
        std::swap(bytes[j], bytes[count - 1 - j]);
    // For "PathKey" (7 bytes) the first table index is (90 + 7) % 255 = 97.
    size_t index = (kNameKey + count) % 255;
    for (size_t i = 0; i < count; ++i) {
        // The index wraps after 254, so only table entries 0 to 254 are ever used.
        if (index > 254)
            index = 0;
        // The length is added to the table entry modulo 256 before the XOR, so the same name bytes
        // scramble differently at other lengths.
        out[2 + i] = char(bytes[i] ^ uint8_t((kScrambleTable[index] + count) & 0xFF));
        ++index;
    }
}

// The descriptor starts zeroed, so name bytes past the stored ones and any field not set here stay
// 0.
DBLiteFieldDesc field(std::string_view name, uint16_t type, uint32_t size, uint32_t index, uint32_t autoWidth,
                      uint32_t fieldClass)
{
    DBLiteFieldDesc desc{};
    storeName(name, desc.Name);
    desc.FieldClass = fieldClass;
    desc.TypeCode = type;
    desc.StoredSize = size;
    desc.IndexKind = index;
    desc.AutoNumberWidth = autoWidth;
    return desc;
}

// Type codes as the tables list them.
constexpr uint16_t U16 = kTypeUnsigned16;
constexpr uint16_t U32 = kTypeUnsigned32;
constexpr uint16_t I8 = kTypeInteger8;
constexpr uint16_t I16 = kTypeInteger16;
constexpr uint16_t I32 = kTypeInteger32;
constexpr uint16_t I64 = kTypeInteger64;
constexpr uint16_t F32 = kTypeFloat32;
constexpr uint16_t K128 = kTypeKey128;
constexpr uint16_t TXT = kTypeShortText;

// The entries follow the order of the stored fields. PathKey carries the only unique index in TF
// and CRC2 the only non-unique one. uiFK is the only field with an auto-number width (4 bytes).
std::array<DBLiteFieldDesc, 28> tfFields()
{
    return {{
        field("PathKey", K128, 16, kIndexBTreeUnique, 0, 2),
        field("FileSize", I64, 8, kIndexNone, 0, 1),
        field("LastWriteTime", I64, 8, kIndexNone, 0, 2),
        field("CRC1", I64, 8, kIndexNone, 0, 2),
        field("CRC2", I64, 8, kIndexBTreeNonUnique, 0, 2),
        field("CRC3", I64, 8, kIndexNone, 0, 2),
        field("ProcessState", I8, 1, kIndexNone, 0, 1),
        field("BitsOrChannels", I8, 1, kIndexNone, 0, 1),
        field("bCRC1", I8, 1, kIndexNone, 0, 2),
        field("bCRC2", I8, 1, kIndexNone, 0, 2),
        field("bCRC3", I8, 1, kIndexNone, 0, 2),
        field("bInfo", I8, 1, kIndexNone, 0, 2),
        field("bMetadata", I8, 1, kIndexNone, 0, 2),
        field("HashAlgo", I8, 1, kIndexNone, 0, 1),
        field("SubHashCount", U16, 2, kIndexNone, 0, 1),
        field("Spare15", I8, 1, kIndexNone, 0, 1),
        field("Orientation", I8, 1, kIndexNone, 0, 1),
        field("Width", U16, 2, kIndexNone, 0, 1),
        field("Height", U16, 2, kIndexNone, 0, 1),
        field("Rate", U32, 4, kIndexNone, 0, 1),
        field("BitRate", U32, 4, kIndexNone, 0, 1),
        field("DurationMs", I32, 4, kIndexNone, 0, 1),
        field("DurationMsHigh", I32, 4, kIndexNone, 0, 1),
        field("CodecId", I32, 4, kIndexNone, 0, 1),
        field("uiFK", I32, 4, kIndexNone, 4, 1),
        field("ChangeTime", I64, 8, kIndexNone, 0, 1),
        field("Inode", I64, 8, kIndexNone, 0, 1),
        field("RowCheck", U32, 4, kIndexNone, 0, 1),
    }};
}

// Each sub-hash table starts with uiFK, the file number its rows hang on.
std::array<DBLiteFieldDesc, 3> tishFields()
{
    return {{
        field("uiFK", I32, 4, kIndexBTreeUniqueT2, 0, 1),
        field("Spare1", I32, 4, kIndexNone, 0, 1),
        field("ImageSubHash", I64, 8, kIndexNone, 0, 2),
    }};
}

std::array<DBLiteFieldDesc, 6> tvshFields()
{
    return {{
        field("uiFK", I32, 4, kIndexBTreeUniqueT2, 0, 1),
        field("Spare1", I16, 2, kIndexNone, 0, 1),
        field("Window", I8, 1, kIndexNone, 0, 1),
        field("FrameFlags", I8, 1, kIndexNone, 0, 1),
        field("FrameTimestamp", I32, 4, kIndexNone, 0, 1),
        field("FrameHash", I32, 4, kIndexNone, 0, 2),
    }};
}

std::array<DBLiteFieldDesc, 2> tashFields()
{
    return {{
        field("uiFK", I32, 4, kIndexBTreeUniqueT2, 0, 1),
        field("AudioHashWord", I32, 4, kIndexNone, 0, 2),
    }};
}

// TM has one row per file number, since uiFK carries a unique index. Each text field has 100
// stored bytes.
std::array<DBLiteFieldDesc, 15> tmFields()
{
    return {{
        field("uiFK", I32, 4, kIndexBTreeUnique, 0, 1),
        field("DateTaken", I32, 4, kIndexNone, 0, 1),
        field("Latitude", F32, 4, kIndexNone, 0, 1),
        field("Longitude", F32, 4, kIndexNone, 0, 1),
        field("Altitude", U16, 2, kIndexNone, 0, 1),
        field("Spare5", I16, 2, kIndexNone, 0, 1),
        field("Year", I16, 2, kIndexNone, 0, 1),
        field("Track", I16, 2, kIndexNone, 0, 1),
        field("DeviceModel", TXT, 100, kIndexNone, 0, 1),
        field("DeviceSerial", TXT, 100, kIndexNone, 0, 1),
        field("Title", TXT, 100, kIndexNone, 0, 1),
        field("Album", TXT, 100, kIndexNone, 0, 1),
        field("Artist", TXT, 100, kIndexNone, 0, 1),
        field("Genre", TXT, 100, kIndexNone, 0, 1),
        field("Comment", TXT, 100, kIndexNone, 0, 1),
    }};
}

// The definition keeps fields.data() and does not copy the fields, so the array must outlive it;
// CacheTableDef's statics ensure this.
template <size_t N>
CacheTableDefinition definition(const char* shortName, const std::array<DBLiteFieldDesc, N>& fields,
                                uint16_t layoutNumber)
{
    // New rows always go after the last row: no table reuses freed space.
    return {shortName, fields.data(), uint32_t(N), layoutNumber, false};
}

} // namespace

const CacheTableDefinition& CacheTableDef(CacheTable table)
{
    // Built once, on first use, and kept for the life of the process: the
    // tables point at these descriptors.
    static const std::array<DBLiteFieldDesc, 28> tf = tfFields();
    static const std::array<DBLiteFieldDesc, 3> tish = tishFields();
    static const std::array<DBLiteFieldDesc, 6> tvsh = tvshFields();
    static const std::array<DBLiteFieldDesc, 2> tash = tashFields();
    static const std::array<DBLiteFieldDesc, 15> tm = tmFields();
    // Indexed by size_t(table), so the order here must match the CacheTable values.
    static const std::array<CacheTableDefinition, kCacheTableCount> definitions = {
        definition("TF", tf, 10),   definition("TISH", tish, 2), definition("TVSH", tvsh, 4),
        definition("TASH", tash, 2), definition("TM", tm, 4),
    };
    // `table` must be below kCacheTableCount.
    return definitions[size_t(table)];
}

// PathKey is 128 bits and does not fit the answer, so it reads 0, as does any field past the
// offset table. Other fields are read little-endian at their own width, for example 1 byte for
// ProcessState and 8 for FileSize.
uint64_t DBLiteFileRecord::Get(TfField field) const
{
    if (field == kTfPathKey || field >= kTfOffsets.size())
        return 0;
    return dblite::loadUnsignedLE(Bytes.data() + kTfOffsets[field], kTfWidths[field]);
}

// Under the same rules as Get, PathKey and out-of-range fields are ignored, so the key can only be
// changed through Bytes.
void DBLiteFileRecord::Set(TfField field, uint64_t value)
{
    if (field == kTfPathKey || field >= kTfOffsets.size())
        return;
    dblite::storeUnsignedLE(Bytes.data() + kTfOffsets[field], kTfWidths[field], value);
}

// Bytes before CRC1's offset and from uiFK's offset on keep their values, and RowCheck is not
// recomputed here.
void DBLiteFileRecord::ClearResults()
{
    // The 60 bytes between LastWriteTime and uiFK.
    std::memset(Bytes.data() + kTfOffsets[kTfCrc1], 0, kTfOffsets[kTfFileNumber] - kTfOffsets[kTfCrc1]);
}

// Only the bytes before RowCheck's own offset are covered, so the check never depends on itself. A
// last word shorter than 8 bytes is read into a zeroed word.
uint32_t DBLiteFileRecord::RowCheck() const
{
    // Each 8-byte word goes through a bijective step, so that a change of
    // any one word always changes the 64-bit state; the final mix spreads
    // it over the 32 bits kept.
    constexpr uint64_t kMul1 = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t kMul2 = 0xC2B2AE3D27D4EB4Full;
    const uint32_t covered = kTfOffsets[kTfRowCheck];
    // The seed is combined with the covered length, so a layout of another length gives another
    // check for the same bytes.
    uint64_t state = 0x5A454E54524F564Full ^ covered;
    for (uint32_t at = 0; at < covered; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, Bytes.data() + at, std::min<uint32_t>(8, covered - at));
        state = std::rotl(state ^ (word * kMul1), 31) * kMul2;
    }
    // Three shift-multiply rounds make every bit of the state affect the low 32 bits that are
    // kept.
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCDull;
    state ^= state >> 33;
    state *= 0xC4CEB9FE1A85EC53ull;
    state ^= state >> 33;
    return uint32_t(state);
}

// Only TF and TM have long names; every other table answers its short name.
QString CacheTableLongName(CacheTable table)
{
    switch (table) {
    case CacheTable::TF:
        return QStringLiteral("TFILES");
    case CacheTable::TM:
        return QStringLiteral("TMETA");
    default:
        return QString::fromLatin1(CacheTableDef(table).ShortName);
    }
}
