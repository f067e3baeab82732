/*
 * Reads and writes the cache's per-file records in the TF table, and the rows tied to them by file
 * number: sub-hash runs in TISH, TVSH and TASH, and one metadata row in TM. A record is found by
 * its path key, or by a row id that recordRow checks. Every write to a TF row happens inside TF's
 * write section and ends by resealing the row's checksum field, so a record whose bytes no longer
 * match its check reads as damaged. New records are inserted directly under the lock, or posted to
 * TF's write queue and applied by the queue's holder. A file can take over another record with the
 * same content, copying that record's sub-hash runs and metadata under its own file number.
 */
#include "db/DBLiteDescRows.h"

#include "db/DBLiteField.h"
#include "db/DBLiteFieldText.h"
#include "db/DBLiteIndex.h"
#include "db/DBLiteRowFind.h"
#include "db/DBLiteRowLock.h"
#include "db/DBLiteRowOwners.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowWrite.h"
#include "db/DBLiteTable.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <initializer_list>

using dblite::kRowHeaderSize;
using dblite::RowHeader;

// TF fields per media kind. Each fingerprint list holds its kind's info fields plus the fields a
// fingerprint adds, such as kTfSubHashCount.
const std::array<TfField, 4> kImageInfoFields = {kTfBitsOrChannels, kTfWidth, kTfHeight, kTfOrientation};
const std::array<TfField, 6> kImageFingerprintFields = {kTfBitsOrChannels, kTfWidth,        kTfHeight,
                                                        kTfOrientation,    kTfSubHashCount, kTfCodecId};
const std::array<TfField, 6> kVideoInfoFields = {kTfDurationMs,  kTfRate,  kTfCodecId,
                                                 kTfOrientation, kTfWidth, kTfHeight};
const std::array<TfField, 9> kVideoFingerprintFields = {kTfDurationMs, kTfRate,    kTfCodecId,        kTfOrientation,
                                                        kTfWidth,      kTfHeight,  kTfBitRate,        kTfBitsOrChannels,
                                                        kTfSubHashCount};
const std::array<TfField, 6> kAudioInfoFields = {kTfDurationMs,     kTfDurationMsHigh, kTfRate,
                                                 kTfBitsOrChannels, kTfBitRate,        kTfCodecId};
const std::array<TfField, 7> kAudioFingerprintFields = {kTfDurationMs,     kTfDurationMsHigh, kTfRate,
                                                        kTfBitsOrChannels, kTfBitRate,        kTfCodecId,
                                                        kTfSubHashCount};

// The content-hash fields, always handled as one group: the algorithm, the three hashes and their
// three flags. insertedRecord and WriteContentHashesAndUnlock copy exactly these.
const std::array<TfField, 7> kContentHashFields = {kTfHashAlgo, kTfCrc1,    kTfCrc2,   kTfCrc3,
                                                   kTfHasCrc1,  kTfHasCrc2, kTfHasCrc3};

namespace {

// The tables whose rows are keyed by kSubHashFileNumber. This order is also the order of the runs
// array in TakeOverSameContent.
constexpr std::array<CacheTable, 3> kSubHashTables = {CacheTable::TISH, CacheTable::TVSH, CacheTable::TASH};
// Files of at most this many bytes have their whole content in CRC1.
constexpr int64_t kFirstBlockSize = 4096;

void logDesc(const char* function, const QString& message, int32_t level, const QString& dump)
{
    ZT_LOG_AT(QStringLiteral("DBLiteDesc"), QString::fromLatin1(function), message, level, dump);
}

DBLiteTable& filesTable(const CacheTables& tables)
{
    return tables[CacheTable::TF];
}

// ---- rows as bytes, laid out by the table's own field offsets ----

uint32_t dataSizeOf(const DBLiteTable& table)
{
    // Only the magnitude of DataSize is used. It is the byte length of one row's data in the
    // buffers built and read below.
    return uint32_t(std::abs(table.DataSize()));
}

uint8_t* fieldIn(const DBLiteTable& table, uint8_t* data, uint32_t field)
{
    // Field offsets count from the start of the row, header included, but these buffers hold only
    // the data after the header. A field at offset kRowHeaderSize + 4 therefore lands at data[4].
    return data + (table.FieldOffsets()[field] - int32_t(kRowHeaderSize));
}

void putField(const DBLiteTable& table, uint8_t* data, uint32_t field, uint64_t value)
{
    // Writes the value little-endian into exactly the field's StoredSize bytes of a data buffer,
    // not of a mapped row.
    dblite::storeUnsignedLE(fieldIn(table, data, field), table.Descriptors()[field].StoredSize, value);
}

uint64_t getField(const DBLiteTable& table, const uint8_t* data, uint32_t field)
{
    return dblite::loadUnsignedLE(fieldIn(table, const_cast<uint8_t*>(data), field),
                                  table.Descriptors()[field].StoredSize);
}

// ---- the TF record ----

// The row of a record by its id; none when the id no longer names one (a
// row id from before the table was emptied, or no row's id at all).
uint8_t* recordRow(DBLiteTable& table, uint64_t rowId)
{
    // Several checks run in turn, because a caller may hold a row id that is older than the
    // table's present contents.
    DBLiteFileMap& map = table.FileMap();
    const uint64_t viewSize = map.ViewSize();
    // Ids below FirstRowOffset fall before any row. A view size of 0 would make the division below
    // fail.
    if (rowId < table.FirstRowOffset() || viewSize == 0)
        return nullptr;
    // The id is split into a view number and an offset within that view. The whole row, header and
    // TF data, must fit in that view's length. For example, with a view size of 1 MiB, id 1 MiB +
    // 100 gives view 1 at offset 100, and 100 + kRowHeaderSize + kTfDataSize must not exceed
    // ViewLength(1).
    const auto view = int64_t(rowId / viewSize);
    if (rowId % viewSize + kRowHeaderSize + kTfDataSize > map.ViewLength(view))
        return nullptr;
    uint8_t* row = map.RowAddress(rowId);
    const RowHeader header(row);
    // The row must be in use and have TF's data size.
    if (header.State() != dblite::kRowInUse || header.DataSize() != kTfDataSize)
        return nullptr;
    // The last check: the path-key index must lead back to this very row. An id that lands on a
    // row reachable under another id, or on one the index does not know, is rejected.
    if (FindKey128(table, kTfPathKey, row + kRowHeaderSize).RowId != rowId)
        return nullptr;
    return row;
}

// Stores the checksum of the row's present bytes, after any write to it.
void sealRow(DBLiteTable& table, uint8_t* row)
{
    // The checksum is computed over the row's current bytes as read back, and then written in
    // place into kTfRowCheck.
    DBLiteFileRecord now;
    GetRowData(table, row, now.Bytes.data(), kTfDataSize);
    putField(table, row + kRowHeaderSize, kTfRowCheck, now.RowCheck());
}

bool recordSound(const DBLiteFileRecord& record)
{
    // Compares the stored check with the one computed from the record's bytes. CheckFileRecord
    // reports any mismatch as Damaged.
    return record.Get(kTfRowCheck) == record.RowCheck();
}

CacheRecordRead readRecord(DBLiteTable& table, uint8_t* row, DBLiteFileRecord* copy)
{
    CacheRecordRead read;
    // A nonzero lock word counts as held only when the owners table names a live thread as its
    // holder. When that is so, no copy is made, and the caller gets just RowId and HeldByOther.
    read.RowId = table.FileMap().RowId(row);
    const uint32_t word = RowHeader(row).LockWord();
    read.HeldByOther = word != 0 && table.RowOwners().HolderOf(read.RowId, word) ==
                                        DBLiteRowOwners::Holder::LiveThread;
    if (copy && !read.HeldByOther)
        GetRowData(table, row, copy->Bytes.data(), kTfDataSize);
    return read;
}

// Sets fields of a record's row and the copy alike, under TF's exclusive lock.
class RecordWriter {
public:
    // Holds the row, the caller's copy and a private snapshot of the row. All three must stay
    // valid while the TF write section is held by the caller.
    RecordWriter(DBLiteTable& table, uint8_t* row, DBLiteFileRecord& record)
        : table_(table), row_(row), record_(record)
    {
        // The row's data read once: each field set is compared with this
        // copy instead of being looked up in the row again.
        GetRowData(table, row, stored_.Bytes.data(), kTfDataSize);
    }

    // The caller's copy is updated even when the row already had the value, so after Set the copy
    // matches the row for that field. When a write is refused, ok_ turns false, and neither the
    // copy nor the snapshot takes the value.
    void Set(TfField field, uint64_t value)
    {
        // Only an index that cannot take the key (no memory, logged) refuses.
        // A field that holds the value already keeps its index entry: a
        // record's first hash clears fields that a new row has at 0.
        if (stored_.Get(field) != value) {
            // Plain integer fields are written straight into the mapped bytes. Any other field
            // goes through SetFieldValue, which keeps the field's index and number drawing
            // correct.
            if (WritableInPlace(field)) {
                putField(table_, row_ + kRowHeaderSize, field, value);
            } else if (!SetFieldValue(table_, row_, field, value)) {
                ok_ = false;
                return;
            }
            // Keeping the snapshot current lets a later Stored() call in the same writer see this
            // value.
            stored_.Set(field, value);
        }
        record_.Set(field, value);
    }
    // Answers from the snapshot: the value read at construction, or the value of the last accepted
    // Set.
    uint64_t Stored(TfField field) const { return stored_.Get(field); }
    bool Ok() const { return ok_; }
    // After the last Set: the row's checksum follows what was written.
    void Seal()
    {
        sealRow(table_, row_);
        // The copy takes the check read back from the row, so recordSound holds for the copy
        // whenever its bytes equal the row's.
        record_.Set(kTfRowCheck, getField(table_, row_ + kRowHeaderSize, kTfRowCheck));
    }

private:
    // A plain integer field (no index to keep, no number to draw) is stored
    // straight into the row: these writes run under the files table's
    // exclusive lock, which every worker of a scan queues on.
    bool WritableInPlace(TfField field) const
    {
        const DBLiteFieldDesc& desc = table_.Descriptors()[field];
        const DBLiteIndexList* indexes = table_.Indexes();
        // A field counts as indexed if its descriptor names an index kind, or if the table's index
        // list has a slot for it.
        const bool indexed =
            desc.IndexKind != kIndexNone || (indexes && field < indexes->Slots.size() && indexes->Slots[field]);
        const uint32_t width = DBLiteIntegerWidth(desc.TypeCode);
        // Only fields stored at the full width of their integer type qualify. Auto-number fields
        // always take the SetFieldValue path.
        return !indexed && desc.AutoNumberWidth == 0 && width != 0 && width == desc.StoredSize;
    }

    DBLiteTable& table_;
    uint8_t* row_;
    DBLiteFileRecord& record_;
    DBLiteFileRecord stored_;
    bool ok_ = true;
};

// Runs `write` on the record's row and its copy under TF's exclusive lock;
// false when the row is gone or a field could not be set.
template <class Write>
bool writeRecordFields(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record, Write write)
{
    // The section is held across the row lookup, every Set and the seal, so no other writer sees a
    // half-updated row.
    DBLiteTable& tf = filesTable(tables);
    const DBLiteWriteSection section(tf);
    uint8_t* row = recordRow(tf, rowId);
    if (!row)
        return false;
    RecordWriter writer(tf, row, record);
    write(writer);
    // Seal runs even after a refused Set, so the checksum always describes the bytes that really
    // are in the row.
    writer.Seal();
    return writer.Ok();
}

bool hashUsable(const DBLiteFileRecord& record, uint8_t algorithm, TfField flag)
{
    // A hash counts only when its flag is set and the record's algorithm is the one asked for. A
    // hash made by another algorithm is ignored.
    return record.Get(flag) != 0 && record.Get(kTfHashAlgo) == algorithm;
}

// Whether `other` holds the results of a file with the content of `own`.
bool sameContent(const DBLiteFileRecord& own, const DBLiteFileRecord& other, uint8_t algorithm)
{
    // The other record must be sound and hold a usable CRC2 equal to ours, for a file of the same
    // size. A nonzero SubHashCount means it has sub-hash rows to hand over.
    return recordSound(other) && hashUsable(other, algorithm, kTfHasCrc2) && other.Get(kTfCrc2) == own.Get(kTfCrc2) &&
           other.Get(kTfFileSize) == own.Get(kTfFileSize) && other.Get(kTfSubHashCount) != 0;
}

// ---- runs of sub-hash rows ----

// The data of a file's run, at most `maxRows` rows, one after another.
std::vector<uint8_t> readRun(DBLiteTable& table, uint32_t fileNumber, int64_t maxRows)
{
    // The rows are read inside one read section, so the run reflects a single moment of the table.
    // They are concatenated in the order FindNextRowT2 visits them.
    const uint32_t size = dataSizeOf(table);
    std::vector<uint8_t> data;
    const DBLiteReadSection section(table);
    int64_t rows = 0;
    // Each step continues after the previous row. The walk stops at the end of the file's rows or
    // once maxRows rows have been read. A maxRows of 0 reads nothing.
    for (uint8_t* row = FindNextRowT2(table, kSubHashFileNumber, fileNumber, nullptr); row && rows < maxRows;
         row = FindNextRowT2(table, kSubHashFileNumber, fileNumber, row), ++rows) {
        const size_t at = data.size();
        data.resize(at + size);
        GetRowData(table, row, data.data() + at, size);
    }
    return data;
}

// Puts `data` (whole rows) in as the file's run, in place of the run it had.
bool insertRun(DBLiteTable& table, uint32_t fileNumber, std::vector<uint8_t> data)
{
    // data is taken by value, because each row gets the file number stamped into it below.
    const uint32_t size = dataSizeOf(table);
    const DBLiteWriteSection section(table);
    // The old run is deleted inside the same write section as the insertions, so readers see
    // either the old run or the complete new one.
    DeleteRows(table, kSubHashFileNumber, fileNumber);
    // Half a run would pass for a whole one with other rows missing.
    struct Undo {
        DBLiteTable& table;
        uint32_t fileNumber;
        bool armed = true;
        // While still armed, the undo deletes every row that carries the file number. This runs on
        // the false return and when InsertRow throws, and it leaves the file with no run at all.
        ~Undo()
        {
            if (!armed)
                return;
            try {
                DeleteRows(table, kSubHashFileNumber, fileNumber);
            } catch (const ExceptionEx& e) {
                ZT_LOG_EXCEPTION(e);
            } catch (const std::exception&) {
                // The first failure is the one that reaches the caller.
            }
        }
    } undo{table, fileNumber};
    // Trailing bytes that do not fill a whole row are skipped. Empty data leaves the file without
    // a run and returns true.
    for (size_t at = 0; at + size <= data.size(); at += size) {
        // The file number is overwritten in every row. This lets runs read from another file, as
        // in TakeOverSameContent, go in under this one.
        putField(table, data.data() + at, kSubHashFileNumber, fileNumber);
        if (!InsertRow(table, data.data() + at, int32_t(size), false)) {
            logDesc(__func__, QStringLiteral("Sub-hash rows not stored."), LOG_ERROR,
                    QStringLiteral("Table=%1.  uiFK=%2").arg(table.ShortName()).arg(fileNumber));
            return false;
        }
    }
    undo.armed = false;
    return true;
}

// ---- the TM row ----

// The seven texts in field order; `Row` is const or not.
template <typename Row>
auto textsOf(Row& metadata)
{
    // The order must match the TM text fields that start at kTmFirstText, since insertMetadata and
    // ReadMetadataRow both walk the texts by index.
    return std::array{&metadata.DeviceModel, &metadata.DeviceSerial, &metadata.Title, &metadata.Album,
                      &metadata.Artist,      &metadata.Genre,        &metadata.Comment};
}

bool metadataRowExists(DBLiteTable& tm, uint32_t fileNumber)
{
    const DBLiteReadSection section(tm);
    return FindRow(tm, kTmFileNumber, fileNumber) != nullptr;
}

// The row's size is worked out before the insertion. For example, a text whose kept length is 3
// adds 3 + 2 * 3 = 9 bytes.
CacheMetadataInsert insertMetadata(DBLiteTable& tm, uint32_t fileNumber, const CacheMetadataRow& metadata)
{
    // The fixed part, then per text its prefix, its characters as they will
    // be kept and its closing 0 character.
    const auto texts = textsOf(metadata);
    int32_t size = int32_t(kTmFixedSize);
    for (uint32_t i = 0; i < kTmTextCount; ++i)
        size += 3 + 2 * int32_t(DBLiteKeptTextLength(tm.Descriptors()[kTmFirstText + i], *texts[i]));

    // The buffer starts zeroed, so any byte not covered by a field stays 0.
    std::array<uint8_t, kTmFixedSize> fixed{};
    putField(tm, fixed.data(), kTmFileNumber, fileNumber);
    putField(tm, fixed.data(), kTmDateTaken, metadata.DateTaken);
    // Floats are kept as their raw 32-bit patterns. ReadMetadataRow turns them back with bit_cast.
    putField(tm, fixed.data(), kTmLatitude, std::bit_cast<uint32_t>(metadata.Latitude));
    putField(tm, fixed.data(), kTmLongitude, std::bit_cast<uint32_t>(metadata.Longitude));
    putField(tm, fixed.data(), kTmAltitude, metadata.Altitude);
    putField(tm, fixed.data(), kTmSpare5, 0);
    // Year and Track are kept as the 16-bit patterns of signed values. ReadMetadataRow restores
    // the sign through int16_t, so -1 is stored as 0xFFFF and read back as -1.
    putField(tm, fixed.data(), kTmYear, uint16_t(metadata.Year));
    putField(tm, fixed.data(), kTmTrack, uint16_t(metadata.Track));

    bool dropped = true;
    {
        // The insertion reserves a row of the computed size. Row() is null when no row is given,
        // and dropped then stays true.
        DBLiteRowInsert insertion(tm, size, false);
        if (uint8_t* row = insertion.Row()) {
            // The fixed part is written first. The texts then follow one after another, with
            // cursor carrying the position from one text to the next.
            SetRowData(tm, row, fixed.data(), kTmFixedSize, false);
            uint8_t* cursor = nullptr;
            for (uint32_t i = 0; i < kTmTextCount; ++i)
                SetFieldText(tm, row, &cursor, kTmFirstText + i, *texts[i]);
            // End's answer says whether the row was dropped, not whether it was stored.
            dropped = insertion.End();
        }
    }
    if (!dropped)
        return CacheMetadataInsert::Stored;
    // This check takes its own read section, after the insertion has ended. When a row for this
    // file number already exists, the answer is Kept; otherwise it is Refused.
    return metadataRowExists(tm, fileNumber) ? CacheMetadataInsert::Kept : CacheMetadataInsert::Refused;
}

bool setMetadataFlag(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record)
{
    return writeRecordFields(tables, rowId, record, [](RecordWriter& writer) { writer.Set(kTfHasMetadata, 1); });
}

} // namespace

// Algorithms 1 to 3 keep their number, and every other value maps to 4. So 0 and 7 both give 4 and
// count as the same algorithm.
uint8_t CacheHashAlgorithm(int32_t hashAlgo)
{
    return hashAlgo >= 1 && hashAlgo <= 3 ? uint8_t(hashAlgo) : uint8_t(4);
}

// Each hash is reported only when hashUsable accepts it for the mapped algorithm. Any other hash
// comes back as 0, with its flag false.
CacheContentHashes CachedContentHashes(const DBLiteFileRecord& record, int32_t hashAlgo)
{
    const uint8_t algorithm = CacheHashAlgorithm(hashAlgo);
    CacheContentHashes hashes;
    hashes.HasCrc1 = hashUsable(record, algorithm, kTfHasCrc1);
    hashes.HasCrc2 = hashUsable(record, algorithm, kTfHasCrc2);
    hashes.HasCrc3 = hashUsable(record, algorithm, kTfHasCrc3);
    hashes.Crc1 = hashes.HasCrc1 ? record.Get(kTfCrc1) : 0;
    hashes.Crc2 = hashes.HasCrc2 ? record.Get(kTfCrc2) : 0;
    hashes.Crc3 = hashes.HasCrc3 ? record.Get(kTfCrc3) : 0;
    return hashes;
}

namespace {

// The record's row as it is inserted: its path key and stamp, and with
// `withHashes` its content hashes; every other field cleared.
DBLiteFileRecord insertedRecord(const DBLiteFileRecord& record, bool withHashes)
{
    // Starts from a default record and copies in only the path key and the four stamp fields.
    // Results, media information and the file number stay as a default record has them.
    DBLiteFileRecord cleared;
    cleared.SetPathKey(record.PathKey());
    for (const TfField field : {kTfFileSize, kTfLastWriteTime, kTfChangeTime, kTfInode})
        cleared.Set(field, record.Get(field));
    if (withHashes)
        for (const TfField field : kContentHashFields)
            cleared.Set(field, record.Get(field));
    return cleared;
}

// Inserts the row under the exclusive lock the caller holds; its id, 0 when
// its key has a row. The copy gets the row's file number.
uint64_t insertRecordRow(DBLiteTable& table, DBLiteFileRecord& record, bool lock)
{
    // A null answer from InsertRow gives 0. This is the case when the key already has a row.
    uint8_t* row = InsertRow(table, record.Bytes.data(), int32_t(kTfDataSize), lock);
    if (!row)
        return 0;
    // The file number is read back from the inserted row, because the table gives it on insertion.
    record.Set(kTfFileNumber, GetFieldValue(table, row, kTfFileNumber));
    record.Seal();
    // The check is computed on the copy, which now holds the file number, and stored into the row
    // in place. Row and copy end up sealed alike.
    putField(table, row + kRowHeaderSize, kTfRowCheck, record.Get(kTfRowCheck));
    return table.FileMap().RowId(row);
}

} // namespace

// A row id of 0 means the path key already had a row. In both branches, record ends as the
// inserted copy, with its file number.
uint64_t CreateFileRecord(const CacheTables& tables, DBLiteFileRecord& record, bool lock)
{
    if (!lock) {
        // The scan's workers each make a row per file they hash: they queue
        // their rows instead of the lock, one holder inserting them all.
        CacheRecordCreation creation(tables, insertedRecord(record, false));
        const uint64_t rowId = creation.Wait();
        // The queued request keeps its own copy of the record. The caller's copy is replaced with
        // it only after Wait.
        record = creation.Record();
        return rowId;
    }
    record = insertedRecord(record, false);
    // A held row is held by the thread that inserts it: no other thread may
    // insert it for this one.
    DBLiteTable& tf = filesTable(tables);
    const DBLiteWriteSection section(tf);
    return insertRecordRow(tf, record, true);
}

// Always goes through the queue, and keeps the content-hash fields, since the constructor applies
// insertedRecord with hashes. In CreateFileRecord's queued branch, the hashes were already cleared
// before the constructor ran, so they stay cleared there.
uint64_t CreateFileRecordWithHashes(const CacheTables& tables, DBLiteFileRecord& record)
{
    CacheRecordCreation creation(tables, record);
    const uint64_t rowId = creation.Wait();
    record = creation.Record();
    return rowId;
}

CacheRecordCreation::CacheRecordCreation(const CacheTables& tables, const DBLiteFileRecord& record)
    : files_(filesTable(tables)), record_(insertedRecord(record, true))
{
    // The request is posted by reference. The queue's holder calls Apply with TF, and the object
    // must outlive the call to Wait.
    files_.WriteQueue().Post(files_, *this);
}

CacheRecordCreation::~CacheRecordCreation()
{
    // A request that was never waited on is waited for here, so the object does not go while the
    // queue may still be using it.
    if (waited_)
        return;
    try {
        Wait();
    } catch (...) {
        // Whoever did not wait did not want the answer.
    }
}

uint64_t CacheRecordCreation::Wait()
{
    // waited_ is set before the call, so a Wait that throws is not run again by the destructor.
    waited_ = true;
    files_.WriteQueue().Wait(files_, *this);
    return rowId_;
}

void CacheRecordCreation::Apply(DBLiteTable& table)
{
    // The row is inserted with lock false, because the queue's holder inserts on behalf of other
    // threads.
    rowId_ = insertRecordRow(table, record_, false);
}

CacheRecordRead FindFileRecord(const CacheTables& tables, const uint8_t* pathKey, DBLiteFileRecord* copy)
{
    DBLiteTable& tf = filesTable(tables);
    const DBLiteReadSection section(tf);
    uint8_t* row = FindRowByKey128(tf, kTfPathKey, pathKey);
    // A missing row gives a default CacheRecordRead and leaves copy untouched.
    return row ? readRecord(tf, row, copy) : CacheRecordRead{};
}

CacheRecordRead ReadFileRecord(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& copy)
{
    DBLiteTable& tf = filesTable(tables);
    const DBLiteReadSection section(tf);
    uint8_t* row = recordRow(tf, rowId);
    // The row id is checked by recordRow, so an id that is no longer valid reads as a default
    // CacheRecordRead.
    return row ? readRecord(tf, row, &copy) : CacheRecordRead{};
}

CacheRecordState CheckFileRecord(const DBLiteFileRecord& stored, const CacheFileStamp& file)
{
    // Damage is checked before the stamp. Size, both times and inode must all match for the record
    // to be Current.
    if (!recordSound(stored))
        return CacheRecordState::Damaged;
    const bool same = int64_t(stored.Get(kTfFileSize)) == file.Size &&
                      int64_t(stored.Get(kTfLastWriteTime)) == file.LastWriteTime &&
                      int64_t(stored.Get(kTfChangeTime)) == file.ChangeTime && stored.Get(kTfInode) == file.Inode;
    return same ? CacheRecordState::Current : CacheRecordState::Obsolete;
}

void SetFileStamp(DBLiteFileRecord& record, const CacheFileStamp& file)
{
    record.Set(kTfFileSize, uint64_t(file.Size));
    record.Set(kTfLastWriteTime, uint64_t(file.LastWriteTime));
    record.Set(kTfChangeTime, uint64_t(file.ChangeTime));
    record.Set(kTfInode, file.Inode);
}

CacheRenewal RenewFileRecord(const CacheTables& tables, const uint8_t* pathKey, const CacheFileStamp& file,
                             DBLiteFileRecord& copy)
{
    DBLiteTable& tf = filesTable(tables);
    // TF's write section is held for the whole renewal, including the deletions made in the other
    // tables.
    const DBLiteWriteSection section(tf);
    uint8_t* row = FindRowByKey128(tf, kTfPathKey, pathKey);
    if (!row)
        return {};
    CacheRenewal renewal;
    renewal.RowId = tf.FileMap().RowId(row);
    GetRowData(tf, row, copy.Bytes.data(), kTfDataSize);
    const CacheRecordState state = CheckFileRecord(copy, file);
    // A Current record is left untouched, and only RowId is filled in.
    if (state == CacheRecordState::Current)
        return renewal;
    renewal.Damaged = state == CacheRecordState::Damaged;

    uint32_t fileNumber = copy.FileNumber();
    if (renewal.Damaged) {
        // A damaged key would not have found this row: the key is sound.
        copy.SetPathKey(pathKey);
        // In this branch, no sub-hash or TM rows are deleted. The record keeps the file number
        // read back after 0 is written to the field.
        uint8_t* cursor = nullptr;
        WriteFieldValue(tf, row, cursor, kTfFileNumber, 0);
        fileNumber = uint32_t(GetFieldValue(tf, row, kTfFileNumber));
        copy.Set(kTfFileNumber, fileNumber);
    } else {
        // Every sub-hash table, not only the one of the file's kind: a number
        // keeps no rows that its new content did not make.
        for (const CacheTable table : kSubHashTables) {
            // Each table's write section is taken while TF's is held, so here TF's lock always
            // comes first.
            const DBLiteWriteSection inner(tables[table]);
            DeleteRows(tables[table], kSubHashFileNumber, fileNumber);
        }
        const DBLiteWriteSection inner(tables[CacheTable::TM]);
        DeleteRows(tables[CacheTable::TM], kTmFileNumber, fileNumber);
    }
    // The results are cleared and the new stamp is set before sealing. UpdateRow then writes the
    // whole record over the row.
    copy.ClearResults();
    SetFileStamp(copy, file);
    copy.Seal();
    // The other tables' sections did not move this thread's view of TF.
    renewal.Renewed = UpdateRow(tf, row, copy.Bytes.data());
    if (!renewal.Renewed)
        logDesc(__func__, QStringLiteral("Obsolete record not rewritten."), LOG_ERROR,
                QStringLiteral("uiFK=%1").arg(fileNumber));
    return renewal;
}

bool WriteFileRecord(const CacheTables& tables, uint64_t rowId, const DBLiteFileRecord& record)
{
    // The caller's record is not changed. Only the sealed copy is written, and only while the row
    // id still passes recordRow.
    DBLiteFileRecord sealed = record;
    sealed.Seal();
    DBLiteTable& tf = filesTable(tables);
    const DBLiteWriteSection section(tf);
    uint8_t* row = recordRow(tf, rowId);
    return row && UpdateRow(tf, row, sealed.Bytes.data());
}

bool WriteContentHash(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record, CacheHash hash,
                      uint64_t value, int32_t hashAlgo)
{
    const uint8_t algorithm = CacheHashAlgorithm(hashAlgo);
    // Everything runs inside one writer, so the algorithm change, the hash and the flags land in
    // the row together with a single seal.
    return writeRecordFields(tables, rowId, record, [&](RecordWriter& writer) {
        // Hashes of two algorithms never stand side by side in one record.
        if (writer.Stored(kTfHashAlgo) != algorithm) {
            for (const TfField field : {kTfCrc1, kTfCrc2, kTfCrc3, kTfHasCrc1, kTfHasCrc2, kTfHasCrc3})
                writer.Set(field, 0);
            writer.Set(kTfHashAlgo, algorithm);
        }
        switch (hash) {
        case CacheHash::Crc1: {
            writer.Set(kTfCrc1, value);
            writer.Set(kTfHasCrc1, 1);
            const auto size = int64_t(writer.Stored(kTfFileSize));
            // The size comes from the row's snapshot. A file of 1000 bytes gets CRC1 copied into
            // CRC2 as well, while one of 5000 bytes gets only CRC1. A stored size that reads as
            // negative skips the copy.
            if (size >= 0 && size <= kFirstBlockSize) {
                writer.Set(kTfCrc2, value);
                writer.Set(kTfHasCrc2, 1);
            }
            break;
        }
        case CacheHash::Crc2:
            writer.Set(kTfCrc2, value);
            writer.Set(kTfHasCrc2, 1);
            break;
        case CacheHash::Crc3:
            writer.Set(kTfCrc3, value);
            writer.Set(kTfHasCrc3, 1);
            break;
        }
    });
}

bool WriteContentHashesAndUnlock(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record)
{
    DBLiteTable& tf = filesTable(tables);
    const DBLiteWriteSection section(tf);
    bool written = false;
    // The hash fields are written only when the row id is still valid.
    if (uint8_t* row = recordRow(tf, rowId)) {
        RecordWriter writer(tf, row, record);
        for (const TfField field : kContentHashFields)
            writer.Set(field, record.Get(field));
        writer.Seal();
        written = writer.Ok();
    }
    // The row is unlocked whether or not it was written, while the section is still held.
    UnlockRowInSection(tf, rowId);
    return written;
}

bool WriteMediaInfo(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record,
                    std::span<const TfField> fields)
{
    // Every field is checked before any write, so one wrong field leaves the row unchanged. The
    // range check relies on the TfField order from kTfOrientation to kTfCodecId.
    for (const TfField field : fields) {
        const bool media = field == kTfBitsOrChannels || field == kTfSubHashCount ||
                           (field >= kTfOrientation && field <= kTfCodecId);
        if (!media) {
            logDesc(__func__, QStringLiteral("Not a media information field."), LOG_ERROR,
                    QStringLiteral("Field=%1").arg(field));
            return false;
        }
    }
    return writeRecordFields(tables, rowId, record, [&](RecordWriter& writer) {
        for (const TfField field : fields)
            writer.Set(field, record.Get(field));
        // kTfHasInfo is set along with the fields, in the same seal.
        writer.Set(kTfHasInfo, 1);
    });
}

uint8_t CacheOrientationOfRotation(int32_t degrees)
{
    // Only 90, 180, 270 and -90 map to their own codes, and -90 maps the same as 270. Every other
    // value, 0 included, gives 1.
    switch (degrees) {
    case 90:
        return 8;
    case 180:
        return 3;
    case 270:
    case -90:
        return 6;
    default:
        return 1;
    }
}

bool WriteProcessState(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record, uint8_t state)
{
    // The comparison uses the caller's copy, not the row. An unchanged state, or
    // kCacheStateNotProcessable, returns false without taking the lock.
    if (state == kCacheStateNotProcessable || state == record.Get(kTfProcessState))
        return false;
    return writeRecordFields(tables, rowId, record,
                             [state](RecordWriter& writer) { writer.Set(kTfProcessState, state); });
}

bool InsertImageSubHashes(const CacheTables& tables, uint32_t fileNumber,
                          const std::array<uint64_t, kImageSubHashRows>& hashes)
{
    DBLiteTable& table = tables[CacheTable::TISH];
    const uint32_t size = dataSizeOf(table);
    // One zeroed row per hash, with only the hash field set. insertRun stamps the file number into
    // each row.
    std::vector<uint8_t> data(size * hashes.size(), 0);
    for (size_t i = 0; i < hashes.size(); ++i)
        putField(table, data.data() + i * size, kTishHash, hashes[i]);
    return insertRun(table, fileNumber, std::move(data));
}

bool InsertAudioSubHash(const CacheTables& tables, uint32_t fileNumber,
                        const std::array<uint32_t, kAudioSubHashRows>& words)
{
    DBLiteTable& table = tables[CacheTable::TASH];
    const uint32_t size = dataSizeOf(table);
    std::vector<uint8_t> data(size * words.size(), 0);
    for (size_t i = 0; i < words.size(); ++i)
        putField(table, data.data() + i * size, kTashWord, words[i]);
    return insertRun(table, fileNumber, std::move(data));
}

bool InsertVideoFrames(const CacheTables& tables, uint32_t fileNumber, std::span<const CacheVideoFrame> frames)
{
    DBLiteTable& table = tables[CacheTable::TVSH];
    const uint32_t size = dataSizeOf(table);
    std::vector<uint8_t> data(size * frames.size(), 0);
    for (size_t i = 0; i < frames.size(); ++i) {
        const CacheVideoFrame& frame = frames[i];
        uint8_t* at = data.data() + i * size;
        putField(table, at, kTvshWindow, frame.Window != 0 ? 1 : 0);
        // A clear second flag leaves the first as it is (0 or 1); a set one
        // gives 2 or 3.
        putField(table, at, kTvshFrameFlags, (frame.FirstFlag ? 1u : 0u) | (frame.SecondFlag ? 2u : 0u));
        putField(table, at, kTvshFrameTimestamp, frame.Timestamp);
        putField(table, at, kTvshFrameHash, frame.Hash);
    }
    return insertRun(table, fileNumber, std::move(data));
}

// At most hashes.size() rows are read. The answer is the number read, and entries past that number
// are left as they were.
int32_t ReadImageSubHashes(const CacheTables& tables, uint32_t fileNumber, std::span<uint64_t> hashes)
{
    DBLiteTable& table = tables[CacheTable::TISH];
    const uint32_t size = dataSizeOf(table);
    const std::vector<uint8_t> data = readRun(table, fileNumber, int64_t(hashes.size()));
    const size_t rows = data.size() / size;
    for (size_t i = 0; i < rows; ++i)
        hashes[i] = getField(table, data.data() + i * size, kTishHash);
    return int32_t(rows);
}

int32_t ReadAudioSubHash(const CacheTables& tables, uint32_t fileNumber,
                         std::array<uint32_t, kAudioSubHashRows>& words)
{
    DBLiteTable& table = tables[CacheTable::TASH];
    const uint32_t size = dataSizeOf(table);
    const std::vector<uint8_t> data = readRun(table, fileNumber, int64_t(words.size()));
    const size_t rows = data.size() / size;
    for (size_t i = 0; i < rows; ++i)
        words[i] = uint32_t(getField(table, data.data() + i * size, kTashWord));
    return int32_t(rows);
}

std::vector<CacheVideoFrame> ReadVideoFrames(const CacheTables& tables, uint32_t fileNumber, int32_t count)
{
    DBLiteTable& table = tables[CacheTable::TVSH];
    const uint32_t size = dataSizeOf(table);
    // A negative count reads no rows.
    const std::vector<uint8_t> data = readRun(table, fileNumber, std::max(count, 0));
    std::vector<CacheVideoFrame> frames(data.size() / size);
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint8_t* at = data.data() + i * size;
        const uint64_t flags = getField(table, at, kTvshFrameFlags);
        CacheVideoFrame& frame = frames[i];
        frame.Window = getField(table, at, kTvshWindow) != 0 ? 1 : 0;
        frame.FirstFlag = (flags & 1) != 0;
        frame.SecondFlag = (flags & 2) != 0;
        frame.Timestamp = uint32_t(getField(table, at, kTvshFrameTimestamp));
        frame.Hash = uint32_t(getField(table, at, kTvshFrameHash));
    }
    return frames;
}

CacheMetadataInsert InsertMetadataRow(const CacheTables& tables, uint64_t rowId, DBLiteFileRecord& record,
                                      const CacheMetadataRow& metadata)
{
    const CacheMetadataInsert result = insertMetadata(tables[CacheTable::TM], record.FileNumber(), metadata);
    // Stored and Kept both mean TM holds a row for the file, so the flag is set when it is still
    // clear. The flag write's own result is not passed on.
    if (result != CacheMetadataInsert::Refused && record.Get(kTfHasMetadata) == 0)
        setMetadataFlag(tables, rowId, record);
    return result;
}

bool ReadMetadataRow(const CacheTables& tables, uint32_t fileNumber, CacheMetadataRow& metadata)
{
    DBLiteTable& tm = tables[CacheTable::TM];
    const DBLiteReadSection section(tm);
    uint8_t* row = FindRow(tm, kTmFileNumber, fileNumber);
    if (!row)
        return false;
    std::array<uint8_t, kTmFixedSize> fixed{};
    // The fixed part is read first. The texts then follow in the order of textsOf, with the cursor
    // carrying the position between them.
    GetRowData(tm, row, fixed.data(), kTmFixedSize);
    metadata.FileNumber = uint32_t(getField(tm, fixed.data(), kTmFileNumber));
    metadata.DateTaken = uint32_t(getField(tm, fixed.data(), kTmDateTaken));
    metadata.Latitude = std::bit_cast<float>(uint32_t(getField(tm, fixed.data(), kTmLatitude)));
    metadata.Longitude = std::bit_cast<float>(uint32_t(getField(tm, fixed.data(), kTmLongitude)));
    metadata.Altitude = uint16_t(getField(tm, fixed.data(), kTmAltitude));
    metadata.Year = int16_t(uint16_t(getField(tm, fixed.data(), kTmYear)));
    metadata.Track = int16_t(uint16_t(getField(tm, fixed.data(), kTmTrack)));
    const auto texts = textsOf(metadata);
    uint8_t* cursor = nullptr;
    for (uint32_t i = 0; i < kTmTextCount; ++i)
        *texts[i] = GetFieldText(tm, row, &cursor, kTmFirstText + i);
    return true;
}

// Returns 0 when the record's own CRC2 is not usable for this algorithm. Otherwise it returns the
// first other row in the CRC2 index that passes sameContent.
uint64_t FindSameContentRecord(const CacheTables& tables, uint64_t ownRowId, const DBLiteFileRecord& record,
                               int32_t hashAlgo)
{
    const uint8_t algorithm = CacheHashAlgorithm(hashAlgo);
    if (!hashUsable(record, algorithm, kTfHasCrc2))
        return 0;
    DBLiteTable& tf = filesTable(tables);
    const DBLiteReadSection section(tf);
    DBLiteKeyIterator iterator;
    DBLiteFileRecord other;
    for (uint8_t* row = FindNextRow(tf, kTfCrc2, record.Get(kTfCrc2), iterator); row;
         row = FindNextRow(tf, kTfCrc2, record.Get(kTfCrc2), iterator)) {
        const uint64_t rowId = tf.FileMap().RowId(row);
        // The record's own row shares its CRC2, so it is skipped.
        if (rowId == ownRowId)
            continue;
        GetRowData(tf, row, other.Bytes.data(), kTfDataSize);
        if (sameContent(record, other, algorithm))
            return rowId;
    }
    return 0;
}

bool TakeOverSameContent(const CacheTables& tables, uint64_t ownRowId, DBLiteFileRecord& record,
                         uint64_t otherRowId, int32_t hashAlgo)
{
    const uint8_t algorithm = CacheHashAlgorithm(hashAlgo);
    if (otherRowId == ownRowId || !hashUsable(record, algorithm, kTfHasCrc2))
        return false;
    DBLiteTable& tf = filesTable(tables);
    DBLiteFileRecord other;
    {
        const DBLiteReadSection section(tf);
        uint8_t* row = recordRow(tf, otherRowId);
        if (!row)
            return false;
        GetRowData(tf, row, other.Bytes.data(), kTfDataSize);
    }
    if (!sameContent(record, other, algorithm))
        return false;

    // Everything is read before anything is written: an insertion may grow a
    // table and move the rows a walk is on.
    const uint32_t own = record.FileNumber();
    const uint32_t theirs = other.FileNumber();
    std::array<std::vector<uint8_t>, kSubHashTables.size()> runs;
    uint64_t rows = 0;
    for (size_t i = 0; i < kSubHashTables.size(); ++i) {
        DBLiteTable& table = tables[kSubHashTables[i]];
        runs[i] = readRun(table, theirs, INT64_MAX);
        rows += runs[i].size() / dataSizeOf(table);
    }
    // The rows found in the three tables together must equal the other record's SubHashCount. A
    // partial or extra run means no takeover.
    if (rows != other.Get(kTfSubHashCount))
        return false;
    DBLiteTable& tm = tables[CacheTable::TM];
    bool ownMetadata = metadataRowExists(tm, own);
    CacheMetadataRow metadata;
    // TM data is copied only when this file has no metadata row of its own.
    const bool copyMetadata = !ownMetadata && ReadMetadataRow(tables, theirs, metadata);

    for (size_t i = 0; i < kSubHashTables.size(); ++i)
        if (!insertRun(tables[kSubHashTables[i]], own, std::move(runs[i])))
            return false;
    if (copyMetadata && insertMetadata(tm, own, metadata) != CacheMetadataInsert::Refused)
        ownMetadata = true;

    // The taken record starts as the other record, with its hashes, size, media information and
    // sub-hash count. It then takes this file's path key, times, inode, process state and file
    // number.
    DBLiteFileRecord taken = other;
    taken.SetPathKey(record.PathKey());
    for (const TfField field : {kTfLastWriteTime, kTfChangeTime, kTfInode})
        taken.Set(field, record.Get(field));
    taken.Set(kTfProcessState, record.Get(kTfProcessState));
    taken.Set(kTfFileNumber, own);
    // The flag says what TM holds for this file, not what it held for the other.
    taken.Set(kTfHasMetadata, ownMetadata ? 1 : 0);
    taken.Seal();
    if (!WriteFileRecord(tables, ownRowId, taken))
        return false;
    // The caller's record is replaced only after the row has been written.
    record = taken;
    return true;
}
