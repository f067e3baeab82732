#pragma once

#include "db/DBLiteDescTables.h"
#include "db/DBLiteWriteQueue.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The row conventions of the five cache tables: a file's TF record and the
// rows that hang on its number (uiFK) in TISH, TVSH, TASH and TM.
//
// The calling thread is registered with all five tables (RegisterThread, or
// the table set's RegisterThreadOnTables) and holds no section of their locks:
// every function takes the sections it needs, shared to read and exclusive to
// write, and nests them only in the order TF, then a sub-hash table, then TM,
// each inner one released before the next. Records cross calls as row ids
// plus the caller's in-memory copy (DBLiteFileRecord). A caller that holds a
// record's row lock (LockRow) keeps it across these calls; none of them takes
// or gives back a row lock, and field writes do not test it.
//
// The results say what happened, for the caller to log as its own events (an
// obsolete record renewed, a short sub-hash read); only failures of the engine
// are logged here. Failures of the file layer (ExceptionEx, the size ceiling
// among them) reach the caller.

// ---- the content hashes' algorithm --------------------------------------

// The byte that TF field 13 keeps for a HashAlgo setting: 1 CRC-32, 2 CRC-64,
// 3 MurmurHash3, 4 xxHash (any other setting). 0 in a record is unknown.
uint8_t CacheHashAlgorithm(int32_t hashAlgo);

enum class CacheHash : uint32_t { Crc1 = 1, Crc2 = 2, Crc3 = 3 };

// The content hashes of a record as a scan hashing with `hashAlgo` may use
// them: a hash counts only when its flag is set and the record's algorithm
// byte is that of `hashAlgo`; the others read absent (false, 0).
struct CacheContentHashes {
    bool HasCrc1 = false;
    bool HasCrc2 = false;
    bool HasCrc3 = false;
    uint64_t Crc1 = 0;
    uint64_t Crc2 = 0;
    uint64_t Crc3 = 0;
};
CacheContentHashes CachedContentHashes(const DBLiteFileRecord& record, int32_t hashAlgo);

// ---- the file's record ----------------------------------------------------

// What a look-up of a record found. A row held by another thread that still
// runs is not read: the copy keeps what it held, and the caller may wait and
// look again. A row held by an ended thread reads as free.
struct CacheRecordRead {
    uint64_t RowId = 0; // 0: no record
    bool HeldByOther = false;
};

// Inserts the record of a new file: the copy's PathKey and stamp (FileSize,
// LastWriteTime, ChangeTime, Inode), every other field 0 (the copy's other fields are cleared)
// and uiFK the table's next number, read back into the copy. With `lock` the
// calling thread holds the new row. Answers the row id; 0 when a record with
// that path key exists (the copy then keeps the key, size and time only) or
// the row could not be indexed.
uint64_t CreateFileRecord(const CacheTables& tables, DBLiteFileRecord& record, bool lock);

// The fields a content hash is kept in: HashAlgo, CRC1 to CRC3 and their flags.
extern const std::array<TfField, 7> kContentHashFields;

// The same with the copy's content hashes kept as well, the row not held: a file hashed before it had a row
// gets it, hashes and index entries included, in one exclusive section.
uint64_t CreateFileRecordWithHashes(const CacheTables& tables, DBLiteFileRecord& record);

// CreateFileRecordWithHashes for a thread that hashes other files while the
// row is made: the construction queues the insertion on the files table's
// write queue and returns; `Wait` answers what CreateFileRecordWithHashes
// would, `Record` then holds the copy as it would leave it. The insertion
// works on a copy of the record taken at the construction. The object stays
// in place until waited for (its destructor waits, should no one have).
class CacheRecordCreation final : public DBLiteQueuedWrite {
public:
    CacheRecordCreation(const CacheTables& tables, const DBLiteFileRecord& record);
    ~CacheRecordCreation();
    uint64_t Wait();
    const DBLiteFileRecord& Record() const { return record_; }

private:
    void Apply(DBLiteTable& table) override;

    DBLiteTable& files_;
    DBLiteFileRecord record_;
    uint64_t rowId_ = 0;
    bool waited_ = false;
};

// The record of a path key, read into `copy` (none: the row id only).
CacheRecordRead FindFileRecord(const CacheTables& tables, const uint8_t* pathKey, DBLiteFileRecord* copy);
// The record at a known row id, read into the copy; RowId 0 when the id is
// no longer a record's.
CacheRecordRead ReadFileRecord(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& copy);

// Whether a stored record may stand for the file: its checksum holds and its
// stamp is the file's (Current); it was made from other content (Obsolete);
// its bytes were damaged since it was written (Damaged). The one test of a
// record's validity: everything that trusts a stored record asks it.
enum class CacheRecordState { Current, Obsolete, Damaged };
CacheRecordState CheckFileRecord(const DBLiteFileRecord& stored, const CacheFileStamp& file);

// The stamp into the copy's fields.
void SetFileStamp(DBLiteFileRecord& record, const CacheFileStamp& file);

// What RenewFileRecord did.
struct CacheRenewal {
    uint64_t RowId = 0;   // 0: no record for the key
    bool Renewed = false; // the record was obsolete or damaged and is now emptied
    bool Damaged = false; // it failed its checksum
};

// Looks the record of `pathKey` up under TF's exclusive lock and reads it into
// the copy whatever its row lock. A record that CheckFileRecord does not find
// Current is renewed: the rows under its uiFK go from all three sub-hash
// tables and from TM, fields 3 to 23 (the hashes, their flags and algorithm,
// the process state, the media information, the sub-hash count) become 0,
// the stamp takes the file's values and the row is rewritten. PathKey stays;
// so does uiFK, except in a damaged record: its number may be another file's,
// so it draws a new one and its old number's rows stay untouched.
CacheRenewal RenewFileRecord(const CacheTables& tables, const uint8_t* pathKey, const CacheFileStamp& file,
                             DBLiteFileRecord& copy);

// Writes the whole copy over the record's row. False for a row id that is no
// longer a record's.
bool WriteFileRecord(const CacheTables& tables, uint64_t rowId, const DBLiteFileRecord& record);

// Writes one content hash with its flag into the record and the copy, made
// with `hashAlgo`. When the record's algorithm byte is another one, its other
// hashes are dropped first (values and flags 0) and the byte takes the new
// algorithm. For a file of at most 4096 bytes (the record's FileSize), CRC1 is
// also written as CRC2. False, with nothing written, for a row id that is no
// longer a record's.
bool WriteContentHash(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record, CacheHash hash,
                      uint64_t value, int32_t hashAlgo);

// Writes the copy's content hashes (CRC1 to CRC3, their flags and the
// algorithm byte) into the record and gives back the row, which the calling
// thread holds, in one exclusive section: a worker that held the row while it
// hashed the file ends with one take of TF's lock instead of one per hash and
// one for the give-back. Fields that hold the value already stay as they are.
// The row is given back even when its id no longer names a record (false,
// nothing written).
bool WriteContentHashesAndUnlock(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record);

// The fields that each step writes as a file's media information, by kind:
// reading the information, and computing the fingerprint.
extern const std::array<TfField, 4> kImageInfoFields;
extern const std::array<TfField, 6> kImageFingerprintFields;
extern const std::array<TfField, 6> kVideoInfoFields;
extern const std::array<TfField, 9> kVideoFingerprintFields;
extern const std::array<TfField, 6> kAudioInfoFields;
extern const std::array<TfField, 7> kAudioFingerprintFields;

// Writes the copy's values of `fields` into the record and sets bInfo to 1 in
// both. Only media fields are taken (BitsOrChannels, SubHashCount,
// Orientation to CodecId); false, with nothing written, for any other field
// and for a row id that is no longer a record's.
bool WriteMediaInfo(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record,
                    std::span<const TfField> fields);

// The Orientation of a video from its display rotation in degrees: 90 gives
// 8, 180 gives 3, 270 and -90 give 6, anything else 1.
uint8_t CacheOrientationOfRotation(int32_t degrees);

// The scan item's state "cannot be processed", which a record never holds.
constexpr uint8_t kCacheStateNotProcessable = 3;

// Writes ProcessState (0 analysed, 1 no fingerprint, 2 no media information)
// into the record and the copy when it differs from the copy's. True when it
// was written; state 3 never is.
bool WriteProcessState(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record, uint8_t state);

// ---- sub-hash rows ----------------------------------------------------------

// One frame entry of a video's fingerprint.
struct CacheVideoFrame {
    uint8_t Window = 0; // which timestamp tree: 0 the first, 1 the second
    bool FirstFlag = false;
    bool SecondFlag = false;
    uint32_t Timestamp = 0; // the entry's key in its tree
    uint32_t Hash = 0;

    bool operator==(const CacheVideoFrame&) const = default;
};

// Each insertion stores the file's rows as one run in one exclusive section,
// in the order given, in place of any run the file's number had in that
// table, so that a record's SubHashCount always counts its run. A run is
// stored whole or not at all: when a row cannot be indexed (false) or the
// file layer fails (its size ceiling: ExceptionEx, which reaches the caller),
// the file is left without rows in that table.
bool InsertImageSubHashes(const CacheTables& tables, uint32_t fileNumber,
                          const std::array<uint64_t, kImageSubHashRows>& hashes);
bool InsertAudioSubHash(const CacheTables& tables, uint32_t fileNumber,
                        const std::array<uint32_t, kAudioSubHashRows>& words);
// The first tree's entries in ascending key order, then the second's.
bool InsertVideoFrames(const CacheTables& tables, uint32_t fileNumber, std::span<const CacheVideoFrame> frames);

// Each read walks the file's run in stored order under the table's shared
// lock and answers the rows read. Fewer than asked is a short read, a failure:
// the caller drops what was filled.
// The first hashes.size() image sub-hashes (10: all of them).
int32_t ReadImageSubHashes(const CacheTables& tables, uint32_t fileNumber, std::span<uint64_t> hashes);
// The 24 words of the audio sub-hash.
int32_t ReadAudioSubHash(const CacheTables& tables, uint32_t fileNumber,
                         std::array<uint32_t, kAudioSubHashRows>& words);
// At most `count` frame entries (the record's SubHashCount), both flags back.
std::vector<CacheVideoFrame> ReadVideoFrames(const CacheTables& tables, uint32_t fileNumber, int32_t count);

// ---- the metadata row ---------------------------------------------------------

// A file's TM row.
struct CacheMetadataRow {
    static constexpr float kNoPosition = -32768.0f;
    static constexpr uint16_t kNoAltitude = 0x8000;

    uint32_t FileNumber = 0; // uiFK
    uint32_t DateTaken = 0;  // seconds since 1970-01-01 UTC; 0 unknown
    float Latitude = kNoPosition;
    float Longitude = kNoPosition;
    uint16_t Altitude = kNoAltitude;
    int16_t Year = 0;
    int16_t Track = 0;
    // Stored as their first 49 characters, never half a surrogate pair.
    QString DeviceModel;
    QString DeviceSerial;
    QString Title;
    QString Album;
    QString Artist;
    QString Genre;
    QString Comment;
};

// What InsertMetadataRow did.
enum class CacheMetadataInsert {
    Stored,  // a new row holds the metadata
    Kept,    // the file had a row already; it stays as it was
    Refused, // the row could not be indexed; nothing stored
};

// Stores the metadata as the TM row of the record's uiFK (whatever the
// metadata's FileNumber says), then sets bMetadata in the record and the copy
// when a row now exists and the copy's flag was 0.
CacheMetadataInsert InsertMetadataRow(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record,
                                      const CacheMetadataRow& metadata);
// The TM row of a file number; false, with the metadata untouched, when there
// is none.
bool ReadMetadataRow(const CacheTables& tables, uint32_t fileNumber, CacheMetadataRow& metadata);

// ---- another file with the same content ---------------------------------------

// The first record in ascending row-id order other than `ownRowId` that has
// the copy's CRC2 as a hash of the same algorithm, the copy's FileSize and a
// stored fingerprint (SubHashCount not 0). 0 when there is none, and always
// when the copy's CRC2 is not a hash of `hashAlgo`.
uint64_t FindSameContentRecord(const CacheTables& tables, uint64_t ownRowId, const DBLiteFileRecord& record,
                               int32_t hashAlgo);

// Takes the results of that record over. Its rows are read first, under
// shared locks, and only then written: its sub-hash runs are copied under
// the own uiFK in place of the own runs, its TM row too when the own file has
// none; then the own record takes its row data except the own PathKey,
// LastWriteTime, ProcessState and uiFK, with bMetadata saying whether the own
// TM row now exists, and the copy follows. False, with nothing changed, when
// `otherRowId` no longer is a record with the same content (as
// FindSameContentRecord tests it) or its runs do not hold SubHashCount rows;
// false as well when a copied run cannot be stored, the own record then
// unchanged.
bool TakeOverSameContent(const CacheTables& tables, uint64_t ownRowId, DBLiteFileRecord& record,
                         uint64_t otherRowId, int32_t hashAlgo);
