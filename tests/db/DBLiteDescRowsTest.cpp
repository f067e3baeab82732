/*
 * Tests of the cache's record layer over its five DBLite tables: the table definitions, and how
 * file records are made, read, held, renewed, checked and given hashes, along with sub-hash runs,
 * video frames, metadata rows and the taking over of a same-content record. The CacheRows fixture
 * creates and opens the tables in a temporary folder and hands them to the record functions
 * through `tables_`. Most tests then compare the caller's in-memory DBLiteFileRecord with the row
 * read back by `stored`, byte for byte. `runLength` and `lockWord` look straight into the tables
 * under read sections to see what a call left behind. SameContent builds on the fixture with
 * records that all share one whole-file hash.
 */
#include "DBLiteRowTestSupport.h"

#include "db/DBLiteDescRows.h"
#include "db/DBLiteLifecycle.h"
#include "foundation/CharCrypt.h"

#include <QDir>

#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <future>
#include <shared_mutex>
#include <thread>
#include <vector>

using namespace zt::test;

namespace {

// The path's eight bytes fill the front of the 16-byte key in the machine's byte order, bytes 8 to
// 14 stay zero and the last byte is fixed. Distinct paths therefore give distinct keys, and the
// same path always gives the same key, so a test can make a record with `pathKey(n)` and find it
// again later with the same n.
std::array<uint8_t, 16> pathKey(uint64_t path)
{
    std::array<uint8_t, 16> key{};
    std::memcpy(key.data(), &path, 8);
    key[15] = 0x5C;
    return key;
}

// Builds the table object from the cache definition without creating or opening any file. A layout
// or field count of zero means the definition's own value, so only a nonzero argument yields a
// table whose header cannot match a file made from the definition; the header-check test relies on
// this.
std::unique_ptr<DBLiteTable> tableOf(const QString& folder, CacheTable which, uint16_t layout = 0,
                                     uint32_t fieldCount = 0)
{
    const CacheTableDefinition& def = CacheTableDef(which);
    return std::make_unique<DBLiteTable>(folder, QString::fromLatin1(def.ShortName), def.Descriptors,
                                         fieldCount ? fieldCount : def.FieldCount,
                                         layout ? layout : def.LayoutNumber, def.ReuseFreeSpace);
}

// The five cache tables created and opened (level 2) in a temporary folder,
// with the test's thread registered with each.
class CacheRows : public ::testing::Test {
protected:
    // `folder_` can use `home_.path()` here because members are initialised in declaration order
    // and `home_` is declared first. Each table is created and then opened at level 2. `owned_`
    // keeps ownership while `tables_` gets raw pointers to the same objects. The checks are
    // non-fatal, so a failed create or open is recorded and construction still goes on.
    CacheRows() : folder_(home_.path() + QStringLiteral("/DB"))
    {
        QDir().mkpath(folder_);
        for (int i = 0; i < kCacheTableCount; ++i) {
            owned_[size_t(i)] = tableOf(folder_, CacheTable(i));
            EXPECT_EQ(CreateTable(*owned_[size_t(i)], false), kTableOk);
            EXPECT_EQ(OpenTable(*owned_[size_t(i)], 2, 0), kTableOk);
            tables_.Table[size_t(i)] = owned_[size_t(i)].get();
        }
    }

    // The record of a new file; its row id.
    uint64_t create(uint64_t path, int64_t size, DBLiteFileRecord& record, int64_t time = 7, bool lock = false)
    {
        // Clearing the caller's record first means the new row carries only key, size and time.
        // CreateFileRecord then fills in the rest, such as the file number, and returns the row
        // id, or 0 when the key already has a record.
        record = {};
        record.SetPathKey(pathKey(path).data());
        record.Set(kTfFileSize, uint64_t(size));
        record.Set(kTfLastWriteTime, uint64_t(time));
        return CreateFileRecord(tables_, record, lock);
    }

    // What a worker hashing a file computed: xxHash's CRC1 0x11 and CRC2
    // 0x22, no CRC3.
    static void setHashes(DBLiteFileRecord& record)
    {
        // CRC3 and its flag are set to zero explicitly, so a record passed through this helper
        // matches the row byte for byte, whatever it held before.
        record.Set(kTfHashAlgo, 4);
        record.Set(kTfCrc1, 0x11);
        record.Set(kTfHasCrc1, 1);
        record.Set(kTfCrc2, 0x22);
        record.Set(kTfHasCrc2, 1);
        record.Set(kTfCrc3, 0);
        record.Set(kTfHasCrc3, 0);
    }

    // A miss, where ReadFileRecord reports a different row id, fails the test but still returns
    // whatever ReadFileRecord left in the record.
    DBLiteFileRecord stored(uint64_t rowId)
    {
        DBLiteFileRecord record;
        EXPECT_EQ(ReadFileRecord(tables_, rowId, record).RowId, rowId);
        return record;
    }

    // The rows of a file's run in a sub-hash table.
    int32_t runLength(CacheTable which, uint32_t fileNumber)
    {
        // Counts the rows filed under `fileNumber` in field 0's index of the given sub-hash table.
        // Each FindNextRowT2 call starts after the row it is given (nullptr means from the first),
        // and a null return ends the walk. A file with no run gives 0.
        DBLiteTable& table = tables_[which];
        const DBLiteReadSection section(table);
        int32_t rows = 0;
        for (uint8_t* row = FindNextRowT2(table, 0, fileNumber, nullptr); row;
             row = FindNextRowT2(table, 0, fileNumber, row))
            ++rows;
        return rows;
    }

    uint32_t lockWord(uint64_t rowId)
    {
        DBLiteTable& tf = tables_[CacheTable::TF];
        const DBLiteReadSection section(tf);
        // The lock word taken from the row header is what the tests compare with `thisThread()`
        // when the caller holds the row, or with 0 when no one does.
        return dblite::RowHeader(tf.FileMap().RowAddress(rowId)).LockWord();
    }

    // Gives ten distinct values per seed, so runs from different seeds never compare equal. For
    // example, seed 1 and i = 3 give 1003 + 0xF000000000000000, which is 0xF0000000000003EB.
    static std::array<uint64_t, 10> imageHashes(uint64_t seed)
    {
        std::array<uint64_t, 10> hashes{};
        for (size_t i = 0; i < hashes.size(); ++i)
            hashes[i] = seed * 1000 + i + 0xF000000000000000ull;
        return hashes;
    }

    // Must stay declared before `folder_`, whose initialiser reads it.
    TempHome home_;
    QString folder_;
    // Owns the tables; `tables_` only points at them, so it must not outlive this array.
    std::array<std::unique_ptr<DBLiteTable>, kCacheTableCount> owned_;
    CacheTables tables_;
};

} // namespace

// Checks each table's field count, layout number, row sizes, file name, long name and index kinds
// against fixed figures. A minimum and maximum of the same value mark a fixed row; TM ranges from
// 47 to 747 because its texts vary in length. The maximum is compared by magnitude only, through
// std::abs.
TEST(CacheTableDefinitions, GiveTheTablesTheirRowSizesOffsetsIndexesAndNames)
{
    TempHome home;
    struct Case {
        CacheTable table;
        const char* shortName;
        uint32_t fields;
        uint16_t layout;
        int32_t minRow;
        int32_t maxRow;
        const char* longName;
    };
    const Case cases[] = {
        {CacheTable::TF, "TF", 28, 10, 132, 132, "TFILES"},  {CacheTable::TISH, "TISH", 3, 2, 32, 32, "TISH"},
        {CacheTable::TVSH, "TVSH", 6, 4, 32, 32, "TVSH"},   {CacheTable::TASH, "TASH", 2, 2, 24, 24, "TASH"},
        {CacheTable::TM, "TM", 15, 4, 47, 747, "TMETA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        const CacheTableDefinition& def = CacheTableDef(c.table);
        EXPECT_STREQ(def.ShortName, c.shortName);
        EXPECT_EQ(def.FieldCount, c.fields);
        EXPECT_EQ(def.LayoutNumber, c.layout);
        EXPECT_FALSE(def.ReuseFreeSpace);
        const auto table = tableOf(home.path(), c.table);
        EXPECT_EQ(table->MinRowSize(), c.minRow);
        EXPECT_EQ(std::abs(table->MaxRowSize()), c.maxRow);
        EXPECT_TRUE(table->TableFilePath().endsWith(QStringLiteral("/") + c.shortName + QStringLiteral(".dbl")));
        EXPECT_EQ(CacheTableLongName(c.table), QString::fromLatin1(c.longName));
        // Only the file's number (and in TF the path key and CRC2) is indexed.
        for (uint32_t field = 0; field < def.FieldCount; ++field) {
            uint32_t kind = kIndexNone;
            if (c.table == CacheTable::TF)
                kind = field == kTfPathKey ? kIndexBTreeUnique : field == kTfCrc2 ? kIndexBTreeNonUnique : kIndexNone;
            else if (field == 0)
                kind = c.table == CacheTable::TM ? kIndexBTreeUnique : kIndexBTreeUniqueT2;
            EXPECT_EQ(def.Descriptors[field].IndexKind, kind) << field;
            const bool numbered = c.table == CacheTable::TF && field == kTfFileNumber;
            EXPECT_EQ(def.Descriptors[field].AutoNumberWidth, numbered ? 4u : 0u) << field;
        }
    }

    // The in-memory record lies field for field over the table's row.
    const auto tf = tableOf(home.path(), CacheTable::TF);
    // Subtracting the row header from each field's offset must give kTfOffsets. That is what lets
    // DBLiteFileRecord::Bytes be compared directly with a stored row's data.
    for (uint32_t field = 0; field < kTfOffsets.size(); ++field) {
        EXPECT_EQ(uint32_t(tf->FieldOffsets()[field]) - dblite::kRowHeaderSize, kTfOffsets[field]) << field;
        EXPECT_EQ(CacheTableDef(CacheTable::TF).Descriptors[field].StoredSize, kTfWidths[field]) << field;
    }
    const auto tm = tableOf(home.path(), CacheTable::TM);
    // The first text of a TM row starts right after its fixed part of kTmFixedSize bytes.
    EXPECT_EQ(uint32_t(tm->FieldOffsets()[kTmFirstText]) - dblite::kRowHeaderSize, kTmFixedSize);

    // Names are kept scrambled, as the statistics read them back.
    const auto name = [](CacheTable table, uint32_t field) {
        // The stored name bytes go through Descramble before they are compared with the plain
        // names below.
        return Descramble(reinterpret_cast<const uint8_t*>(CacheTableDef(table).Descriptors[field].Name));
    };
    EXPECT_EQ(name(CacheTable::TF, kTfPathKey), QStringLiteral("PathKey"));
    EXPECT_EQ(name(CacheTable::TF, kTfHashAlgo), QStringLiteral("HashAlgo"));
    EXPECT_EQ(name(CacheTable::TVSH, kTvshFrameTimestamp), QStringLiteral("FrameTimestamp"));
    EXPECT_EQ(name(CacheTable::TM, 14), QStringLiteral("Comment"));
}

// TF and TM are closed first so that new table objects with other settings can open the same
// files; each temporary table is destroyed at the end of its statement. A layout number of 9
// instead of the definition's gives kTableBadVersion, and 14 fields instead of 15 give
// kTableBadLayout. The final open, with the definition as it is, shows that neither refused open
// harmed the file.
TEST_F(CacheRows, AFileMadeByAnotherDefinitionFailsItsHeaderCheck)
{
    ASSERT_EQ(CloseTable(tables_[CacheTable::TF]), kTableOk);
    ASSERT_EQ(CloseTable(tables_[CacheTable::TM]), kTableOk);
    EXPECT_EQ(OpenTable(*tableOf(folder_, CacheTable::TF, 9), 1, 0), kTableBadVersion);
    EXPECT_EQ(OpenTable(*tableOf(folder_, CacheTable::TM, 0, 14), 1, 0), kTableBadLayout);
    EXPECT_EQ(OpenTable(*tableOf(folder_, CacheTable::TF), 1, 0), kTableOk);
}

TEST_F(CacheRows, RecordsAreNumberedFromOneOnePerPath)
{
    // CRC1 and file number are set before the create only to show they are discarded: the record
    // comes back with number 1 and no CRC1.
    DBLiteFileRecord first;
    first.Set(kTfCrc1, 99);
    first.Set(kTfHasCrc1, 1);
    first.Set(kTfFileNumber, 77);
    first.SetPathKey(pathKey(1).data());
    first.Set(kTfFileSize, 10);
    first.Set(kTfLastWriteTime, 20);
    const uint64_t firstRow = CreateFileRecord(tables_, first, false);
    ASSERT_NE(firstRow, 0u);
    EXPECT_EQ(first.FileNumber(), 1u);
    EXPECT_EQ(first.Get(kTfCrc1), 0u) << "a new record holds nothing but key, size and time";
    EXPECT_EQ(first.Get(kTfHasCrc1), 0u);
    EXPECT_EQ(stored(firstRow).Bytes, first.Bytes);

    DBLiteFileRecord second;
    // The last argument asks for the row to be held, so its lock word carries the calling thread.
    const uint64_t secondRow = create(2, 30, second, 40, true);
    EXPECT_EQ(second.FileNumber(), 2u);
    EXPECT_EQ(lockWord(secondRow), thisThread());

    DBLiteFileRecord again;
    // A second record for path 1 is refused with row id 0, and the row count stays at 2.
    EXPECT_EQ(create(1, 11, again), 0u) << "one record per path key";
    EXPECT_EQ(tables_[CacheTable::TF].Header().RowCount(), 2u);

    DBLiteFileRecord found;
    const CacheRecordRead read = FindFileRecord(tables_, pathKey(2).data(), &found);
    EXPECT_EQ(read.RowId, secondRow);
    EXPECT_FALSE(read.HeldByOther) << "held by the caller itself";
    EXPECT_EQ(found.Bytes, second.Bytes);
    EXPECT_EQ(FindFileRecord(tables_, pathKey(3).data(), nullptr).RowId, 0u);
    EXPECT_EQ(FindFileRecord(tables_, pathKey(1).data(), nullptr).RowId, firstRow);
    // An id eight bytes into a row does not start a record, and 1 << 30 lies past the rows; both
    // read as id 0.
    EXPECT_EQ(ReadFileRecord(tables_, firstRow + 8, found).RowId, 0u) << "not a record's id";
    EXPECT_EQ(ReadFileRecord(tables_, 1u << 30, found).RowId, 0u);
}

// Pages of the mapping given back to the kernel come back with what was
// written into them, and what is written afterwards reaches the file too.
TEST_F(CacheRows, ReleasedMappedPagesLoseNoWrittenRow)
{
    // About half the rows receive hashes afterwards, so that both plain rows and rewritten rows
    // pass through a release of the pages.
    constexpr uint64_t kFiles = 2000; // rows over some fifty pages
    std::vector<uint64_t> rows;
    for (uint64_t path = 1; path <= kFiles; ++path) {
        DBLiteFileRecord record;
        rows.push_back(create(path, int64_t(path * 3), record));
        ASSERT_NE(rows.back(), 0u);
        if (path % 2 == 0) {
            setHashes(record);
            ASSERT_TRUE(WriteFileRecord(tables_, rows.back(), record));
        }
    }
    DBLiteTable& tf = tables_[CacheTable::TF];
    // Releasing the pages is done under a shared hold of the table's lock, so no writer moves the
    // mapping while its pages are given back.
    const auto release = [&tf] {
        const std::shared_lock read(tf.RwLock());
        tf.FileMap().ReleaseMappedPages();
    };
    release();
    for (uint64_t path = 1; path <= kFiles; ++path) {
        const DBLiteFileRecord record = stored(rows[path - 1]);
        ASSERT_EQ(record.Get(kTfFileSize), path * 3) << path;
        ASSERT_EQ(record.Get(kTfCrc2), path % 2 == 0 ? 0x22u : 0u) << path;
    }

    // A write made after a release must also reach the file. Closing and reopening at level 2
    // reads it back from disk together with earlier rows.
    DBLiteFileRecord last = stored(rows.back());
    last.Set(kTfCrc3, 0x33);
    last.Set(kTfHasCrc3, 1);
    ASSERT_TRUE(WriteFileRecord(tables_, rows.back(), last));
    release();
    ASSERT_EQ(CloseTable(tf), kTableOk);
    ASSERT_EQ(OpenTable(tf, 2, 0), kTableOk);
    EXPECT_EQ(stored(rows.back()).Get(kTfCrc3), 0x33u);
    EXPECT_EQ(stored(rows[0]).Get(kTfFileSize), 3u);
    EXPECT_EQ(stored(rows[1]).Get(kTfCrc2), 0x22u);
}

// The two promises fix the order of events: the main thread checks only after the holder has
// locked the row, and the holder unlocks only after those checks. While another live thread holds
// the row, the lookup still returns the row id but flags HeldByOther and leaves the copy
// untouched, so the 555 survives.
TEST_F(CacheRows, ARecordHeldByAnotherRunningThreadIsNotRead)
{
    DBLiteFileRecord record;
    const uint64_t rowId = create(1, 10, record);
    DBLiteTable& tf = tables_[CacheTable::TF];
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        RegisterThread(tf);
        LockRow(tf, rowId, 0);
        locked.set_value();
        release.get_future().wait();
        UnlockRow(tf, rowId);
        UnregisterThread(tf);
    });
    locked.get_future().wait();
    DBLiteFileRecord copy;
    copy.Set(kTfFileSize, 555);
    const CacheRecordRead read = FindFileRecord(tables_, pathKey(1).data(), &copy);
    EXPECT_EQ(read.RowId, rowId);
    EXPECT_TRUE(read.HeldByOther);
    EXPECT_EQ(copy.Get(kTfFileSize), 555u) << "the copy keeps what it held";
    EXPECT_TRUE(ReadFileRecord(tables_, rowId, copy).HeldByOther);
    release.set_value();
    holder.join();

    // A holder that ended without giving the row back holds nothing.
    std::thread([&] {
        RegisterThread(tf);
        LockRow(tf, rowId, 0);
    }).join();
    EXPECT_NE(lockWord(rowId), 0u);
    EXPECT_FALSE(ReadFileRecord(tables_, rowId, copy).HeldByOther);
    EXPECT_EQ(copy.Get(kTfFileSize), 10u);
}

TEST_F(CacheRows, RenewingAnObsoleteRecordKeepsKeyAndNumberAndDropsEverythingElse)
{
    DBLiteFileRecord record;
    // Time 5 and size 100 become the stamp that the first renewal below repeats unchanged.
    const uint64_t rowId = create(1, 100, record, 5);
    DBLiteFileRecord otherFile;
    const uint64_t otherRow = create(2, 100, otherFile, 5);
    const uint32_t number = record.FileNumber();
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc1, 0xAB, 4));
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc3, 0xCD, 4));
    record.Set(kTfWidth, 640);
    record.Set(kTfSubHashCount, 10);
    ASSERT_TRUE(WriteMediaInfo(tables_, rowId, record, kImageFingerprintFields));
    ASSERT_TRUE(WriteProcessState(tables_, rowId, record, 1));
    // Rows under the number in every sub-hash table, as a file whose kind
    // changed would leave them, and a metadata row.
    ASSERT_TRUE(InsertImageSubHashes(tables_, number, imageHashes(1)));
    ASSERT_TRUE(InsertAudioSubHash(tables_, number, {}));
    const CacheVideoFrame frame{0, true, false, 40, 41};
    ASSERT_TRUE(InsertVideoFrames(tables_, number, std::span(&frame, 1)));
    ASSERT_EQ(InsertMetadataRow(tables_, rowId, record, {}), CacheMetadataInsert::Stored);
    ASSERT_TRUE(InsertImageSubHashes(tables_, otherFile.FileNumber(), imageHashes(2)));
    ASSERT_EQ(InsertMetadataRow(tables_, otherRow, otherFile, {}), CacheMetadataInsert::Stored);

    DBLiteFileRecord copy;
    // The stamp lists size, time and two further figures. The first call repeats the record's size
    // and time and is not renewed; the second changes only the time from 5 to 6.
    CacheRenewal renewal = RenewFileRecord(tables_, pathKey(1).data(), {100, 5, 0, 0}, copy);
    EXPECT_EQ(renewal.RowId, rowId);
    EXPECT_FALSE(renewal.Renewed) << "size and time as recorded";
    EXPECT_EQ(copy.Bytes, record.Bytes);

    renewal = RenewFileRecord(tables_, pathKey(1).data(), {100, 6, 0, 0}, copy);
    EXPECT_EQ(renewal.RowId, rowId);
    EXPECT_TRUE(renewal.Renewed);
    EXPECT_EQ(std::memcmp(copy.PathKey(), pathKey(1).data(), 16), 0);
    EXPECT_EQ(copy.FileNumber(), number);
    EXPECT_EQ(copy.Get(kTfFileSize), 100u);
    EXPECT_EQ(copy.Get(kTfLastWriteTime), 6u);
    // Every field from CRC1 through the codec id must be zero after renewal; only key, number,
    // size and time remain.
    for (uint32_t field = kTfCrc1; field <= kTfCodecId; ++field)
        EXPECT_EQ(copy.Get(TfField(field)), 0u) << field;
    EXPECT_EQ(stored(rowId).Bytes, copy.Bytes);
    for (const CacheTable table : {CacheTable::TISH, CacheTable::TVSH, CacheTable::TASH})
        EXPECT_EQ(runLength(table, number), 0);
    CacheMetadataRow metadata;
    EXPECT_FALSE(ReadMetadataRow(tables_, number, metadata));
    EXPECT_FALSE(CachedContentHashes(copy, 4).HasCrc1);
    // The CRC2 index no longer lists the record.
    EXPECT_EQ(FindSameContentRecord(tables_, otherRow, record, 4), 0u);

    // Another file's rows stay; a size change renews as well; no record, no renewal.
    EXPECT_EQ(runLength(CacheTable::TISH, otherFile.FileNumber()), 10);
    EXPECT_TRUE(ReadMetadataRow(tables_, otherFile.FileNumber(), metadata));
    // Path 2 was recorded with size 100, so the stamp's size of 101 alone is enough to renew it.
    // Path 3 has no record, which gives row id 0 and no renewal.
    EXPECT_TRUE(RenewFileRecord(tables_, pathKey(2).data(), {101, 5, 0, 0}, copy).Renewed);
    renewal = RenewFileRecord(tables_, pathKey(3).data(), {1, 1, 0, 0}, copy);
    EXPECT_EQ(renewal.RowId, 0u);
    EXPECT_FALSE(renewal.Renewed);
}

// The one test of a stored record: any byte changed since it was written
// makes it damaged; a sound one is current only for the stamp it was made
// with, each of the four figures on its own.
TEST(CacheRecordCheck, EveryByteAndEveryFigureOfTheStampCounts)
{
    // The record's bytes are filled with a running pattern, then stamped and sealed. Sealing comes
    // last, since any byte changed after it must read as damaged. Each of the four figures is then
    // changed on its own and must give Obsolete.
    const CacheFileStamp stamp{100, 5, 7, 9};
    DBLiteFileRecord record;
    for (size_t i = 0; i < record.Bytes.size(); ++i)
        record.Bytes[i] = uint8_t(i * 37 + 1);
    SetFileStamp(record, stamp);
    record.Seal();
    EXPECT_EQ(CheckFileRecord(record, stamp), CacheRecordState::Current);
    const struct {
        const char* Name;
        CacheFileStamp File;
    } others[] = {{"size", {101, 5, 7, 9}}, {"time", {100, 6, 7, 9}}, {"change time", {100, 5, 8, 9}},
                  {"inode", {100, 5, 7, 10}}};
    for (const auto& other : others)
        EXPECT_EQ(CheckFileRecord(record, other.File), CacheRecordState::Obsolete) << other.Name;
    // Every byte, including whatever Seal wrote, is flipped with three masks in turn, which makes
    // three damaged copies per byte of the record.
    for (size_t at = 0; at < record.Bytes.size(); ++at)
        for (const uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            DBLiteFileRecord damaged = record;
            damaged.Bytes[at] ^= flip;
            EXPECT_EQ(CheckFileRecord(damaged, stamp), CacheRecordState::Damaged) << at << " " << int(flip);
        }
    // A record of zeros, as a torn write might leave, is no record.
    EXPECT_EQ(CheckFileRecord(DBLiteFileRecord{}, CacheFileStamp{}), CacheRecordState::Damaged);
}

// A damaged record is emptied like an obsolete one, but its number may be
// another file's: it takes a new one and leaves the old number's rows alone.
TEST_F(CacheRows, RenewingADamagedRecordGivesItANewNumber)
{
    // CRC1 is written through WriteContentHash and therefore sealed. The in-memory copy is then
    // changed to 0xAC and written with a raw UpdateRow, which leaves the row's seal out of step
    // with its bytes.
    DBLiteFileRecord record;
    const uint64_t rowId = create(1, 100, record, 5);
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc1, 0xAB, 4));
    const uint32_t number = record.FileNumber();
    ASSERT_TRUE(InsertImageSubHashes(tables_, number, imageHashes(1)));
    // The row's bytes changed behind the program's back.
    record.Set(kTfCrc1, 0xAC);
    {
        DBLiteTable& tf = tables_[CacheTable::TF];
        const DBLiteWriteSection section(tf);
        ASSERT_TRUE(UpdateRow(tf, tf.FileMap().RowAddress(rowId), record.Bytes.data()));
    }
    DBLiteFileRecord copy;
    const CacheFileStamp stamp{100, 5, 0, 0};
    // The stamp matches the recorded size and time, so only the damage causes the renewal. The
    // record gets a new number, the ten TISH rows under the old number stay, and the renewed row
    // is sealed again: it checks as Current for the same stamp.
    const CacheRenewal renewal = RenewFileRecord(tables_, pathKey(1).data(), stamp, copy);
    EXPECT_EQ(renewal.RowId, rowId);
    EXPECT_TRUE(renewal.Renewed);
    EXPECT_TRUE(renewal.Damaged);
    EXPECT_NE(copy.FileNumber(), number);
    EXPECT_EQ(copy.Get(kTfHasCrc1), 0u);
    EXPECT_EQ(runLength(CacheTable::TISH, number), 10);
    EXPECT_EQ(stored(rowId).Bytes, copy.Bytes);
    EXPECT_EQ(CheckFileRecord(stored(rowId), stamp), CacheRecordState::Current);
}

TEST_F(CacheRows, ASmallFilesFirstBlockHashIsAlsoItsWholeFileHash)
{
    struct Case {
        int64_t size;
        bool crc2;
    };
    // Sizes 0 and 4096 give a CRC2 equal to the CRC1 written; 4097 and 1 MiB do not. This places
    // the boundary between 4096 and 4097 bytes.
    const Case cases[] = {{0, true}, {4096, true}, {4097, false}, {1 << 20, false}};
    uint64_t path = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DBLiteFileRecord record;
        const uint64_t rowId = create(++path, c.size, record);
        ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc1, 0x1234, 2));
        const CacheContentHashes hashes = CachedContentHashes(stored(rowId), 2);
        EXPECT_TRUE(hashes.HasCrc1);
        EXPECT_EQ(hashes.Crc1, 0x1234u);
        EXPECT_EQ(hashes.HasCrc2, c.crc2);
        EXPECT_EQ(hashes.Crc2, c.crc2 ? 0x1234u : 0u);
        EXPECT_EQ(stored(rowId).Bytes, record.Bytes);
    }
}

TEST_F(CacheRows, HashesOfAnotherAlgorithmCountAsAbsent)
{
    // Algorithms 1, 2 and 3 are kept as they are, and every other value shown, including 0 and
    // negatives, becomes 4.
    EXPECT_EQ(CacheHashAlgorithm(1), 1);
    EXPECT_EQ(CacheHashAlgorithm(2), 2);
    EXPECT_EQ(CacheHashAlgorithm(3), 3);
    for (const int32_t other : {0, 4, 5, -1, 1000})
        EXPECT_EQ(CacheHashAlgorithm(other), 4) << other;

    DBLiteFileRecord record;
    const uint64_t rowId = create(1, 100000, record);
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc2, 22, 4));
    // Algorithm 9 becomes 4, the same as the CRC2 just written, so both hashes are kept under
    // algorithm 4. A read asking for 0 is likewise treated as 4 and finds them, while a read
    // asking for 1 finds neither and reports a value of 0.
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc3, 33, 9)); // 9 is xxHash as well
    EXPECT_EQ(record.Get(kTfHashAlgo), 4u);
    CacheContentHashes hashes = CachedContentHashes(record, 0);
    EXPECT_TRUE(hashes.HasCrc2 && hashes.HasCrc3);
    EXPECT_FALSE(hashes.HasCrc1);
    EXPECT_EQ(hashes.Crc3, 33u);
    hashes = CachedContentHashes(record, 1);
    EXPECT_FALSE(hashes.HasCrc2 || hashes.HasCrc3);
    EXPECT_EQ(hashes.Crc2, 0u);

    // A hash of another algorithm drops the record's others.
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc1, 11, 1));
    const DBLiteFileRecord now = stored(rowId);
    EXPECT_EQ(now.Bytes, record.Bytes);
    EXPECT_EQ(now.Get(kTfHashAlgo), 1u);
    EXPECT_EQ(now.Get(kTfHasCrc2), 0u);
    EXPECT_EQ(now.Get(kTfHasCrc3), 0u);
    EXPECT_EQ(now.Get(kTfCrc2), 0u);
    hashes = CachedContentHashes(now, 1);
    EXPECT_TRUE(hashes.HasCrc1);
    EXPECT_FALSE(hashes.HasCrc2 || hashes.HasCrc3);

    // A record whose algorithm is unknown has no hashes.
    DBLiteFileRecord unknown = now;
    // With 0 stored as the algorithm, no requested algorithm, not even 0 or 4, yields a CRC1.
    unknown.Set(kTfHashAlgo, 0);
    for (const int32_t algo : {0, 1, 2, 3, 4})
        EXPECT_FALSE(CachedContentHashes(unknown, algo).HasCrc1) << algo;

    EXPECT_FALSE(WriteContentHash(tables_, rowId + 1, record, CacheHash::Crc1, 1, 1)) << "not a record's id";
}

// CreateFileRecordWithHashes keeps only key, size, time and the hash fields. Process state and
// width are zeroed in the caller's record as well, which is why its bytes still equal the stored
// row. The difference in ExclusiveTakes shows the whole creation took TF's lock exclusively once.
TEST_F(CacheRows, ARecordMadeWithItsHashesTakesOneExclusiveSection)
{
    DBLiteTable& tf = tables_[CacheTable::TF];
    DBLiteFileRecord record;
    record.SetPathKey(pathKey(1).data());
    record.Set(kTfFileSize, 100000);
    record.Set(kTfLastWriteTime, 7);
    setHashes(record);
    record.Set(kTfProcessState, 3); // not a hash field: not kept
    record.Set(kTfWidth, 640);

    const uint64_t takes = tf.RwLock().ExclusiveTakes();
    const uint64_t rowId = CreateFileRecordWithHashes(tables_, record);
    ASSERT_NE(rowId, 0u);
    EXPECT_EQ(tf.RwLock().ExclusiveTakes() - takes, 1u);
    EXPECT_EQ(lockWord(rowId), 0u) << "the row is not held";
    EXPECT_EQ(record.Get(kTfProcessState), 0u);
    EXPECT_EQ(record.Get(kTfWidth), 0u);
    EXPECT_NE(record.FileNumber(), 0u);
    EXPECT_EQ(stored(rowId).Bytes, record.Bytes);
    const CacheContentHashes hashes = CachedContentHashes(record, 4);
    EXPECT_TRUE(hashes.HasCrc1 && hashes.HasCrc2 && !hashes.HasCrc3);
    {
        const DBLiteReadSection section(tf);
        // CRC2 0x22 is found in the index, while a lookup for 0 finds nothing, because a record is
        // listed only when it has a whole-file hash.
        EXPECT_EQ(FindKey(tf, kTfCrc2, 0x22).RowId, rowId) << "the whole-file hash is indexed";
        EXPECT_EQ(FindKey(tf, kTfCrc2, 0).RowId, 0u) << "never listed without a hash";
    }

    // A key that has its record already makes none, and leaves it as it was.
    DBLiteFileRecord again = record;
    again.Set(kTfCrc1, 0x33);
    // The key already has a record, so the call returns 0, and the existing row keeps the bytes it
    // had, not CRC1 0x33.
    EXPECT_EQ(CreateFileRecordWithHashes(tables_, again), 0u);
    EXPECT_EQ(stored(rowId).Bytes, record.Bytes);
}

// Workers hashing at once make their records side by side, each path by two
// of them: one record per path, made by one of the two with its own number,
// its copy holding what the row holds; the other is told none was made. Half
// of them queue sixteen records before waiting for them, as a worker that
// hashes on meanwhile does.
TEST_F(CacheRows, RecordsMadeWithHashesByManyThreadsAtOnceAreOnePerPath)
{
    DBLiteTable& tf = tables_[CacheTable::TF];
    constexpr int kThreads = 8;
    constexpr int kPaths = 200;
    struct Made {
        uint64_t path = 0;
        uint64_t rowId = 0;
        DBLiteFileRecord record;
    };
    std::vector<std::vector<Made>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            RegisterThread(tf);
            // Threads t and t + 4 make the same paths, in opposite orders.
            std::deque<CacheRecordCreation> queued;
            // Each queued entry was pushed into `made` in the same order as it was queued, so the
            // q-th queued item corresponds to position size - queued + q in this thread's list.
            // Wait returns the row id, or 0 when the other thread made the record.
            const auto waitQueued = [&] {
                std::vector<Made>& mine = made[size_t(t)];
                for (size_t q = 0; q < queued.size(); ++q) {
                    Made& m = mine[mine.size() - queued.size() + q];
                    m.rowId = queued[q].Wait();
                    m.record = queued[q].Record();
                }
                queued.clear();
            };
            for (int i = 0; i < kPaths; ++i) {
                Made m;
                // Threads t and t + 4 share a block of 200 paths and walk it from opposite ends.
                // For example, t = 1 and i = 0 give path 201, while t = 5 and i = 0 give 1 * 200 +
                // 199 + 1 = 400.
                m.path = uint64_t((t % 4) * kPaths + (t < 4 ? i : kPaths - 1 - i) + 1);
                m.record.SetPathKey(pathKey(m.path).data());
                m.record.Set(kTfFileSize, 100000 + m.path);
                m.record.Set(kTfLastWriteTime, 7);
                setHashes(m.record);
                // Threads 0 to 3 create records directly; threads 4 to 7 queue them and wait in
                // batches of 16, plus a final partial batch.
                if (t < 4) {
                    m.rowId = CreateFileRecordWithHashes(tables_, m.record);
                    made[size_t(t)].push_back(m);
                    continue;
                }
                queued.emplace_back(tables_, m.record);
                made[size_t(t)].push_back(m);
                if (queued.size() == 16)
                    waitQueued();
            }
            waitQueued();
            UnregisterThread(tf);
        });
    for (std::thread& thread : threads)
        thread.join();

    std::map<uint64_t, int> madePerPath;
    std::set<uint32_t> numbers;
    for (const auto& list : made)
        for (const Made& m : list) {
            if (m.rowId == 0)
                continue;
            // The map's operator[] inserts 0 for any path that no thread made, so the check below
            // also catches paths with no record.
            ++madePerPath[m.path];
            numbers.insert(m.record.FileNumber());
            EXPECT_EQ(stored(m.rowId).Bytes, m.record.Bytes) << m.path;
            EXPECT_EQ(FindFileRecord(tables_, pathKey(m.path).data(), nullptr).RowId, m.rowId) << m.path;
        }
    for (uint64_t path = 1; path <= 4 * kPaths; ++path)
        EXPECT_EQ(madePerPath[path], 1) << path;
    EXPECT_EQ(numbers.size(), size_t(4 * kPaths)) << "every record its own number";
    EXPECT_EQ(tf.Header().RowCount(), uint64_t(4 * kPaths));
    const DBLiteReadSection section(tf);
    // All 800 records carry CRC2 0x22, so that single key must list every one of them.
    EXPECT_EQ(FindKey(tf, kTfCrc2, 0x22).Rows->Count, 4 * kPaths);
}

TEST_F(CacheRows, HashesWrittenAtTheGiveBackReachRowAndIndexInOneExclusiveSection)
{
    DBLiteTable& tf = tables_[CacheTable::TF];
    DBLiteFileRecord record;
    // The row is created held by this thread, as a worker's row would be while it hashes.
    const uint64_t rowId = create(1, 100000, record, 7, true);
    ASSERT_EQ(lockWord(rowId), thisThread());

    // What a worker holding the row computed: hashes of another algorithm
    // than a first hash left in the row, which they replace.
    ASSERT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc3, 5, 1));
    setHashes(record);
    record.Set(kTfProcessState, 2); // not a hash field: not written

    const uint64_t takes = tf.RwLock().ExclusiveTakes();
    // Writing the hashes and giving the row back happen under a single exclusive take. The process
    // state of 2 is not written, so the test zeroes it in its own copy before comparing bytes with
    // the row.
    EXPECT_TRUE(WriteContentHashesAndUnlock(tables_, rowId, record));
    EXPECT_EQ(tf.RwLock().ExclusiveTakes() - takes, 1u);
    EXPECT_EQ(lockWord(rowId), 0u) << "the row is given back";
    const DBLiteFileRecord now = stored(rowId);
    EXPECT_EQ(now.Get(kTfProcessState), 0u);
    record.Set(kTfProcessState, 0);
    EXPECT_EQ(now.Bytes, record.Bytes);
    {
        const DBLiteReadSection section(tf);
        EXPECT_EQ(FindKey(tf, kTfCrc2, 0x22).RowId, rowId) << "the whole-file hash is indexed";
    }

    // A row id that no longer names a record takes nothing.
    EXPECT_FALSE(WriteContentHashesAndUnlock(tables_, rowId + 8, record));
}

TEST_F(CacheRows, MediaInformationAndProcessStateAreWrittenAsTheRulesSay)
{
    DBLiteFileRecord record;
    const uint64_t rowId = create(1, 100, record);
    record.Set(kTfDurationMs, 61000);
    record.Set(kTfRate, 29970);
    record.Set(kTfCodecId, 27);
    // A rotation of 90 is stored as orientation 8, as the rotation table at the end of this test
    // confirms.
    record.Set(kTfOrientation, CacheOrientationOfRotation(90));
    record.Set(kTfWidth, 1920);
    record.Set(kTfHeight, 1080);
    record.Set(kTfBitRate, 8000000);
    record.Set(kTfBitsOrChannels, 2);
    record.Set(kTfSubHashCount, 31);
    ASSERT_TRUE(WriteMediaInfo(tables_, rowId, record, kVideoFingerprintFields));
    EXPECT_EQ(record.Get(kTfHasInfo), 1u);
    EXPECT_EQ(record.Get(kTfOrientation), 8u);
    EXPECT_EQ(stored(rowId).Bytes, record.Bytes);

    // Only media fields go through this door.
    record.Set(kTfCrc1, 5);
    // The list mixes a media field with CRC1. The call is refused, and the stored CRC1 stays 0.
    const TfField notMedia[] = {kTfWidth, kTfCrc1};
    EXPECT_FALSE(WriteMediaInfo(tables_, rowId, record, notMedia));
    EXPECT_EQ(stored(rowId).Get(kTfCrc1), 0u);
    record.Set(kTfCrc1, 0);

    // A state write returns true only when it changes the state. Repeating 1 returns false, and
    // the not-processable state is also refused here while the state is 1, so both record and row
    // keep 1.
    EXPECT_TRUE(WriteProcessState(tables_, rowId, record, 1));
    EXPECT_FALSE(WriteProcessState(tables_, rowId, record, 1)) << "unchanged: not written";
    EXPECT_FALSE(WriteProcessState(tables_, rowId, record, kCacheStateNotProcessable));
    EXPECT_EQ(record.Get(kTfProcessState), 1u);
    EXPECT_EQ(stored(rowId).Get(kTfProcessState), 1u);
    EXPECT_TRUE(WriteProcessState(tables_, rowId, record, 0));
    EXPECT_EQ(stored(rowId).Bytes, record.Bytes);
    EXPECT_EQ(record.Get(kTfSpare15), 0u);

    // In these cases only 90, 180, 270 and -90 map to an orientation other than 1; 0, 45 and -270
    // all give 1.
    const std::pair<int32_t, uint8_t> rotations[] = {{90, 8}, {180, 3}, {270, 6}, {-90, 6}, {0, 1}, {45, 1}, {-270, 1}};
    for (const auto& [degrees, orientation] : rotations)
        EXPECT_EQ(CacheOrientationOfRotation(degrees), orientation) << degrees;
}

TEST_F(CacheRows, SubHashRunsComeBackInOrderAndShortRunsReadShort)
{
    // Images: ten rows; a caller may read only the first ones.
    ASSERT_TRUE(InsertImageSubHashes(tables_, 1, imageHashes(1)));
    std::array<uint64_t, 10> hashes{};
    // The count read is limited by the array size: ten for a ten-slot array, five for a five-slot
    // one.
    EXPECT_EQ(ReadImageSubHashes(tables_, 1, hashes), 10);
    EXPECT_EQ(hashes, imageHashes(1));
    std::array<uint64_t, 5> firstFive{};
    EXPECT_EQ(ReadImageSubHashes(tables_, 1, firstFive), 5);
    EXPECT_TRUE(std::equal(firstFive.begin(), firstFive.end(), imageHashes(1).begin()));
    // Storing again replaces the run, so the count stays that of one run.
    ASSERT_TRUE(InsertImageSubHashes(tables_, 1, imageHashes(7)));
    EXPECT_EQ(runLength(CacheTable::TISH, 1), 10);
    EXPECT_EQ(ReadImageSubHashes(tables_, 1, hashes), 10);
    EXPECT_EQ(hashes, imageHashes(7));

    // Audio: 24 words, or none for a file without an audio sub-hash.
    std::array<uint32_t, 24> words{};
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint32_t(0x80000000u + i);
    ASSERT_TRUE(InsertAudioSubHash(tables_, 2, words));
    std::array<uint32_t, 24> read{};
    EXPECT_EQ(ReadAudioSubHash(tables_, 2, read), 24);
    EXPECT_EQ(read, words);
    // File 3 has no audio run, so 0 words are read. File 2 has only audio rows, so no image hashes
    // are read for it.
    EXPECT_EQ(ReadAudioSubHash(tables_, 3, read), 0);
    EXPECT_EQ(ReadImageSubHashes(tables_, 2, hashes), 0) << "audio rows are not image rows";

    // A run cut short reads short.
    DBLiteTable& tash = tables_[CacheTable::TASH];
    {
        const DBLiteWriteSection section(tash);
        // Twelve raw rows under file number 4, each holding the number and one word, make an audio
        // run shorter than 24; the read reports the 12 rows actually present.
        for (uint32_t i = 0; i < 12; ++i) {
            std::array<uint32_t, 2> row = {4, i};
            ASSERT_NE(InsertRow(tash, row.data(), 0, false), nullptr);
        }
    }
    EXPECT_EQ(ReadAudioSubHash(tables_, 4, read), 12);
}

TEST_F(CacheRows, VideoFramesKeepTheirWindowsAndBothFlags)
{
    const std::vector<CacheVideoFrame> frames = {
        {0, false, false, 10, 0xAAAA0001}, {0, true, false, 20, 0xAAAA0002}, {0, false, true, 30, 0xAAAA0003},
        {0, true, true, 40, 0xAAAA0004},   {1, true, true, 5, 0xBBBB0001},   {1, false, false, 15, 0xBBBB0002},
    };
    ASSERT_TRUE(InsertVideoFrames(tables_, 9, frames));
    // The frames come back in the order they were stored, and the count argument limits how many
    // are read: 2 gives two frames.
    EXPECT_EQ(ReadVideoFrames(tables_, 9, int32_t(frames.size())), frames);
    EXPECT_EQ(ReadVideoFrames(tables_, 9, 2).size(), 2u) << "as many as the record counts";

    // The flag byte as stored: 0 and 1 as they are, 2 and 3 with the second flag.
    DBLiteTable& tvsh = tables_[CacheTable::TVSH];
    std::vector<uint64_t> stored;
    {
        const DBLiteReadSection section(tvsh);
        for (uint8_t* row = FindNextRowT2(tvsh, 0, 9, nullptr); row; row = FindNextRowT2(tvsh, 0, 9, row))
            stored.push_back(GetFieldValue(tvsh, row, kTvshFrameFlags));
    }
    // The first flag is bit 0 and the second bit 1, so (false, false), (true, false), (false,
    // true) and (true, true) are stored as 0, 1, 2 and 3.
    EXPECT_EQ(stored, (std::vector<uint64_t>{0, 1, 2, 3, 3, 0}));

    // A fingerprint without frame entries stores no row.
    ASSERT_TRUE(InsertVideoFrames(tables_, 10, {}));
    EXPECT_EQ(runLength(CacheTable::TVSH, 10), 0);
    EXPECT_TRUE(ReadVideoFrames(tables_, 10, 0).empty());
}

TEST_F(CacheRows, TheMetadataRowKeepsFortyNineCharactersPerTextAndOneRowPerFile)
{
    DBLiteFileRecord record;
    const uint64_t rowId = create(1, 100, record);
    CacheMetadataRow metadata;
    metadata.FileNumber = 999; // the record's number is the one stored
    metadata.DateTaken = 4000000000u;
    metadata.Year = 1999;
    metadata.Track = 7;
    metadata.Title = QString(60, QChar(u'T'));
    // A surrogate pair across the 49th character goes whole or not at all.
    metadata.Comment = QString(48, QChar(u'c')) + QString::fromUtf8("\xF0\x9F\x8E\xB5") + QStringLiteral("x");
    metadata.Artist = QStringLiteral("Ärtist");
    metadata.DeviceModel = QStringLiteral("Model");

    // Storing the row also sets the record's metadata flag, and that flag is written to the TF row
    // too, since the bytes still match.
    ASSERT_EQ(InsertMetadataRow(tables_, rowId, record, metadata), CacheMetadataInsert::Stored);
    EXPECT_EQ(record.Get(kTfHasMetadata), 1u);
    EXPECT_EQ(stored(rowId).Bytes, record.Bytes);

    CacheMetadataRow read;
    ASSERT_TRUE(ReadMetadataRow(tables_, record.FileNumber(), read));
    EXPECT_EQ(read.FileNumber, record.FileNumber());
    EXPECT_EQ(read.DateTaken, 4000000000u);
    // No position was given, so latitude and longitude read back as -32768.0 and altitude as
    // 0x8000.
    EXPECT_EQ(read.Latitude, -32768.0f) << "no GPS data";
    EXPECT_EQ(read.Longitude, -32768.0f);
    EXPECT_EQ(read.Altitude, 0x8000);
    EXPECT_EQ(read.Year, 1999);
    EXPECT_EQ(read.Track, 7);
    EXPECT_EQ(read.Title, QString(49, QChar(u'T')));
    EXPECT_EQ(read.Comment, QString(48, QChar(u'c')));
    EXPECT_EQ(read.Artist, metadata.Artist);
    EXPECT_EQ(read.DeviceModel, metadata.DeviceModel);
    EXPECT_TRUE(read.DeviceSerial.isEmpty());

    // The row is exactly as long as its texts: 45 bytes and two per character.
    DBLiteTable& tm = tables_[CacheTable::TM];
    {
        const DBLiteReadSection section(tm);
        uint8_t* row = FindRow(tm, kTmFileNumber, record.FileNumber());
        ASSERT_NE(row, nullptr);
        // The texts hold 5 (model) + 49 (title) + 6 (artist) + 48 (comment) = 108 characters, so
        // the row's data size is 45 + 216 = 261 bytes.
        EXPECT_EQ(dblite::RowHeader(row).DataSize(), 45 + 2 * (5 + 49 + 6 + 48));
        EXPECT_EQ(GetFieldValue(tm, row, kTmSpare5), 0u);
    }

    // A second row for the file is refused; the first stays.
    CacheMetadataRow second;
    second.Title = QStringLiteral("Other");
    second.Latitude = 48.5f;
    EXPECT_EQ(InsertMetadataRow(tables_, rowId, record, second), CacheMetadataInsert::Kept);
    ASSERT_TRUE(ReadMetadataRow(tables_, record.FileNumber(), read));
    EXPECT_EQ(read.Title, QString(49, QChar(u'T')));
    EXPECT_EQ(tm.Header().RowCount(), 1u);

    // A file without a row: nothing read, the record left as it was.
    CacheMetadataRow untouched;
    untouched.Year = 5;
    // When no row exists the call returns false, and the output keeps what it held, Year 5 here.
    EXPECT_FALSE(ReadMetadataRow(tables_, 12345, untouched));
    EXPECT_EQ(untouched.Year, 5);
}

namespace {

// Records listed under one CRC2: the own file first, then others that
// differ in one way each from a usable one.
class SameContent : public CacheRows {
protected:
    static constexpr uint64_t kHash = 0x0123456789ABCDEFull;
    static constexpr int64_t kSize = 5000;

    // Each record's time and CRC1 equal its path and its width is 100 + path, so a taken-over
    // record shows which source it came from. All records share the CRC2 kHash. `subHashes` sets
    // the fingerprint count, and 0 means the record has no fingerprint.
    uint64_t hashed(uint64_t path, int64_t size, DBLiteFileRecord& record, uint16_t subHashes, int32_t algo = 4)
    {
        const uint64_t rowId = create(path, size, record, int64_t(path));
        EXPECT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc1, path, algo));
        EXPECT_TRUE(WriteContentHash(tables_, rowId, record, CacheHash::Crc2, kHash, algo));
        record.Set(kTfSubHashCount, subHashes);
        record.Set(kTfWidth, 100 + path);
        EXPECT_TRUE(WriteMediaInfo(tables_, rowId, record, kImageFingerprintFields));
        return rowId;
    }
};

} // namespace

TEST_F(SameContent, TheFirstOtherRecordWithSizeAndFingerprintIsFoundAndTakenOver)
{
    DBLiteFileRecord own;
    // The own record has no fingerprint, and its process state of 2 must survive the takeover.
    const uint64_t ownRow = hashed(1, kSize, own, 0);
    ASSERT_TRUE(WriteProcessState(tables_, ownRow, own, 2));
    DBLiteFileRecord r;
    hashed(2, kSize + 1, r, 10);                  // another size
    hashed(3, kSize, r, 0);                       // no fingerprint
    hashed(4, kSize, r, 10, 1);                   // CRC-32 hash of the same value
    DBLiteFileRecord other;
    const uint64_t otherRow = hashed(5, kSize, other, 10);
    hashed(6, kSize, r, 10);                      // a later match
    ASSERT_TRUE(InsertImageSubHashes(tables_, other.FileNumber(), imageHashes(5)));
    CacheMetadataRow metadata;
    metadata.Title = QStringLiteral("Sunset");
    ASSERT_EQ(InsertMetadataRow(tables_, otherRow, other, metadata), CacheMetadataInsert::Stored);
    ASSERT_TRUE(WriteProcessState(tables_, otherRow, other, 1));

    // Path 5 is the first record in the CRC2 list that is not the own one and has the same size, a
    // fingerprint and the same algorithm as the request. Path 6 also qualifies but comes later.
    EXPECT_EQ(FindSameContentRecord(tables_, ownRow, own, 4), otherRow);
    EXPECT_EQ(FindSameContentRecord(tables_, ownRow, own, 1), 0u) << "the own hash is not CRC-32";
    DBLiteFileRecord noCrc2 = own;
    noCrc2.Set(kTfHasCrc2, 0);
    EXPECT_EQ(FindSameContentRecord(tables_, ownRow, noCrc2, 4), 0u);

    // The takeover keeps the own key, number 1, time 1 and process state 2, and copies the other
    // record's hashes, media fields and fingerprint count. It also copies the other's TISH run and
    // metadata row under the own number, while the other's rows stay where they are.
    ASSERT_TRUE(TakeOverSameContent(tables_, ownRow, own, otherRow, 4));
    EXPECT_EQ(stored(ownRow).Bytes, own.Bytes);
    EXPECT_EQ(std::memcmp(own.PathKey(), pathKey(1).data(), 16), 0);
    EXPECT_EQ(own.FileNumber(), 1u);
    EXPECT_EQ(own.Get(kTfLastWriteTime), 1u);
    EXPECT_EQ(own.Get(kTfProcessState), 2u);
    EXPECT_EQ(own.Get(kTfCrc1), 5u) << "the other's hashes";
    EXPECT_EQ(own.Get(kTfWidth), 105u);
    EXPECT_EQ(own.Get(kTfSubHashCount), 10u);
    EXPECT_EQ(own.Get(kTfHasMetadata), 1u);
    std::array<uint64_t, 10> hashes{};
    EXPECT_EQ(ReadImageSubHashes(tables_, own.FileNumber(), hashes), 10);
    EXPECT_EQ(hashes, imageHashes(5));
    EXPECT_EQ(ReadImageSubHashes(tables_, other.FileNumber(), hashes), 10) << "the other's rows stay";
    CacheMetadataRow copied;
    ASSERT_TRUE(ReadMetadataRow(tables_, own.FileNumber(), copied));
    EXPECT_EQ(copied.FileNumber, own.FileNumber());
    EXPECT_EQ(copied.Title, QStringLiteral("Sunset"));
    EXPECT_EQ(own.Get(kTfSpare15), 0u);
}

TEST_F(SameContent, TakingOverKeepsTheOwnMetadataAndRefusesABrokenSource)
{
    DBLiteFileRecord own;
    const uint64_t ownRow = hashed(1, kSize, own, 0);
    CacheMetadataRow mine;
    mine.Title = QStringLiteral("Mine");
    ASSERT_EQ(InsertMetadataRow(tables_, ownRow, own, mine), CacheMetadataInsert::Stored);

    // Its fingerprint count promises ten rows that are not there.
    DBLiteFileRecord broken;
    // The record claims ten image sub-hashes but none were inserted. The takeover is refused and
    // the own record is left unchanged both in memory and in the row; taking over from itself is
    // refused as well.
    const uint64_t brokenRow = hashed(2, kSize, broken, 10);
    const DBLiteFileRecord before = own;
    EXPECT_FALSE(TakeOverSameContent(tables_, ownRow, own, brokenRow, 4));
    EXPECT_EQ(own.Bytes, before.Bytes);
    EXPECT_EQ(stored(ownRow).Bytes, before.Bytes);
    EXPECT_FALSE(TakeOverSameContent(tables_, ownRow, own, ownRow, 4));

    // A source without metadata leaves the own row and its flag.
    DBLiteFileRecord other;
    // This source has 24 audio words and no metadata row, while the own record has its own
    // metadata and a stale image run. The takeover copies the audio run, removes the stale TISH
    // run and keeps the own metadata row and its flag.
    const uint64_t otherRow = hashed(3, kSize, other, 24);
    std::array<uint32_t, 24> words{};
    words[23] = 77;
    ASSERT_TRUE(InsertAudioSubHash(tables_, other.FileNumber(), words));
    ASSERT_TRUE(InsertImageSubHashes(tables_, own.FileNumber(), imageHashes(1))); // a stale own run
    ASSERT_TRUE(TakeOverSameContent(tables_, ownRow, own, otherRow, 4));
    EXPECT_EQ(own.Get(kTfHasMetadata), 1u);
    CacheMetadataRow read;
    ASSERT_TRUE(ReadMetadataRow(tables_, own.FileNumber(), read));
    EXPECT_EQ(read.Title, QStringLiteral("Mine"));
    std::array<uint32_t, 24> copied{};
    EXPECT_EQ(ReadAudioSubHash(tables_, own.FileNumber(), copied), 24);
    EXPECT_EQ(copied, words);
    EXPECT_EQ(runLength(CacheTable::TISH, own.FileNumber()), 0) << "the own runs follow the other's";
}
