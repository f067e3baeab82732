#pragma once

#include "db/DBLiteFieldDesc.h"

#include <QString>

#include <array>
#include <cstdint>
#include <cstring>

// The five tables of the cache database: what the program has learnt about
// each file (TF), the image, video and audio sub-hashes under the file's
// number (TISH, TVSH, TASH) and its metadata (TM).

enum class CacheTable : int { TF = 0, TISH = 1, TVSH = 2, TASH = 3, TM = 4 };
constexpr int kCacheTableCount = 5;

struct CacheTableDefinition {
    const char* ShortName;
    const DBLiteFieldDesc* Descriptors;
    uint32_t FieldCount;
    uint16_t LayoutNumber;
    bool ReuseFreeSpace;
};

// The definition of a table; the tables in list order are TF, TISH, TVSH, TASH, TM.
const CacheTableDefinition& CacheTableDef(CacheTable table);

// Field numbers of TF.
enum TfField : uint32_t {
    kTfPathKey = 0,
    kTfFileSize = 1,
    kTfLastWriteTime = 2,
    kTfCrc1 = 3,
    kTfCrc2 = 4,
    kTfCrc3 = 5,
    kTfProcessState = 6,
    kTfBitsOrChannels = 7,
    kTfHasCrc1 = 8,
    kTfHasCrc2 = 9,
    kTfHasCrc3 = 10,
    kTfHasInfo = 11,
    kTfHasMetadata = 12,
    // The algorithm that made the content hashes (HashAlgo); 0 in records
    // written before it was kept, whose hashes then count as absent.
    kTfHashAlgo = 13,
    kTfSubHashCount = 14,
    kTfSpare15 = 15,
    kTfOrientation = 16,
    kTfWidth = 17,
    kTfHeight = 18,
    kTfRate = 19,
    kTfBitRate = 20,
    kTfDurationMs = 21,
    kTfDurationMsHigh = 22,
    kTfCodecId = 23,
    kTfFileNumber = 24, // uiFK
    // What else tells that the file is the one the row was made from: its
    // change time, which no program can set back, and its inode.
    kTfChangeTime = 25,
    kTfInode = 26,
    // A checksum over every byte before it, so that a damaged row is seen
    // (CheckFileRecord).
    kTfRowCheck = 27,
};

// Fields of the sub-hash tables and TM: field 0 is the file's number everywhere.
enum SubHashField : uint32_t {
    kSubHashFileNumber = 0,
    kTishHash = 2,
    kTvshWindow = 2,
    kTvshFrameFlags = 3,
    kTvshFrameTimestamp = 4,
    kTvshFrameHash = 5,
    kTashWord = 1,
};

enum TmField : uint32_t {
    kTmFileNumber = 0,
    kTmDateTaken = 1,
    kTmLatitude = 2,
    kTmLongitude = 3,
    kTmAltitude = 4,
    kTmSpare5 = 5,
    kTmYear = 6,
    kTmTrack = 7,
    kTmFirstText = 8, // DeviceModel, DeviceSerial, Title, Album, Artist, Genre, Comment
    kTmTextCount = 7,
};

constexpr uint32_t kTfDataSize = 116;
constexpr uint32_t kTmFixedSize = 24;
constexpr int kImageSubHashRows = 10;
constexpr int kAudioSubHashRows = 24;

// Byte offset of each TF field in the row data.
constexpr std::array<uint32_t, 28> kTfOffsets = {0,  16, 24, 32, 40, 48, 56, 57, 58, 59, 60, 61, 62, 63,
                                                 64, 66, 67, 68, 70, 72, 76, 80, 84, 88, 92, 96, 104, 112};
constexpr std::array<uint8_t, 28> kTfWidths = {16, 8, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1,
                                               2,  1, 1, 2, 2, 4, 4, 4, 4, 4, 4, 8, 8, 4};

// The in-memory copy of a TF row's 116 bytes of data, field for field at the
// offsets of the table, integers little-endian as stored.
struct DBLiteFileRecord {
    std::array<uint8_t, kTfDataSize> Bytes{};

    // An integer field, widened with zeros (fields 1 to 24).
    uint64_t Get(TfField field) const;
    void Set(TfField field, uint64_t value);
    const uint8_t* PathKey() const { return Bytes.data(); }
    void SetPathKey(const uint8_t* key) { std::memcpy(Bytes.data(), key, 16); }
    uint32_t FileNumber() const { return uint32_t(Get(kTfFileNumber)); }
    // Fields 3 to 23 back to 0: what a renewed record forgets.
    void ClearResults();
    // The checksum the row's bytes before kTfRowCheck call for.
    uint32_t RowCheck() const;
    // Stores that checksum.
    void Seal() { Set(kTfRowCheck, RowCheck()); }
};

// What tells a file's present content from the one a record was made from:
// size, last-write time, change time (which no program can set back: a
// content rewritten with its size and date restored still changes it) and
// inode (another file put in its place). Those of a link's target for a link.
struct CacheFileStamp {
    int64_t Size = 0;
    int64_t LastWriteTime = 0;
    int64_t ChangeTime = 0;
    uint64_t Inode = 0;
};

class DBLiteTable;

// The five open tables of the set, in list order. The calling thread of every
// operation on them is registered with all five.
struct CacheTables {
    std::array<DBLiteTable*, kCacheTableCount> Table{};
    DBLiteTable& operator[](CacheTable table) const { return *Table[size_t(table)]; }
};

// The log's long names of TF and TM ("TFILES", "TMETA"); the short name for the others.
QString CacheTableLongName(CacheTable table);
