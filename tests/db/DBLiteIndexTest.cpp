#include "DBLiteIndexTestSupport.h"
#include "DBLiteTestSupport.h"

#include "db/DBLiteBTree.h"
#include "db/DBLiteIndex.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace zt::test;

namespace {

std::vector<uint64_t> rowsOf(const DBLiteKeyFound& found)
{
    return found.Rows ? std::vector<uint64_t>(found.Rows->begin(), found.Rows->end()) : std::vector<uint64_t>{};
}

// One field of each index kind, and a 16-byte unique key.
class DBLiteIndexKinds : public ::testing::Test {
protected:
    enum Field { kUnique, kRun, kNonUnique, kStdUnique, kStdNonUnique, kWide };

    void SetUp() override
    {
        table_ = db_.table("TK", {dbField(kTypeUnsigned32, 4, kIndexBTreeUnique),
                                  dbField(kTypeInteger32, 4, kIndexBTreeUniqueT2),
                                  dbField(kTypeUnsigned64, 8, kIndexBTreeNonUnique),
                                  dbField(kTypeInteger16, 2, kIndexStdUnique),
                                  dbField(kTypeUnsigned16, 2, kIndexStdNonUnique),
                                  dbField(kTypeKey128, 16, kIndexBTreeUnique)});
        createTableFile(*table_);
        table_->FileMap().OpenTableMap(0);
    }
    void TearDown() override { table_->FileMap().CloseTableMap(-1); }

    DBLiteTable& table() { return *table_; }
    uint8_t* row(uint64_t id) { return table_->FileMap().RowAddress(id); }

    // A row whose fields all hold `value` (the wide key in its first 8 bytes).
    uint64_t newRow(uint32_t value)
    {
        const uint64_t id = insertRow(*table_, uint16_t(table_->DataSize()), 0);
        uint8_t* at = row(id);
        const std::vector<int32_t>& offsets = table_->FieldOffsets();
        dblite::storeLE<uint32_t>(at + offsets[kUnique], value);
        dblite::storeLE<uint32_t>(at + offsets[kRun], value);
        dblite::storeLE<uint64_t>(at + offsets[kNonUnique], value);
        dblite::storeLE<uint16_t>(at + offsets[kStdUnique], uint16_t(value));
        dblite::storeLE<uint16_t>(at + offsets[kStdNonUnique], uint16_t(value));
        dblite::storeLE<uint64_t>(at + offsets[kWide], value);
        return id;
    }

    DBLiteKeyFound find(int field, uint32_t value)
    {
        if (field != kWide)
            return FindKey(*table_, uint32_t(field), value);
        uint8_t key[16] = {};
        dblite::storeLE<uint64_t>(key, value);
        return FindKey128(*table_, uint32_t(field), key);
    }

private:
    DBLiteFixture db_;
    std::unique_ptr<DBLiteTable> table_;
};

TEST_F(DBLiteIndexKinds, AnEmptyTableOpensWithEmptyIndexes)
{
    BuildIndexes(table());
    ASSERT_NE(table().Indexes(), nullptr);
    ASSERT_EQ(table().Indexes()->Slots.size(), 6u);
    for (int field = kUnique; field <= kWide; ++field) {
        ASSERT_NE(table().Indexes()->Slots[field], nullptr);
        EXPECT_EQ(table().Indexes()->Slots[field]->Kind(), table().Descriptors()[field].IndexKind);
        const DBLiteKeyFound found = find(field, 0);
        EXPECT_EQ(found.RowId, 0u) << field;
        EXPECT_EQ(found.Rows, nullptr) << field;
    }
    // A 16-byte field is not looked up with a short key, nor the reverse.
    const uint8_t key[16] = {};
    EXPECT_EQ(FindKey(table(), kWide, 0).RowId, 0u);
    EXPECT_EQ(FindKey128(table(), kUnique, key).RowId, 0u);
    EXPECT_EQ(FindKey(table(), 99, 0).RowId, 0u);
}

// Two rows with one key, field by field: what adding the second row, adding
// it again, and removing either row does to each kind.
TEST_F(DBLiteIndexKinds, EachKindAddsAndRemovesASharedKeyAsItsKindSays)
{
    struct Case {
        int field;
        int32_t addSecond;      // AddKeys for the second row
        int32_t addSecondAgain; // and once more
        bool lists;             // the key keeps a list of its rows
    };
    const Case cases[] = {
        {kUnique, kUnique, kUnique, false},   {kRun, -1, -1, true},
        {kNonUnique, -1, kNonUnique, true},   {kStdUnique, kStdUnique, kStdUnique, false},
        {kStdNonUnique, -1, -1, true},        {kWide, kWide, kWide, false},
    };
    BuildIndexes(table());
    const uint64_t first = newRow(500);
    const uint64_t second = newRow(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_EQ(AddKeys(table(), row(first), c.field), -1);
        EXPECT_EQ(AddKeys(table(), row(second), c.field), c.addSecond);
        EXPECT_EQ(AddKeys(table(), row(second), c.field), c.addSecondAgain);
        DBLiteKeyFound found = find(c.field, 500);
        EXPECT_EQ(found.RowId, first); // the first row keeps naming the key
        EXPECT_EQ(rowsOf(found), (c.lists ? std::vector<uint64_t>{first, second} : std::vector<uint64_t>{}));

        // Removing the second row leaves the first one's key in place.
        RemoveKeys(table(), row(second), c.field);
        found = find(c.field, 500);
        EXPECT_EQ(found.RowId, first);
        EXPECT_EQ(rowsOf(found), (c.lists ? std::vector<uint64_t>{first} : std::vector<uint64_t>{}));

        // With the second row back where it is accepted, removing the first
        // leaves the key to the second; otherwise the key goes.
        AddKeys(table(), row(second), c.field);
        RemoveKeys(table(), row(first), c.field);
        found = find(c.field, 500);
        EXPECT_EQ(found.RowId, c.lists ? second : 0u);
        RemoveKeys(table(), row(second), c.field);
        found = find(c.field, 500);
        EXPECT_EQ(found.RowId, 0u);
        EXPECT_EQ(found.Rows, nullptr);
    }
}

TEST_F(DBLiteIndexKinds, RowsOfAKeyComeInAscendingOrderWhateverTheOrderAdded)
{
    BuildIndexes(table());
    const uint64_t rows[] = {newRow(9), newRow(9), newRow(9)};
    for (int i : {2, 0, 1})
        ASSERT_EQ(AddKeys(table(), row(rows[i]), kNonUnique), -1);
    for (int i : {1, 2, 0})
        ASSERT_EQ(AddKeys(table(), row(rows[i]), kStdNonUnique), -1);
    const std::vector<uint64_t> ascending(std::begin(rows), std::end(rows));
    EXPECT_EQ(rowsOf(find(kNonUnique, 9)), ascending);
    EXPECT_EQ(rowsOf(find(kStdNonUnique, 9)), ascending);
}

TEST_F(DBLiteIndexKinds, WideKeysThatDifferInTheirLastBytesAreDifferentKeys)
{
    BuildIndexes(table());
    const uint64_t a = newRow(1), b = newRow(2);
    const int32_t wide = table().FieldOffsets()[kWide];
    uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(row(a) + wide, key, 16);
    key[15] = 99;
    std::memcpy(row(b) + wide, key, 16);
    EXPECT_EQ(AddKeys(table(), row(a), kWide), -1);
    EXPECT_EQ(AddKeys(table(), row(b), kWide), -1);
    EXPECT_EQ(FindKey128(table(), kWide, key).RowId, b);
    key[15] = 16;
    EXPECT_EQ(FindKey128(table(), kWide, key).RowId, a);
}

TEST_F(DBLiteIndexKinds, BuildingSkipsRowsNotInUseAndGivesAKeyToTheEarlierRow)
{
    const uint64_t a = newRow(1), freed = newRow(2), twin = newRow(1), d = newRow(3);
    dblite::RowHeader(row(freed)).SetState(dblite::kRowFree); // a free row with its old data
    dblite::storeLE<uint32_t>(row(twin) + table().FieldOffsets()[kUnique], 10);
    dblite::storeLE<uint64_t>(row(twin) + table().FieldOffsets()[kWide], 77);
    BuildIndexes(table());
    EXPECT_EQ(find(kUnique, 2).RowId, 0u);
    EXPECT_EQ(rowsOf(find(kNonUnique, 2)), std::vector<uint64_t>{});
    EXPECT_EQ(find(kUnique, 1).RowId, a);
    EXPECT_EQ(find(kUnique, 10).RowId, twin);
    EXPECT_EQ(rowsOf(find(kRun, 1)), (std::vector<uint64_t>{a, twin}));
    EXPECT_EQ(find(kStdUnique, 1).RowId, a); // refused to the later row
    // A row refused by one index gives no key to the later fields' ones.
    EXPECT_EQ(rowsOf(find(kStdNonUnique, 1)), std::vector<uint64_t>{a});
    EXPECT_EQ(find(kWide, 77).RowId, 0u);
    EXPECT_EQ(find(kUnique, 3).RowId, d);
    EXPECT_EQ(find(kWide, 3).RowId, d);
    // Built once: a second call changes nothing.
    const uint64_t late = newRow(4);
    BuildIndexes(table());
    EXPECT_EQ(find(kUnique, 4).RowId, 0u);
    EXPECT_NE(late, 0u);
}

TEST_F(DBLiteIndexKinds, BuildingStopsOnTheClosingFlag)
{
    newRow(1);
    table().SetClosingFlag();
    BuildIndexes(table());
    ASSERT_NE(table().Indexes(), nullptr);
    EXPECT_EQ(find(kUnique, 1).RowId, 0u);
}

TEST_F(DBLiteIndexKinds, AThreadThatIsNotRegisteredChangesNothing)
{
    BuildIndexes(table());
    uint8_t* at = row(newRow(1));
    bool threw = false;
    std::thread stranger([&] {
        try {
            AddKeys(table(), at, -1);
        } catch (const std::out_of_range&) {
            threw = true;
        }
    });
    stranger.join();
    EXPECT_TRUE(threw);
    for (int field = kUnique; field <= kWide; ++field)
        EXPECT_EQ(find(field, 1).RowId, 0u) << field;
}

// A list that cannot get memory refuses the row (the insertion is then
// undone by its caller) instead of leaving it out of the index unnoticed.
TEST_F(DBLiteIndexKinds, AnIndexWithoutMemoryRefusesTheRow)
{
    FailingHeap heap;
    {
        auto indexes = DBLiteNewIndexList(table());
        indexes->Slots[kNonUnique] = std::make_unique<DBLiteBTreeIndex<uint64_t>>(kIndexBTreeNonUnique, &heap, true);
        table().SetIndexes(std::move(indexes));
        const uint64_t id = newRow(7);
        heap.failIn(0);
        EXPECT_EQ(AddKeys(table(), row(id), -1), kNonUnique);
        EXPECT_EQ(find(kNonUnique, 7).RowId, 0u);
        EXPECT_EQ(find(kRun, 7).RowId, id); // the fields before it took their keys
        heap.failIn(-1);
        RemoveKeys(table(), row(id), -1);
        EXPECT_EQ(AddKeys(table(), row(id), -1), -1);
        EXPECT_EQ(find(kNonUnique, 7).RowId, id);
        table().SetIndexes(nullptr);
    }
    EXPECT_EQ(heap.liveBlocks(), 0);
}

// A key after a length-prefixed text is found by walking the prefix; a row
// whose prefix or data size leaves the key outside the row is refused.
TEST(DBLiteIndexWalk, KeysAfterALengthPrefixedTextAreFoundInEveryRow)
{
    DBLiteFixture db;
    auto table = db.table("TW", {dbField(kTypeShortText, 100), dbField(kTypeUnsigned32, 4, kIndexBTreeUnique)});
    createTableFile(*table);
    table->FileMap().OpenTableMap(0);
    BuildIndexes(*table);
    auto addRow = [&](uint8_t prefix, uint16_t dataSize, uint32_t key) {
        const uint64_t id = insertRow(*table, dataSize, 0x41);
        uint8_t* at = table->FileMap().RowAddress(id);
        at[16] = prefix;
        if (17 + prefix + 4 <= 16 + dataSize)
            dblite::storeLE<uint32_t>(at + 17 + prefix, key);
        return AddKeys(*table, at, -1);
    };
    EXPECT_EQ(addRow(2, 7, 11), -1);
    EXPECT_EQ(addRow(100, 105, 22), -1);
    EXPECT_EQ(addRow(0, 5, 33), -1);
    EXPECT_EQ(addRow(102, 107, 44), 1); // a prefix larger than its field
    EXPECT_EQ(addRow(10, 12, 55), 1);   // the key would lie past the row's data
    for (uint32_t key : {11u, 22u, 33u})
        EXPECT_NE(FindKey(*table, 1, key).RowId, 0u) << key;
    for (uint32_t key : {44u, 55u})
        EXPECT_EQ(FindKey(*table, 1, key).RowId, 0u) << key;
    table->FileMap().CloseTableMap(-1);
}

TEST_F(DBLiteIndexKinds, RunKeyMovesToTheRunsNextRowWhenItsFirstGoes)
{
    BuildIndexes(table());
    const uint64_t rows[] = {newRow(5), newRow(5), newRow(5)};
    for (uint64_t id : rows)
        ASSERT_EQ(AddKeys(table(), row(id), kRun), -1);
    RemoveKeys(table(), row(rows[0]), -1);
    EXPECT_EQ(find(kRun, 5).RowId, rows[1]);
    RemoveKeys(table(), row(rows[1]), -1);
    EXPECT_EQ(find(kRun, 5).RowId, rows[2]);
}

} // namespace
