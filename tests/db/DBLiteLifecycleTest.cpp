/*
 * Drives a table through CreateTable, OpenTable at level 1 (mapped) or level 2 (open with
 * indexes), ClearTable and CloseTable, and checks the state, result code, file length and log
 * lines each call leaves. The fixture builds table objects with the same fixedFields layout and,
 * unless told otherwise, the same name, so several objects can stand for one file. It also
 * captures the log so header errors can be counted. Closing cuts the file after the last row,
 * whose id is its offset, so an empty table shrinks to its 608 header bytes.
 */
#include "DBLiteCheckTestSupport.h"

#include "db/DBLiteRowOwners.h"

#include <QFile>

#include <future>
#include <thread>

using namespace zt::test;

namespace {

class DBLiteLifecycle : public ::testing::Test {
protected:
    // Every object made here names the same file unless given another name; the file-in-use and
    // reopen tests rely on that.
    std::unique_ptr<DBLiteTable> table(uint16_t layout = 2, const QString& name = QStringLiteral("T1"))
    {
        return db_.table(name, fixedFields(), false, layout);
    }

    // Whether another thread can take the table's mutex now.
    static bool mutexFree(DBLiteTable& table)
    {
        // The probe runs on a new thread, so a mutex left held by the test's own thread shows as
        // taken. It unlocks at once, so the check leaves nothing held.
        return std::async(std::launch::async, [&table] {
                   if (!table.TableMutex().try_lock())
                       return false;
                   table.TableMutex().unlock();
                   return true;
               }).get();
    }

    DBLiteFixture db_;
    DBLogCapture log_;
};

} // namespace

TEST_F(DBLiteLifecycle, StatesMoveAsEachOperationAllows)
{
    auto t = table();
    const QString path = t->TableFilePath();
    // Without a file every call answers kTableMissing and the state stays closed. The mutex check
    // shows that none of these failures leaves the table mutex held.
    EXPECT_EQ(OpenTable(*t, 1, 0), kTableMissing) << "no file yet";
    EXPECT_EQ(t->State(), DBLiteTable::kClosed);
    EXPECT_EQ(CloseTable(*t), kTableMissing);
    EXPECT_EQ(ClearTable(*t), kTableMissing);
    EXPECT_TRUE(mutexFree(*t));

    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    // A new file is one growth step long: rows of this layout are 28 bytes, and the step holds
    // 1,000 of them.
    EXPECT_EQ(fileLength(path), 1000 * 28);
    EXPECT_EQ(t->State(), DBLiteTable::kClosed);

    EXPECT_EQ(OpenTable(*t, 1, 0), kTableOk);
    EXPECT_EQ(t->State(), DBLiteTable::kMapped);
    EXPECT_EQ(t->Indexes(), nullptr) << "level 1 builds no index";
    // A second level-1 open is refused, and so is re-creating a mapped table. Clearing a table
    // that is only mapped answers kTableMissing, not kTableWrongState.
    EXPECT_EQ(OpenTable(*t, 1, 0), kTableWrongState);
    EXPECT_EQ(t->LastResult(), kTableWrongState);
    EXPECT_EQ(ClearTable(*t), kTableMissing) << "level 1 is not open";
    EXPECT_EQ(CreateTable(*t, true), kTableWrongState);

    EXPECT_EQ(OpenTable(*t, 2, 0), kTableOk);
    EXPECT_EQ(t->State(), DBLiteTable::kOpen);
    EXPECT_NE(t->Indexes(), nullptr);
    EXPECT_EQ(OpenTable(*t, 2, 0), kTableWrongState);
    EXPECT_EQ(OpenTable(*t, 3, 0), kTableWrongState);
    EXPECT_EQ(t->State(), DBLiteTable::kOpen);

    // Closing releases the indexes and, with no rows, cuts the file to its 608 header bytes.
    // Closing again finds nothing open.
    EXPECT_EQ(CloseTable(*t), kTableOk);
    EXPECT_EQ(t->State(), DBLiteTable::kClosed);
    EXPECT_EQ(t->Indexes(), nullptr);
    EXPECT_EQ(fileLength(path), 608) << "an empty table keeps its headers only";
    EXPECT_EQ(CloseTable(*t), kTableMissing);

    // Level 2 straight from closed; a 0-byte file counts as missing.
    EXPECT_EQ(OpenTable(*t, 2, 0), kTableOk);
    EXPECT_EQ(CloseTable(*t), kTableOk);
    // Once the file is truncated to zero, the next open reports it missing and leaves the table
    // closed.
    ASSERT_TRUE(QFile::resize(path, 0));
    EXPECT_EQ(OpenTable(*t, 2, 0), kTableMissing);
    EXPECT_EQ(t->State(), DBLiteTable::kClosed);
}

TEST_F(DBLiteLifecycle, CreateReplacesAFileWithDataOnlyWhenAsked)
{
    auto t = table();
    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
    insertData(*t, fixedRow(1, 1));
    ASSERT_EQ(CloseTable(*t), kTableOk);
    const QByteArray stored = readWholeFile(t->TableFilePath());

    // Without the replace flag, a file holding rows stays byte for byte as it was and the call
    // answers kTableHasData. With the flag, the file starts over at one 28,000-byte step with no
    // rows.
    EXPECT_EQ(CreateTable(*t, false), kTableHasData);
    EXPECT_EQ(t->LastResult(), kTableHasData);
    EXPECT_EQ(readWholeFile(t->TableFilePath()), stored);

    EXPECT_EQ(CreateTable(*t, true), kTableOk);
    EXPECT_EQ(fileLength(t->TableFilePath()), 28000);
    ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
    EXPECT_EQ(t->Header().RowCount(), 0u);
}

TEST_F(DBLiteLifecycle, HeaderMismatchesGiveTheirCodes)
{
    auto t = table();
    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    const QString path = t->TableFilePath();
    const QByteArray stored = readWholeFile(path);

    struct Case {
        const char* what;
        int64_t offset;
        uint16_t value;
        int width;
        int32_t result;
    };
    // Each case damages one header value in a fresh copy of the sound file. Writing 0x5802
    // little-endian at offset 4 puts version 2 there and spoils byte 5 too, yet the result is
    // kTableBadVersion, not kTableBadKind. A wrong layout number counts as a version error, while
    // a wrong field count or largest row is a layout error.
    const Case cases[] = {
        {"magic", 0, 'X', 1, kTableBadMagic},
        {"kind byte", 5, 'X', 1, kTableBadKind},
        {"version 2, kind byte wrong too", 4, 0x5802, 2, kTableBadVersion},
        {"layout number", at::kLayout, 3, 2, kTableBadVersion},
        {"field count", at::kFieldCount, 3, 2, kTableBadLayout},
        {"largest row", at::kMaxRow, 29, 2, kTableBadLayout},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.what);
        writeWholeFile(path, stored);
        if (damage.width == 1)
            patchFile(path, damage.offset, uint8_t(damage.value));
        else
            patchFile(path, damage.offset, damage.value);
        // Each refused open logs exactly one header error and leaves the table closed with no
        // mapping. Every such log names the table, so the six cases give six Table = T1 lines.
        const qsizetype before = log_.count(QStringLiteral("DBLite: Header error"));
        EXPECT_EQ(OpenTable(*t, 2, 0), damage.result);
        EXPECT_EQ(t->LastResult(), damage.result);
        EXPECT_EQ(t->State(), DBLiteTable::kClosed);
        EXPECT_FALSE(t->FileMap().IsOpen());
        EXPECT_EQ(log_.count(QStringLiteral("DBLite: Header error")), before + 1);
    }
    EXPECT_EQ(log_.count(QStringLiteral("Table = T1")), 6);

    // A table object of another layout or other fields on a sound file.
    writeWholeFile(path, stored);
    // The same checks apply from the other side: a sound file opened through an object declaring
    // layout 3, or declaring a single field, gets the same codes.
    auto otherLayout = table(3);
    EXPECT_EQ(OpenTable(*otherLayout, 1, 0), kTableBadVersion);
    auto otherFields = db_.table(QStringLiteral("T1"), {dbField(kTypeUnsigned32, 4)}, false, 2);
    EXPECT_EQ(OpenTable(*otherFields, 1, 0), kTableBadLayout);
    EXPECT_EQ(OpenTable(*t, 1, 0), kTableOk);
}

TEST_F(DBLiteLifecycle, CloseCutsAfterTheLastRowAndReopeningRebuildsTheIndexes)
{
    auto t = table();
    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
    uint64_t last = 0;
    // 3,000 rows of 28 bytes pass the first 28,000-byte step, so the file grows before closing.
    // The cut length is the last row's id, its offset, plus its 28 bytes.
    for (uint32_t key = 1; key <= 3000; ++key) // past the first growth of the file
        last = insertData(*t, fixedRow(key, key % 10));
    ASSERT_EQ(CloseTable(*t), kTableOk);
    EXPECT_EQ(fileLength(t->TableFilePath()), int64_t(last) + 28);

    // Reopening at level 2 builds the indexes again from the stored rows. Key 2999 is found
    // through field 0, and its field 1 holds 2999 % 10 = 9. The read section is held for these
    // lookups.
    ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
    const DBLiteReadSection section(*t);
    ASSERT_NE(FindRow(*t, 0, 2999), nullptr);
    EXPECT_EQ(GetFieldValue(*t, FindRow(*t, 0, 2999), 1), 9u);
}

TEST_F(DBLiteLifecycle, ClearEmptiesAnOpenTableAndKeepsItsFile)
{
    auto t = table();
    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
    // This row is inserted held, with true as the last argument. The auto number is then changed
    // in the file itself and shows through the mapping before the clear.
    const uint64_t held = insertData(*t, fixedRow(1, 1), 0, true);
    insertData(*t, fixedRow(2, 1));
    const int64_t mapped = t->FileMap().MappingSize();
    patchFile(t->TableFilePath(), at::kAutoNumber32, uint32_t(12)); // seen through the mapping

    // Clearing keeps the table open and its mapping as large as before. It zeroes the row count,
    // the first, last and search row ids and the auto number, drops every row hold and empties the
    // indexes, so key 1 can be inserted again.
    EXPECT_EQ(ClearTable(*t), kTableOk);
    EXPECT_EQ(t->State(), DBLiteTable::kOpen);
    const dblite::TableHeader header = t->Header();
    EXPECT_EQ(header.RowCount(), 0u);
    EXPECT_EQ(header.FirstRowId(), 0u);
    EXPECT_EQ(header.LastRowId(), 0u);
    EXPECT_EQ(header.SearchRowId(), 0u);
    EXPECT_EQ(header.AutoNumber32(), 0u);
    EXPECT_EQ(t->FileMap().MappingSize(), mapped);
    EXPECT_EQ(t->RowOwners().HolderOf(held, thisThread()), DBLiteRowOwners::Holder::Gone) << "no row is held any more";
    {
        const DBLiteReadSection section(*t);
        EXPECT_EQ(FindRow(*t, 0, 1), nullptr);
    }
    EXPECT_NE(insertData(*t, fixedRow(1, 1)), 0u) << "the cleared key can come back";
    EXPECT_EQ(CloseTable(*t), kTableOk);
    EXPECT_EQ(OpenTable(*t, 1, 0), kTableOk);
}

TEST_F(DBLiteLifecycle, AFileHeldElsewhereGivesTwo)
{
    auto t = table();
    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    ASSERT_EQ(OpenTable(*t, 1, 0), kTableOk);
    // Another table object on the same file: a second open file description,
    // which the file lock refuses as it refuses another process.
    auto other = table();
    // The refusal also blocks CreateTable with replace. The second object opens once the first one
    // has closed.
    EXPECT_EQ(OpenTable(*other, 1, 0), kTableFileInUse);
    EXPECT_EQ(other->State(), DBLiteTable::kClosed);
    EXPECT_EQ(other->LastResult(), kTableFileInUse);
    EXPECT_EQ(CreateTable(*other, true), kTableFileInUse);
    ASSERT_EQ(CloseTable(*t), kTableOk);
    EXPECT_EQ(OpenTable(*other, 2, 0), kTableOk);
}

TEST_F(DBLiteLifecycle, ClosingFlagKeepsIndexesButStillCutsTheFile)
{
    auto t = table();
    ASSERT_EQ(CreateTable(*t, false), kTableOk);
    ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
    const uint64_t row = insertData(*t, fixedRow(1, 1));
    // With the closing flag set, CloseTable leaves the indexes in place but still cuts the file
    // after the one row.
    t->SetClosingFlag();
    ASSERT_EQ(CloseTable(*t), kTableOk);
    EXPECT_NE(t->Indexes(), nullptr);
    EXPECT_EQ(fileLength(t->TableFilePath()), int64_t(row) + 28);
}

TEST_F(DBLiteLifecycle, DestroyingAnOpenTableClosesAndCutsItsFile)
{
    QString path;
    uint64_t row = 0;
    {
        // Here the table belongs to the database. Leaving this scope destroys it while it is open
        // with a held row, and the file must come out cut as CloseTable would leave it.
        DBLiteDatabase database(db_.folder());
        const std::vector<DBLiteFieldDesc> fields = fixedFields();
        DBLiteTable* t = database.AddTable(db_.folder(), QStringLiteral("T1"), fields.data(), uint32_t(fields.size()),
                                           2, false);
        path = t->TableFilePath();
        ASSERT_EQ(CreateTable(*t, false), kTableOk);
        ASSERT_EQ(OpenTable(*t, 2, 0), kTableOk);
        row = insertData(*t, fixedRow(1, 1), 0, true);
    }
    EXPECT_EQ(fileLength(path), int64_t(row) + 28);
    auto reopened = table();
    // The held row's lock word stays in the file, so opening the table again clears it and logs
    // that exactly once.
    EXPECT_EQ(OpenTable(*reopened, 2, 0), kTableOk);
    EXPECT_EQ(log_.count(QStringLiteral("Row unlocked opening table.")), 1)
        << "the lock word of a process that ended without closing its row";
}
