/*
 * Tests how rows of a DBLite table are found: a single row by a 64-bit or 16-byte key, a key's
 * rows one by one through a DBLiteKeyIterator, a run through FindNextRowT2, and a full scan
 * through FindNextRowScan. Each test opens a table through the fixture and inserts rows. It then
 * compares what each find returns with the row addresses or row ids taken at insertion. Finds run
 * inside a DBLiteReadSection, and changes inside a DBLiteWriteSection.
 */
#include "DBLiteRowTestSupport.h"

using namespace zt::test;

namespace {

// Adds nothing to DBLiteRowFixture; it only names the test group.
class DBLiteRowFinds : public DBLiteRowFixture {};

// Row ids, taken as the rows are found: an address is good only until the
// thread's view moves on.
uint64_t idOf(DBLiteTable& table, uint8_t* row)
{
    return table.FileMap().RowId(row);
}

TEST_F(DBLiteRowFinds, FindRowServesTheSingleRowKindsOnly)
{
    DBLiteTable& files = open("TF", FilesTable::fields());
    DBLiteTable& runs = open("TR", RunsTable::fields());
    const uint64_t a = insert(files, FilesTable::data(1, 5, 9));
    const uint64_t b = insert(files, FilesTable::data(0x100000001, 5, 10));
    insert(runs, RunsTable::data(3, 0));
    const uint64_t run = insert(runs, RunsTable::data(4, 0));
    insert(runs, RunsTable::data(4, 0));

    const DBLiteReadSection section(files);
    EXPECT_EQ(FindRowByKey128(files, FilesTable::kPath, FilesTable::key(0x100000001).data()), row(files, b));
    EXPECT_EQ(FindRowByKey128(files, FilesTable::kPath, FilesTable::key(0x100000002).data()), nullptr);
    EXPECT_EQ(FindRow(files, FilesTable::kCode, 9), row(files, a));
    // 0x10009 keeps only its low bits in the code field's width, 0x0009, so it matches the row
    // inserted with code 9.
    EXPECT_EQ(FindRow(files, FilesTable::kCode, 0x10009), row(files, a)); // read in the field's width
    EXPECT_EQ(FindRow(files, FilesTable::kCode, 11), nullptr);
    EXPECT_EQ(FindRow(files, FilesTable::kHash, 5), nullptr);  // a list-keeping kind
    EXPECT_EQ(FindRow(files, FilesTable::kSize, 0), nullptr);  // no index
    EXPECT_EQ(FindRow(files, FilesTable::kPath, 1), nullptr);  // a 16-byte key
    EXPECT_EQ(FindRowByKey128(files, FilesTable::kHash, FilesTable::key(5).data()), nullptr);
    // Two rows have owner 4, and FindRow gives the one inserted first, `run`.
    EXPECT_EQ(FindRow(runs, RunsTable::kOwner, 4), row(runs, run)); // the run's first row
}

// The rows of a key come in ascending row-id order, whatever the order in
// which they joined it, then none for good.
TEST_F(DBLiteRowFinds, FindNextRowGivesAKeysRowsInRowIdOrder)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    const uint64_t a = insert(table, FilesTable::data(1, 5, 1));
    const uint64_t b = insert(table, FilesTable::data(2, 6, 2));
    const uint64_t c = insert(table, FilesTable::data(3, 5, 3));
    {
        const DBLiteWriteSection section(table);
        // Row b joins hash 5 after c did, yet the iteration must still give a, b, c.
        ASSERT_TRUE(SetFieldValue(table, row(table, b), FilesTable::kHash, 5));
    }
    const DBLiteReadSection section(table);
    DBLiteKeyIterator iterator;
    std::vector<uint64_t> found;
    while (uint8_t* at = FindNextRow(table, FilesTable::kHash, 5, iterator))
        found.push_back(idOf(table, at));
    EXPECT_EQ(found, (std::vector<uint64_t>{a, b, c}));
    // Once it has given every row, the iterator keeps answering null.
    EXPECT_EQ(FindNextRow(table, FilesTable::kHash, 5, iterator), nullptr);

    DBLiteKeyIterator absent;
    EXPECT_EQ(FindNextRow(table, FilesTable::kHash, 6, absent), nullptr);
    EXPECT_EQ(FindNextRow(table, FilesTable::kHash, 6, absent), nullptr);
    DBLiteKeyIterator wrongKind;
    EXPECT_EQ(FindNextRow(table, FilesTable::kCode, 1, wrongKind), nullptr);
}

// A run followed across views, between the rows of other keys, and nothing
// read past it.
TEST_F(DBLiteRowFinds, FindNextRowT2FollowsARunAcrossViews)
{
    // The 4000-byte text field makes 400 rows spread over several views; only field 0 has the T2
    // index.
    DBLiteTable& table = open("TW", {dbField(kTypeInteger32, 4, kIndexBTreeUniqueT2), dbField(kTypeText, 4000)});
    std::vector<uint64_t> run;
    for (uint32_t i = 0; i < 400; ++i) {
        std::vector<uint8_t> data(4004, 0);
        // Every fourth row gets owner 7, so the run's rows lie between groups of three owner-8
        // rows.
        const uint32_t owner = i % 4 == 0 ? 7 : 8;
        std::memcpy(data.data(), &owner, 4);
        const uint64_t id = insert(table, data);
        if (owner == 7)
            run.push_back(id);
    }
    // The run's first and last row ids fall in different views, so following it must cross from
    // one view to the next.
    ASSERT_GT(run.back() / dblite::kViewSize, run.front() / dblite::kViewSize);
    {
        // A row that leaves the run is no longer part of it.
        const DBLiteWriteSection section(table);
        ASSERT_TRUE(SetFieldValue(table, row(table, run[50]), 0, 9));
        run.erase(run.begin() + 50);
    }
    const DBLiteReadSection section(table);
    std::vector<uint64_t> found;
    // nullptr starts at the run's first row; passing the last row found continues from it.
    for (uint8_t* at = FindNextRowT2(table, 0, 7, nullptr); at; at = FindNextRowT2(table, 0, 7, at))
        found.push_back(idOf(table, at));
    EXPECT_EQ(found, run);
    EXPECT_EQ(FindNextRowT2(table, 0, 5, nullptr), nullptr);
    // Field 1 has no T2 index, so nothing is found.
    EXPECT_EQ(FindNextRowT2(table, 1, 7, nullptr), nullptr);
}

TEST_F(DBLiteRowFinds, FindNextRowScanWalksEveryRowInUse)
{
    DBLiteTable& table = open("TW", {dbField(kTypeUnsigned32, 4), dbField(kTypeText, 4000)});
    std::vector<uint64_t> fives;
    for (uint32_t i = 0; i < 400; ++i) {
        std::vector<uint8_t> data(4004, 0);
        // i % 5 == 0 gives the value 5 to 80 of the 400 rows (i = 0, 5, ..., 395); every other row
        // holds its i, which is never 5.
        const uint32_t v = i % 5 == 0 ? 5 : i;
        std::memcpy(data.data(), &v, 4);
        const uint64_t id = insert(table, data);
        if (v == 5)
            fives.push_back(id);
    }
    {
        // Released rows keep their old bytes but are not in use.
        const DBLiteWriteSection section(table);
        // The scan must skip these 80 rows while their bytes still hold 5.
        ASSERT_EQ(DeleteRows(table, 0, 5), 80);
        EXPECT_EQ(FindNextRowScan(table, 0, 5, nullptr), nullptr);
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> data(4004, 0);
            const uint32_t v = 5;
            std::memcpy(data.data(), &v, 4);
            fives.push_back(table.FileMap().RowId(InsertRow(table, data.data(), 0, false)));
        }
    }
    // Only the three new row ids stay; the 80 deleted ones go.
    fives.erase(fives.begin(), fives.end() - 3);
    const DBLiteReadSection section(table);
    std::vector<uint64_t> found;
    // 0x700000005 is read in the 32-bit field's width, so it keeps only its low bits and matches
    // the value 5.
    for (uint8_t* at = FindNextRowScan(table, 0, 0x700000005, nullptr); at;
         at = FindNextRowScan(table, 0, 0x700000005, at))
        found.push_back(idOf(table, at));
    EXPECT_EQ(found, fives);
}

// Every kind of find answers null on a table with no rows.
TEST_F(DBLiteRowFinds, AnEmptyTableFindsNothing)
{
    DBLiteTable& table = open("TF", FilesTable::fields());
    const DBLiteReadSection section(table);
    DBLiteKeyIterator iterator;
    EXPECT_EQ(FindRow(table, FilesTable::kCode, 0), nullptr);
    EXPECT_EQ(FindRowByKey128(table, FilesTable::kPath, FilesTable::key(0).data()), nullptr);
    EXPECT_EQ(FindNextRow(table, FilesTable::kHash, 0, iterator), nullptr);
    EXPECT_EQ(FindNextRowScan(table, FilesTable::kSize, 0, nullptr), nullptr);
}

} // namespace
