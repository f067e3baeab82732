/*
 * Tests of writing rows: where the first row goes and what its header holds, which row sizes an
 * insertion accepts, and how a refused or abandoned insertion gives back its space, keys and
 * locks. Further tests cover how UpdateRow replaces a row's data and moves its keys, and what
 * DeleteRows removes and counts. Each test opens fresh tables through DBLiteRowFixture with the
 * FilesTable, RunsTable or TextsTable layouts. insert runs in a write section of its own, while
 * UpdateRow and DeleteRows run inside a section the test holds. DBLiteRowInsert splits an
 * insertion into taking a row, filling it with SetRowData, and End, which adds the keys.
 */
#include "DBLiteRowTestSupport.h"

#include <stdexcept>
#include <thread>

using namespace zt::test;

namespace {

class DBLiteRowWrites : public DBLiteRowFixture {};

TEST_F(DBLiteRowWrites, TheFirstRowOfAnEmptyTableGoesTo608WithTheTablesDataSize)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    // Path 1, hash 5, code 1; an empty table places the row at 608 with the table's own data size
    // of 49 bytes.
    const uint64_t id = insert(table, FilesTable::data(1, 5, 1));
    EXPECT_EQ(id, 608u);
    const dblite::TableHeader header = table.Header();
    EXPECT_EQ(header.RowCount(), 1u);
    EXPECT_EQ(header.FirstRowId(), 608u);
    EXPECT_EQ(header.LastRowId(), 608u);
    EXPECT_EQ(header.SearchRowId(), 608u);
    const dblite::RowHeader row(table.FileMap().RowAddress(id));
    EXPECT_EQ(row.State(), dblite::kRowInUse);
    EXPECT_EQ(row.DataSize(), FilesTable::kDataSize);
    EXPECT_EQ(row.DayNumber(), table.DayNumber());
    // Lock word 0: an insert without lock leaves the row unheld.
    EXPECT_EQ(row.LockWord(), 0u);
    // The write section of insert has ended, so the table is back to reading.
    EXPECT_EQ(header.ReadWrite(), dblite::kTableReading);
}

TEST_F(DBLiteRowWrites, ASizeOutsideTheTablesRowSizesInsertsNothing)
{
    DBLogCapture log;
    DBLiteTable& files = open("TF", FilesTable::fields());
    DBLiteTable& texts = open("TT", TextsTable::fields());
    struct Case {
        DBLiteTable* table;
        int32_t size;
        int32_t dataSize; // -1: refused
    };
    // Texts rows run from 32 to 832 bytes: 0 takes the largest, a negative size is taken off it
    // (-800 gives 32, -801 would give 31), others stand as given. Files rows have one size, 49,
    // which 0 gives; 48, 50 and -1 are refused.
    const Case cases[] = {
        {&texts, 0, 832},   {&texts, -800, 32},  {&texts, 100, 100}, {&texts, -801, -1},
        {&texts, 833, -1},  {&texts, 31, -1},    {&files, 0, 49},    {&files, 48, -1},
        {&files, 50, -1},   {&files, -1, -1},
    };
    uint32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        DBLiteTable& table = *c.table;
        const uint64_t rows = table.Header().RowCount();
        // 900 bytes covers the largest texts row, 832.
        std::vector<uint8_t> data(900, 0);
        ++number;
        // A fresh number goes into each row's unique field, the code at offset 47 of a files row
        // or the number at offset 0 of a texts row, so no case is refused for a repeated key.
        std::memcpy(data.data() + (&table == &files ? 47 : 0), &number, 2);
        const uint64_t id = insert(table, data, c.size);
        if (c.dataSize < 0) {
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(table.Header().RowCount(), rows);
            // A refused size is also tried through the two-step insertion, which must give no row.
            DBLiteRowInsert insertion(table, c.size, false);
            EXPECT_EQ(insertion.Row(), nullptr);
        } else {
            ASSERT_NE(id, 0u);
            EXPECT_EQ(dblite::RowHeader(row(table, id)).DataSize(), c.dataSize);
        }
    }
    // Nothing is held after a refused two-step insertion.
    EXPECT_TRUE(texts.RwLock().try_lock());
    texts.RwLock().unlock();
    // Six refused sizes, each refused twice, by insert and by DBLiteRowInsert: 12 log lines.
    EXPECT_EQ(log.count(QStringLiteral("Row size refused by the table")), 12);
}

// A key refused by a later field takes the keys of the earlier fields back out
// and gives the space back; the numbers drawn stay used.
TEST_F(DBLiteRowWrites, ARefusedInsertionLeavesNoTrace)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    const uint64_t first = insert(table, FilesTable::data(1, 5, 9));
    // Code 9 belongs to the first row; the code field comes last, so the path and hash keys
    // already added must be taken back.
    ASSERT_EQ(insert(table, FilesTable::data(2, 5, 9)), 0u); // same code
    EXPECT_EQ(table.Header().RowCount(), 1u);
    // LastRowId stays at the first row: the refused row's space was given back.
    EXPECT_EQ(table.Header().LastRowId(), first);
    const auto path2 = FilesTable::key(2);
    EXPECT_EQ(FindKey128(table, FilesTable::kPath, path2.data()).RowId, 0u);
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 5)), std::vector<uint64_t>{first});
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 9).RowId, first);

    const uint64_t next = insert(table, FilesTable::data(2, 5, 10));
    // The refused insertion's number stays used, so this row gets 3.
    EXPECT_EQ(value(table, next, FilesTable::kNumber), 3u);
    // Path key 1 is refused at the first field; neither the hash nor the code key is left behind.
    ASSERT_EQ(insert(table, FilesTable::data(1, 6, 11)), 0u); // same path key, the first field
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 6)), std::vector<uint64_t>{});
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 11).RowId, 0u);

    // A locked insertion that is refused holds nothing afterwards.
    ASSERT_EQ(insert(table, FilesTable::data(1, 6, 12), 0, true), 0u);
    // Only the first row and `next`.
    EXPECT_EQ(table.Header().RowCount(), 2u);
}

TEST_F(DBLiteRowWrites, AnInsertionInTwoStepsTakesItsKeysAtTheEnd)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    const uint64_t first = insert(table, FilesTable::data(1, 5, 9));
    uint64_t second;
    {
        // Two-step insertion with lock: the table stays in writing state while the object lives.
        DBLiteRowInsert insertion(table, 0, true);
        ASSERT_NE(insertion.Row(), nullptr);
        EXPECT_EQ(table.Header().ReadWrite(), dblite::kTableWriting);
        second = table.FileMap().RowId(insertion.Row());
        const std::vector<uint8_t> data = FilesTable::data(2, 5, 10);
        // SetRowData fills the row, but the code key is not in its index until End.
        SetRowData(table, insertion.Row(), data.data(), uint32_t(data.size()), true);
        EXPECT_EQ(FindKey(table, FilesTable::kCode, 10).RowId, 0u);
        // End gives false when the keys went in; the refused case below gives true.
        EXPECT_FALSE(insertion.End());
    }
    // The object's end returns the table to reading.
    EXPECT_EQ(table.Header().ReadWrite(), dblite::kTableReading);
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 10).RowId, second);
    // The hash list in row order: the first row, then the new one.
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 5)), (std::vector<uint64_t>{first, second}));
    // The row keeps the lock taken at insertion, under this thread's id, until UnlockRow.
    EXPECT_EQ(lockWord(table, second), thisThread());
    EXPECT_TRUE(UnlockRow(table, second));

    // A refused key drops the row, and its lock with it.
    {
        // Code 10 now belongs to `second`, so this row is refused at End.
        DBLiteRowInsert insertion(table, 0, true);
        const std::vector<uint8_t> data = FilesTable::data(3, 5, 10);
        SetRowData(table, insertion.Row(), data.data(), uint32_t(data.size()), true);
        EXPECT_TRUE(insertion.End());
    }
    // Row count and hash list as before the refused insertion.
    EXPECT_EQ(table.Header().RowCount(), 2u);
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 5)), (std::vector<uint64_t>{first, second}));
}

TEST_F(DBLiteRowWrites, AnAbandonedInsertionGivesItsRowAndTheLockBack)
{
    DBLogCapture log;
    DBLiteTable& table = open("TF", FilesTable::fields());
    insert(table, FilesTable::data(1, 5, 9));
    // The exception leaves the scope with the insertion never ended; its destructor must give back
    // the row and the table lock.
    EXPECT_THROW(
        {
            DBLiteRowInsert insertion(table, 0, true);
            throw std::runtime_error("the caller failed");
        },
        std::runtime_error);
    EXPECT_EQ(table.Header().RowCount(), 1u);
    EXPECT_EQ(table.Header().ReadWrite(), dblite::kTableReading);
    // Another thread can take the table's lock at once.
    bool locked = false;
    // Taking the lock from another thread shows it free to every thread, not only to the one that
    // held it.
    std::thread other([&] {
        locked = table.RwLock().try_lock();
        if (locked)
            table.RwLock().unlock();
    });
    other.join();
    EXPECT_TRUE(locked);
    EXPECT_EQ(log.count(QStringLiteral("Insertion abandoned")), 1);
    // The space of the abandoned row takes the next row.
    const uint64_t next = insert(table, FilesTable::data(2, 5, 10));
    // The first row takes 608 up to 608 + 16 + 49 = 673; the abandoned row's space at 673 goes to
    // this one.
    EXPECT_EQ(next, 608u + 16 + FilesTable::kDataSize);
}

TEST_F(DBLiteRowWrites, UpdateRowReplacesTheDataAndMovesTheKeys)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    // a is inserted locked, to show the update keeps the lock word.
    const uint64_t a = insert(table, FilesTable::data(1, 5, 9), 0, true);
    const uint64_t b = insert(table, FilesTable::data(2, 5, 10));
    // The section is held for the rest of the test; every UpdateRow runs inside it.
    const DBLiteWriteSection section(table);

    // Same path key 1, new hash 6, code 11 and size 4096.
    EXPECT_TRUE(UpdateRow(table, row(table, a), FilesTable::data(1, 6, 11, 4096).data()));
    EXPECT_EQ(value(table, a, FilesTable::kSize), 4096u);
    // The given data holds 0 at the number field, and the row keeps it.
    EXPECT_EQ(value(table, a, FilesTable::kNumber), 0u); // the data as given, no numbering
    EXPECT_EQ(lockWord(table, a), thisThread());
    EXPECT_EQ(dblite::RowHeader(row(table, a)).DayNumber(), table.DayNumber());
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 5)), std::vector<uint64_t>{b});
    EXPECT_EQ(rowsOf(FindKey(table, FilesTable::kHash, 6)), std::vector<uint64_t>{a});
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 9).RowId, 0u);
    EXPECT_EQ(FindKey(table, FilesTable::kCode, 11).RowId, a);

    // A key of another row refuses the whole update.
    const std::vector<uint8_t> before(row(table, a), row(table, a) + 16 + FilesTable::kDataSize);
    // Path key 2 and code 10 both belong to b; each update is refused as a whole, leaving every
    // byte of a's header and data as copied in `before`, and hash 7 never gets a list.
    for (const auto& data : {FilesTable::data(2, 7, 12), FilesTable::data(3, 7, 10)}) {
        EXPECT_FALSE(UpdateRow(table, row(table, a), data.data()));
        EXPECT_EQ(std::vector<uint8_t>(row(table, a), row(table, a) + 16 + FilesTable::kDataSize), before);
        EXPECT_EQ(FindKey(table, FilesTable::kHash, 7).Rows, nullptr);
    }
}

TEST_F(DBLiteRowWrites, UpdateRowKeepsARowInItsRun)
{
    DBLiteTable& table = open("TR", RunsTable::fields());
    // a1 and a2 form owner 1's run, b1 owner 2's.
    const uint64_t a1 = insert(table, RunsTable::data(1, 10));
    const uint64_t a2 = insert(table, RunsTable::data(1, 20));
    const uint64_t b1 = insert(table, RunsTable::data(2, 30));
    const DBLiteWriteSection section(table);
    // Same owner, new value: the row stays in its run, and in its place there.
    EXPECT_TRUE(UpdateRow(table, row(table, a2), RunsTable::data(1, 21).data()));
    EXPECT_EQ(value(table, a2, RunsTable::kValue), 21u);
    EXPECT_EQ(rowsOf(FindKey(table, RunsTable::kOwner, 1)), (std::vector<uint64_t>{a1, a2}));
    // Moving a2 to owner 2 is refused, and b1's run stays as it was.
    EXPECT_FALSE(UpdateRow(table, row(table, a2), RunsTable::data(2, 22).data()));
    EXPECT_EQ(rowsOf(FindKey(table, RunsTable::kOwner, 2)), std::vector<uint64_t>{b1});
}

// Rows of variable length cannot take new data in place: the data of a
// longer row would run into the next one.
TEST_F(DBLiteRowWrites, UpdateRowRefusesRowsOfVariableLength)
{
    DBLogCapture log;
    DBLiteTable& table = open("TT", TextsTable::fields());
    // The smallest texts row, all three texts empty.
    const int32_t size = TextsTable::size(0, 0, 0);
    const uint64_t first = insert(table, std::vector<uint8_t>(size_t(size), 1), size);
    // The next row follows right after; an 832-byte update of the first would overwrite it.
    const uint64_t next = insert(table, std::vector<uint8_t>(832, 2));
    const DBLiteWriteSection section(table);
    EXPECT_FALSE(UpdateRow(table, row(table, first), std::vector<uint8_t>(832, 3).data()));
    // Byte 16 is the first data byte; both rows still hold their own fills.
    EXPECT_EQ(row(table, first)[16], 1);
    EXPECT_EQ(row(table, next)[16], 2);
    EXPECT_EQ(log.count(QStringLiteral("UpdateRow refused on a table of rows of variable length")), 1);
}

// Each kind finds its rows its own way; held rows stay, and the count
// includes them.
TEST_F(DBLiteRowWrites, DeleteRowsByKindLeavesHeldRows)
{
    DBLiteTable& files = open("TF", FilesTable::fields());
    DBLiteTable& runs = open("TR", RunsTable::fields());
    std::vector<uint64_t> run;
    // Owners 7 and 8 alternate, five rows each, with values 0 to 4.
    for (int i = 0; i < 5; ++i) {
        run.push_back(insert(runs, RunsTable::data(7, uint64_t(i))));
        insert(runs, RunsTable::data(8, uint64_t(i)));
    }
    // run[2] is held by this thread, so DeleteRows leaves it.
    ASSERT_TRUE(LockRow(runs, run[2], -1));
    {
        const DBLiteWriteSection section(runs);
        // 5 counts the held row too, though only 4 go: 10 rows become 6.
        EXPECT_EQ(DeleteRows(runs, RunsTable::kOwner, 7), 5);
        EXPECT_EQ(rowsOf(FindKey(runs, RunsTable::kOwner, 7)), std::vector<uint64_t>{run[2]});
        EXPECT_EQ(runs.Header().RowCount(), 6u);
        EXPECT_EQ(DeleteRows(runs, RunsTable::kOwner, 9), 0);
        // Not indexed: found by walking the rows.
        EXPECT_EQ(DeleteRows(runs, RunsTable::kValue, 2), 2);
        // Value 2 matches run[2], held, and owner 8's third row, which alone goes: 6 rows become
        // 5.
        EXPECT_EQ(runs.Header().RowCount(), 5u);
        EXPECT_EQ(dblite::RowHeader(row(runs, run[2])).State(), dblite::kRowInUse);
    }
    ASSERT_TRUE(UnlockRow(runs, run[2]));

    insert(files, FilesTable::data(1, 5, 1));
    // b is held, so deleting hash 5 counts 3 and removes 2.
    const uint64_t b = insert(files, FilesTable::data(2, 5, 2), 0, true);
    insert(files, FilesTable::data(3, 5, 3));
    const DBLiteWriteSection section(files);
    EXPECT_EQ(DeleteRows(files, FilesTable::kHash, 5), 3);
    EXPECT_EQ(rowsOf(FindKey(files, FilesTable::kHash, 5)), std::vector<uint64_t>{b});
    // The deleted row's code leaves the ordered map.
    EXPECT_EQ(FindKey(files, FilesTable::kCode, 1).RowId, 0u);
    EXPECT_EQ(DeleteRows(files, FilesTable::kCode, 2), 0); // an ordered map: nothing
    EXPECT_EQ(files.Header().RowCount(), 1u);
}

TEST_F(DBLiteRowWrites, DeleteRowsOfAUniqueKeyAndOfRowsAcrossViews)
{
    // Rows of about 4 KiB: some 160 to a view.
    DBLiteTable& table = open("TW", {dbField(kTypeUnsigned32, 4), dbField(kTypeUnsigned32, 4, kIndexBTreeUnique),
                                     dbField(kTypeText, 4000)});
    // Rows of 16 + 4008 = 4024 bytes; 400 of them reach view 2.
    std::vector<uint64_t> ids;
    for (uint32_t i = 0; i < 400; ++i) {
        std::vector<uint8_t> data(4008, 0);
        // Field 0 groups rows by i % 3; field 1 is i itself, the unique key.
        const uint32_t group = i % 3;
        std::memcpy(data.data(), &group, 4);
        std::memcpy(data.data() + 4, &i, 4);
        ids.push_back(insert(table, data));
        ASSERT_NE(ids.back(), 0u);
    }
    ASSERT_EQ(ids.back() / dblite::kViewSize, 2u);
    // ids[398] is held; it is in group 2, so the group delete below does not touch it.
    ASSERT_TRUE(LockRow(table, ids[398], -1));
    const DBLiteWriteSection section(table);
    // Group 1 is i = 1, 4, …, 397: 133 rows across all three views, found by walking the rows
    // since field 0 has no index.
    EXPECT_EQ(DeleteRows(table, 0, 1), 133);
    EXPECT_EQ(table.Header().RowCount(), 267u);
    // No group 1 row remains, while group 2 rows do.
    EXPECT_EQ(FindNextRowScan(table, 0, 1, nullptr), nullptr);
    EXPECT_NE(FindNextRowScan(table, 0, 2, nullptr), nullptr);

    // Key 399 is in group 0 and not held: deleted, then no longer found.
    EXPECT_EQ(DeleteRows(table, 1, 399), 1);
    EXPECT_EQ(FindRow(table, 1, 399), nullptr);
    EXPECT_EQ(DeleteRows(table, 1, 399), 0);
    // Key 398 is counted but stays held; the row count drops only for 399, from 267 to 266.
    EXPECT_EQ(DeleteRows(table, 1, 398), 1); // found, but held
    EXPECT_EQ(FindRow(table, 1, 398), row(table, ids[398]));
    EXPECT_EQ(table.Header().RowCount(), 266u);
}

} // namespace
