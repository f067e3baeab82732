/*
 * Tests the integrity check that OpenTable runs on a DBLite table file, and the text lines
 * DumpTableStats produces. Each test builds a table through the fixture, closes it and snapshots
 * the file's bytes. It then writes a damaged copy before each reopen, and restores the snapshot
 * before every case so that damages never stack. Outcomes are judged by the open's return code,
 * the table's state and mapping, and how often a message appears in the captured log. The last
 * test checks the key and index-kind text helpers on their own.
 */
#include "DBLiteCheckTestSupport.h"

#include "db/DBLiteStats.h"

#include <QStringList>

#include <random>

using namespace zt::test;

namespace {

// Full log text that the row checks emit, counted before and after each open so that only the new
// entry is measured.
const QString kRowError = QStringLiteral("DBLite integrity error: row integrity error.");

// Fixture owning a database location and a log capture; tests compare log counts against them
// across several opens of one table.
class DBLiteCheck : public ::testing::Test {
protected:
    // A closed table "T1" of `count` rows with keys 1..count, the second of
    // every three deleted again, so that the chain holds free rows too.
    // With `freeFirst` the first row is deleted too and stays as a free row.
    std::unique_ptr<DBLiteTable> storedFixedTable(int count, std::vector<uint64_t>* rowIds = nullptr,
                                                  bool freeFirst = false)
    {
        auto table = db_.table(QStringLiteral("T1"), fixedFields());
        EXPECT_EQ(CreateTable(*table, false), kTableOk);
        EXPECT_EQ(OpenTable(*table, 2, 0), kTableOk);
        for (int i = 1; i <= count; ++i) {
            // Keys run 1..count; the second field takes i % 3, so key 3 gets 0, key 4 gets 1 and
            // key 5 gets 2.
            const uint64_t id = insertData(*table, fixedRow(uint32_t(i), uint64_t(i % 3)));
            if (rowIds)
                rowIds->push_back(id);
        }
        // Deletes keys 2, 5, 8, ...; with count 3 only key 2 goes, and with count 40 thirteen rows
        // go.
        for (int i = 2; i <= count; i += 3)
            deleteByKey(*table, 0, uint64_t(i));
        if (freeFirst)
            deleteByKey(*table, 0, 1);
        // Closed here so callers start from the file as stored and choose the open level
        // themselves.
        EXPECT_EQ(CloseTable(*table), kTableOk);
        return table;
    }

    DBLiteFixture db_;
    DBLogCapture log_;
};

// One corruption to apply to a stored file, with the return code and log message the open must
// produce.
struct Damage {
    const char* what;
    // A negative `row` makes `offset` absolute; the value -2 instead means truncation to that
    // row's id plus `value`.
    int64_t offset; // from the file's start; from the row's id with `row` 0 to 2
    int row;
    uint64_t value;
    // Bytes written: 1, 2 or otherwise 8; the truncation cases carry 0.
    int width;
    int32_t result;
    // Only the part after the common "DBLite integrity error: " prefix, which the loop prepends.
    const char* message;
};

} // namespace

TEST_F(DBLiteCheck, SoundTablesPassEmptyOrWithFreeRows)
{
    auto empty = db_.table(QStringLiteral("T0"), fixedFields());
    ASSERT_EQ(CreateTable(*empty, false), kTableOk);
    EXPECT_EQ(OpenTable(*empty, 1, 0), kTableOk);
    EXPECT_EQ(empty->FileMap().MapViewCount(), 0u) << "an empty table maps no view";
    EXPECT_EQ(CloseTable(*empty), kTableOk);

    // Forty rows with key 1 also freed, so the chain starts with a free row and holds many more.
    auto table = storedFixedTable(40, nullptr, true);
    // Both open levels must accept the file and log no integrity error at all.
    EXPECT_EQ(OpenTable(*table, 1, 0), kTableOk);
    EXPECT_EQ(OpenTable(*table, 2, 0), kTableOk);
    EXPECT_EQ(log_.count(QStringLiteral("DBLite integrity error")), 0);
}

// Each damage gets the file as it was stored, then the one change.
TEST_F(DBLiteCheck, DamagedRowsAndRowIdsAreRefused)
{
    std::vector<uint64_t> rows;
    auto table = storedFixedTable(3, &rows); // rows 0 and 2 in use, row 1 released
    const QString path = table->TableFilePath();
    const QByteArray stored = readWholeFile(path);
    const int64_t fileLength = stored.size();

    const Damage damages[] = {
        {"first row after last", at::kFirstRow, -1, rows[2] + 28, 8, 6, "First row > Last row."},
        {"last row past the file", at::kLastRow, -1, 1ull << 40, 8, 6, "Last row out of DB file."},
        {"search row past last", at::kSearchRow, -1, rows[2] + 28, 8, 6, "Search row > Last row."},
        {"search row inside a row", at::kSearchRow, -1, rows[0] + 4, 8, 6, "row integrity error."},
        {"left open for writing", at::kReadWrite, -1, 'W', 1, 6, "ReadWrite flag set to Write! Expected Read."},
        {"one row too many", at::kRowCount, -1, 3, 8, 6, "mismatch row count."},
        {"first row not the first place", at::kFirstRow, -1, rows[1], 8, 6, "row integrity error."},
        {"last row missing", at::kLastRow, -1, 0, 8, 6, "First row > Last row."},
        {"first row missing", at::kFirstRow, -1, 0, 8, 6, "row integrity error."},
        {"last row short of the chain's end", at::kLastRow, -1, rows[1], 8, 6, "row integrity error."},
        {"first row with a back link", at::kPrev, 0, 4, 2, 6, "uiPrevRowOff should de 0 for 1st row."},
        {"back link to nowhere", at::kPrev, 2, 5, 2, 6, "back link error."},
        {"torn row state", at::kState, 2, 'X', 1, 6, "row integrity error."},
        {"next row inside this one", at::kNext, 0, 20, 2, 6, "row integrity error."},
        {"chain pointing out of the view", at::kNext, 2, 0xFFF0, 2, 6, "row integrity error."},
        {"data size wrapping the 16-bit sum", at::kDataSize, 2, 0xFFF8, 2, 6, "row integrity error."},
        {"data size past the file", at::kDataSize, 2, 0x100, 2, 6, "row integrity error."},
        {"data size other than the table's", at::kDataSize, 0, 11, 2, 6, "row integrity error."},
        {"truncated inside the last row's header", -2, 2, 4, 0, 6, "row integrity error."},
        {"truncated before the last row", -2, 2, uint64_t(-4), 0, 6, "Last row out of DB file."},
    };
    // Every case must fail the same way: one more log entry of its message, the table closed and
    // its file map not open.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Restores the snapshot first, so each case sees exactly one change.
        writeWholeFile(path, stored);
        // Row-relative cases add the field offset to that row's id; for example the kPrev case
        // with row 2 writes at rows[2] + at::kPrev.
        const int64_t offset = damage.row < 0 ? damage.offset : int64_t(rows[size_t(damage.row)]) + damage.offset;
        // For the truncations, uint64_t(-4) wraps in the int64 sum to rows[2] - 4, cutting the
        // file before the last row; the value 4 cuts 4 bytes into the last row's header.
        if (damage.offset == -2)
            ASSERT_TRUE(QFile::resize(path, int64_t(rows[size_t(damage.row)]) + int64_t(damage.value)));
        else if (damage.width == 1)
            patchFile(path, offset, uint8_t(damage.value));
        else if (damage.width == 2)
            patchFile(path, offset, uint16_t(damage.value));
        else
            patchFile(path, offset, uint64_t(damage.value));
        const QString message = QStringLiteral("DBLite integrity error: ") + QString::fromLatin1(damage.message);
        const qsizetype before = log_.count(message);
        EXPECT_EQ(OpenTable(*table, 1, 0), damage.result);
        EXPECT_EQ(log_.count(message), before + 1);
        EXPECT_EQ(table->State(), DBLiteTable::kClosed);
        EXPECT_FALSE(table->FileMap().IsOpen());
    }
    // Leaves the undamaged file on disk so the final open can show that only the patches caused
    // the refusals.
    writeWholeFile(path, stored);
    EXPECT_EQ(OpenTable(*table, 2, 0), kTableOk) << "the stored file itself is sound";
    // With three rows each 28 bytes long, the stored file ends exactly at the last row's id plus
    // 28.
    EXPECT_EQ(fileLength, int64_t(rows[2]) + 28);
}

TEST_F(DBLiteCheck, LengthPrefixesMustStayInsideTheirRow)
{
    auto table = db_.table(QStringLiteral("TM"), prefixedFields());
    ASSERT_EQ(CreateTable(*table, false), kTableOk);
    ASSERT_EQ(OpenTable(*table, 2, 0), kTableOk);
    // Two rows of different lengths; the first one's text and byte fields give the prefixes
    // patched below.
    const std::vector<uint8_t> first = prefixedRow(1, 10, 50);
    const std::vector<uint8_t> second = prefixedRow(2, 4, 3);
    const uint64_t firstId = insertData(*table, first, int32_t(first.size()));
    const uint64_t secondId = insertData(*table, second, int32_t(second.size()));
    ASSERT_NE(secondId, 0u);
    ASSERT_EQ(CloseTable(*table), kTableOk);
    const QString path = table->TableFilePath();
    const QByteArray stored = readWholeFile(path);
    // The first row's text prefix lies 16 + 4 bytes past its id; the byte count follows one prefix
    // byte and the 10 text bytes.
    const int64_t textPrefix = int64_t(firstId) + 16 + 4;
    const int64_t bytesPrefix = textPrefix + 1 + 10;

    struct Case {
        const char* what;
        int64_t offset;
        uint16_t value;
        int width;
    };
    // The too-large data size is 4 + 1 + 40 + 2 + 301 = 348; each case must be refused with
    // kTableBadLayout and one row error.
    const Case cases[] = {
        {"text prefix past the row", textPrefix, 39, 1},
        {"text prefix past its field", textPrefix, 41, 1},
        {"byte count past the row", bytesPrefix, 51, 2},
        {"byte count past its field", bytesPrefix, 301, 2},
        {"data size above the largest row", int64_t(secondId) + at::kDataSize, 4 + 1 + 40 + 2 + 301, 2},
        {"data size below the smallest row", int64_t(secondId) + at::kDataSize, 6, 2},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.what);
        writeWholeFile(path, stored);
        if (damage.width == 1)
            patchFile(path, damage.offset, uint8_t(damage.value));
        else
            patchFile(path, damage.offset, damage.value);
        const qsizetype before = log_.count(kRowError);
        EXPECT_EQ(OpenTable(*table, 1, 0), kTableBadLayout);
        EXPECT_EQ(log_.count(kRowError), before + 1);
    }
    writeWholeFile(path, stored);
    EXPECT_EQ(OpenTable(*table, 2, 0), kTableOk);
}

TEST_F(DBLiteCheck, RowLocksOfAnEndedProcessAreClearedWithAWarningEach)
{
    std::vector<uint64_t> rows;
    auto table = storedFixedTable(4, &rows);
    const QString path = table->TableFilePath();
    // Nonzero lock values on rows 0 and 3 stand for locks left by a process that no longer runs.
    patchFile(path, int64_t(rows[0]) + at::kLock, uint32_t(4242));
    patchFile(path, int64_t(rows[3]) + at::kLock, uint32_t(77));
    // A row count of 4 against 3 rows in use makes the check fail after the locks are cleared.
    patchFile(path, at::kRowCount, uint64_t(4)); // and then the check fails
    ASSERT_EQ(OpenTable(*table, 1, 0), kTableBadLayout);
    EXPECT_EQ(log_.count(QStringLiteral("Row unlocked opening table.")), 2);
    // Only the first row's id appears in the log, so the row 3 warning must name a different id.
    EXPECT_EQ(log_.count(QStringLiteral("Table: T1RowId=0x260")), 1);
    EXPECT_EQ(readFileAt<uint32_t>(path, int64_t(rows[0]) + at::kLock), 0u) << "cleared before the failure: stays";

    patchFile(path, at::kRowCount, uint64_t(3));
    // Restoring the true count lets the open pass; the warning count stays 2 because both locks
    // were already cleared.
    ASSERT_EQ(OpenTable(*table, 2, 0), kTableOk);
    EXPECT_EQ(log_.count(QStringLiteral("Row unlocked opening table.")), 2) << "nothing left to clear";
    ASSERT_EQ(CloseTable(*table), kTableOk);
    EXPECT_EQ(readFileAt<uint32_t>(path, int64_t(rows[3]) + at::kLock), 0u);
}

// Random damage anywhere past the file header: the opening either refuses
// the file or gives a table that every later operation reads safely (the
// sanitizers watch). Bounded by ZENTROVO_FUZZ_ROUNDS, 300 by default.
TEST_F(DBLiteCheck, RandomDamageNeverCrashesLaterOperations)
{
    auto table = db_.table(QStringLiteral("TM"), prefixedFields());
    ASSERT_EQ(CreateTable(*table, false), kTableOk);
    ASSERT_EQ(OpenTable(*table, 2, 0), kTableOk);
    for (uint32_t i = 0; i < 60; ++i) {
        const std::vector<uint8_t> data = prefixedRow(i % 7, uint8_t(2 * (i % 20)), uint16_t(i * 5 % 300));
        ASSERT_NE(insertData(*table, data, int32_t(data.size())), 0u);
    }
    deleteByKey(*table, 0, 3);
    ASSERT_EQ(CloseTable(*table), kTableOk);
    const QString path = table->TableFilePath();
    const QByteArray stored = readWholeFile(path);

    // A set but non-numeric variable reads as 0, which skips the loop and fails the final
    // expectation.
    const int rounds = qEnvironmentVariableIsSet("ZENTROVO_FUZZ_ROUNDS")
                           ? qEnvironmentVariableIntValue("ZENTROVO_FUZZ_ROUNDS")
                           : 300;
    // Fixed seed, so every run damages the same bytes and a failing round can be replayed.
    std::mt19937 random(20261212);
    int opened = 0;
    for (int round = 0; round < rounds; ++round) {
        QByteArray damaged = stored;
        // One to four byte changes per round, placed after the table header; a quarter of them
        // write 0xFF.
        const int changes = 1 + int(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const auto offset = int(at::kTableHeader + random() % uint32_t(damaged.size() - at::kTableHeader));
            damaged[offset] = char(random() % 4 == 0 ? 0xFF : random());
        }
        // One round in eight also truncates, keeping at least 608 bytes and at most one byte less
        // than the file.
        if (random() % 8 == 0)
            damaged.truncate(int(608 + random() % uint32_t(damaged.size() - 608)));
        writeWholeFile(path, damaged);
        SCOPED_TRACE(round);

        // A refused file must leave the table closed; the rest of the round runs only on tables
        // the check accepted.
        const int32_t result = OpenTable(*table, 2, 0);
        if (result != kTableOk) {
            EXPECT_EQ(table->State(), DBLiteTable::kClosed);
            continue;
        }
        ++opened;
        {
            // The braces end the read section before the dump, the insert and the delete below
            // run.
            const DBLiteReadSection section(*table);
            // Scans every row and reads its text field and whole data into a 400-byte buffer, then
            // walks the first index to its end.
            for (uint8_t* row = FindNextRowScan(*table, 0, 5, nullptr); row;
                 row = FindNextRowScan(*table, 0, 5, row)) {
                uint8_t* cursor = nullptr;
                GetFieldText(*table, row, &cursor, 1);
                std::vector<uint8_t> buffer(400);
                GetRowData(*table, row, buffer.data());
            }
            DBLiteKeyIterator iterator;
            while (FindNextRow(*table, 0, 1, iterator)) {
            }
        }
        QStringList lines;
        DumpTableStats(*table, lines, false);
        const std::vector<uint8_t> data = prefixedRow(9, 6, 120);
        insertData(*table, data, int32_t(data.size()));
        deleteByKey(*table, 0, 2);
        EXPECT_EQ(CloseTable(*table), kTableOk);
    }
    // Some rounds must open, or the later operations would never be exercised.
    EXPECT_GT(opened, 0) << "some damage falls on data that rows may hold";
}

TEST_F(DBLiteCheck, CompactDumpOfAnEmptyTable)
{
    auto table = db_.table(QStringLiteral("TK"), {dbField(kTypeKey128, 16, kIndexBTreeUnique)});
    // One 16-byte key field still gives a 32-byte maximum row size.
    ASSERT_EQ(table->MaxRowSize(), 32);
    ASSERT_EQ(CreateTable(*table, false), kTableOk);
    QStringList lines;
    DumpTableStats(*table, lines, true);
    // A closed table dumps a single line and nothing else.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Table closed!!!")});

    ASSERT_EQ(OpenTable(*table, 2, 0), kTableOk);
    lines.clear();
    DumpTableStats(*table, lines, true);
    const QStringList expected = {
        QStringLiteral("Table opened Level 2"),
        QStringLiteral("Filesize: 32000 bytes"),
        QStringLiteral("# Row normal (Header/Count): 0/0"),
        QStringLiteral("# Row link (Count): 0"),
        QStringLiteral("BFLS=00000260000000000000000000000000"),
        QStringLiteral("# ExtendId: 1"),
        QStringLiteral("File size: 32000 bytes. 31 kb. (1 MapViews)"),
        QStringLiteral("Free place b/t rows: 0%"),
        QStringLiteral("Free place at end of file: 31392 bytes. (981 rows.)"),
        QString(),
        QStringLiteral("# LR=0"),
    };
    EXPECT_EQ(lines, expected);

    // A busy table likewise dumps a single line; the state is set back to open afterwards.
    table->SetState(DBLiteTable::kBusy);
    lines.clear();
    DumpTableStats(*table, lines, true);
    EXPECT_EQ(lines, QStringList{QStringLiteral("Table busy!!!")});
    table->SetState(DBLiteTable::kOpen);
}

TEST_F(DBLiteCheck, VerboseDumpCountsRowsSizesIndexesAndLocks)
{
    // storedFixedTable(5, ...) deletes keys 2 and 5, and freeFirst deletes key 1, leaving keys 3
    // and 4.
    auto table = storedFixedTable(5, nullptr, true); // keys 3 and 4 in use, key 1's row free
    ASSERT_EQ(OpenTable(*table, 2, 0), kTableOk);
    insertData(*table, fixedRow(9, 1), 0, true);

    QStringList lines;
    DumpTableStats(*table, lines, false);
    const QString text = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("# Row normal (Header/Count): 3/3"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("# Row link (Count): 1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Row size (min/max): 28/28 bytes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Row size (min/mean/max): 28/28/28 bytes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BeginRows:    0x00000260")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Idx on FieldID:0 \"\" Index BTree unique# Keys=3")));
    // Values 0 and 1 of keys 3 and 4, and 1 of key 9.
    EXPECT_TRUE(lines.contains(QStringLiteral("Idx on FieldID:1 \"\" Index BTree non unique# Keys=2.  # Rows=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Mapping:")));
    // The dump's last line counts locked rows: one after the insert above.
    EXPECT_EQ(lines.last(), QStringLiteral("# locked rows=1"));
}

TEST(DBLiteStatsTexts, KeyToHexAndIndexKindNames)
{
    uint8_t key[16];
    for (uint8_t i = 0; i < 16; ++i)
        key[i] = i;
    // Bytes 0..15 print as "0F0E...00", so the text runs from the last byte to the first.
    EXPECT_EQ(KeyToHex(key), QStringLiteral("0F0E0D0C0B0A09080706050403020100"));
    const uint8_t zero[16] = {};
    EXPECT_EQ(KeyToHex(zero), QString(32, QLatin1Char('0')));

    DBLiteFieldDesc field = dbField(kTypeInteger32, 4, kIndexNone);
    // The second argument decides whether kIndexNone gets a name; an unknown kind such as 7 gives
    // a fixed text.
    EXPECT_EQ(IndexKindName(field, false), QString());
    EXPECT_EQ(IndexKindName(field, true), QStringLiteral("Index none"));
    field.IndexKind = kIndexBTreeUniqueT2;
    EXPECT_EQ(IndexKindName(field, false), QStringLiteral("Index BTree unique T2"));
    field.IndexKind = 7;
    EXPECT_EQ(IndexKindName(field, true), QStringLiteral("Unexpected case!"));
}
