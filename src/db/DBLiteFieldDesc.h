#pragma once

#include <QString>

#include <cstdint>

// The description of one field of a table. Each table has a static array of
// them; a field is named by its position in that array, from 0.
struct DBLiteFieldDesc {
    char Name[256];           // kept in the program's scrambled form; only the statistics print it
    uint32_t FieldClass;      // 1 or 2; the engine never reads it
    uint16_t TypeCode;        // one of DBLiteTypeCode
    uint32_t StoredSize;      // bytes of a fixed field, or the most bytes after a length prefix
    uint32_t IndexKind;       // one of DBLiteIndexKind
    uint32_t AutoNumberWidth; // 0 none, 4 (0x1204 only) or 8 (0x1208 only)
};

// High byte: the class byte, whose high 4 bits are the storage class (1 a
// value whose size is the low byte, 2 a field of the stored size, 4 a
// length-prefixed field whose prefix width is the low byte).
enum DBLiteTypeCode : uint16_t {
    kTypeUnsigned8 = 0x1101,
    kTypeUnsigned16 = 0x1102,
    kTypeUnsigned32 = 0x1104,
    kTypeUnsigned64 = 0x1108,
    kTypeInteger8 = 0x1201,
    kTypeInteger16 = 0x1202,
    kTypeInteger32 = 0x1204,
    kTypeInteger64 = 0x1208,
    kTypeFloat32 = 0x1304,
    kTypeKey128 = 0x1410,
    kTypeKey256 = 0x1420,
    kTypeText = 0x2200,        // UTF-16 ended by a 0 inside a buffer of the stored size
    kTypeShortText = 0x4201,   // UTF-16 with a 1-byte byte count
    kTypeLongText = 0x4502,    // UTF-16 with a 2-byte byte count
    kTypeShortBytes = 0x4101,
    kTypeShortBytesB = 0x4301,
    kTypeLongBytes = 0x4402,
    kTypeLongBytesB = 0x4602,
};

enum DBLiteStorageClass : uint32_t {
    kStorageFixedValue = 1,
    kStorageFixedField = 2,
    kStoragePrefixed = 4,
};

inline uint32_t DBLiteStorageClassOf(uint16_t typeCode)
{
    return uint32_t(typeCode >> 12);
}

inline uint32_t DBLiteSizeByteOf(uint16_t typeCode)
{
    return uint32_t(typeCode & 0xFF);
}

// The ten codes an index may be built on.
bool DBLiteIsIndexable(uint16_t typeCode);

enum DBLiteIndexKind : uint32_t {
    kIndexNone = 0,
    kIndexBTreeUnique = 1,
    kIndexBTreeUniqueT2 = 2,
    kIndexBTreeNonUnique = 3,
    kIndexStdUnique = 4,
    kIndexStdNonUnique = 5,
};

// "Index none", "Index BTree unique", ...; empty for an unknown kind.
QString DBLiteIndexKindName(uint32_t kind);
