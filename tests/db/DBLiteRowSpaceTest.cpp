/*
 * Tests how a table file places, links and gives back rows: where the first row goes, when a
 * released row leaves the chain or stays as a free row, and how a new row skips a view too short
 * for it. A random test runs many inserts and releases and checks that the chain, read straight
 * from the file's bytes, still holds each row the test put there. Each test opens a fresh table
 * through DBLiteFixture, creates its file and maps it before inserting. checkChain maps the file
 * again on its own and walks the row headers by their byte offsets, so it checks the format
 * without the table's own reading code.
 */
#include "DBLiteTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

using namespace zt::test;

namespace {

// Length of one view of the mapping; row ids are byte offsets in the file, so id / V is a row's
// view.
constexpr uint64_t V = dblite::kViewSize;

// Rows of exactly 1000 bytes.
std::unique_ptr<DBLiteTable> openFixedTable(DBLiteFixture& db, int64_t mappingSize = 0)
{
    // One 984-byte field plus the 16-byte row header makes each row 1000 bytes, so the n-th row
    // (from 0) inserted into an empty view 0 lands at 608 + 1000 n.
    auto table = db.table("TR", {dbField(kTypeText, 984)});
    createTableFile(*table);
    // A mapping size of 0 leaves the size to OpenTableMap; NewRowNeverGoesToAViewTooShortForIt
    // passes V + 10 to get a short second view.
    table->FileMap().OpenTableMap(mappingSize);
    return table;
}

TEST(DBLiteRowSpace, EmptyTableStartsAt608AgainAfterItsOnlyRowIsReleased)
{
    DBLiteFixture db;
    auto table = openFixedTable(db);
    // The second round shows the release left the table as if new: the same row goes to 608 again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const uint64_t id = insertRow(*table, 984, 7);
        EXPECT_EQ(id, 608u);
        const dblite::TableHeader header = table->Header();
        EXPECT_EQ(header.RowCount(), 1u);
        EXPECT_EQ(header.FirstRowId(), 608u);
        EXPECT_EQ(header.LastRowId(), 608u);
        EXPECT_EQ(header.SearchRowId(), 608u);
        const dblite::RowHeader row = rowAt(*table, id);
        EXPECT_EQ(row.PrevRowOff(), 0);
        EXPECT_EQ(row.NextRowOff(), 0);

        // `header` was taken before the release and is read again after it; the checks expect it
        // to show the new values.
        table->ReleaseRow(table->FileMap().RowAddress(id));
        EXPECT_EQ(header.RowCount(), 0u);
        EXPECT_EQ(header.FirstRowId(), 0u);
        EXPECT_EQ(header.LastRowId(), 0u);
        EXPECT_EQ(header.SearchRowId(), 0u);
        // The data end falls back to 608, the start of the row space, so the only row's space is
        // not kept as a free row.
        EXPECT_EQ(table->DataEndOffset(), 608u);
    }
    table->FileMap().CloseTableMap(-1);
}

TEST(DBLiteRowSpace, ReleaseUnlinksOrKeepsAFreeRowByDistance)
{
    DBLiteFixture db;
    auto table = openFixedTable(db);
    // A at 608, B 40,000 bytes after it, C 40,000 after B, 39 rows between each.
    std::vector<uint64_t> ids;
    // ids[i] falls at 608 + 1000 i: A at 608, B (ids[40]) at 40,608, C (ids[80]) at 80,608.
    for (int i = 0; i < 81; ++i)
        ids.push_back(insertRow(*table, 984, uint8_t(i)));
    ids.push_back(insertRow(*table, 984, 0xFF)); // a row after C keeps C inside the chain's middle
    DBLiteFileMap& map = table->FileMap();
    const uint64_t a = ids[0], b = ids[40], c = ids[80];
    // The 78 rows released here go ('D'), and each neighbour's offset stretches to 40 × 1000 =
    // 40,000 bytes.
    for (int i = 1; i < 80; ++i)
        if (i != 40)
            table->ReleaseRow(map.RowAddress(ids[i]));
    EXPECT_EQ(rowAt(*table, ids[1]).State(), 'D');
    EXPECT_EQ(rowAt(*table, a).NextRowOff(), 40000);
    EXPECT_EQ(rowAt(*table, b).PrevRowOff(), 40000);
    EXPECT_EQ(rowAt(*table, b).NextRowOff(), 40000);
    // A, B, C and the row after C are left.
    EXPECT_EQ(table->Header().RowCount(), 4u);

    // 80,000 bytes between its neighbours do not fit a 16-bit offset: B
    // stays in the chain as a free row.
    table->ReleaseRow(map.RowAddress(b));
    EXPECT_EQ(rowAt(*table, b).State(), 'L');
    EXPECT_EQ(rowAt(*table, b).DataSize(), 984);
    // Only the count drops: A's and C's offsets still point 40,000 bytes to B.
    EXPECT_EQ(rowAt(*table, a).NextRowOff(), 40000);
    EXPECT_EQ(rowAt(*table, c).PrevRowOff(), 40000);
    EXPECT_EQ(table->Header().RowCount(), 3u);

    // The first row of a view stays as an empty free row; the last row of a
    // view goes, and the row before becomes the last.
    table->ReleaseRow(map.RowAddress(a));
    EXPECT_EQ(rowAt(*table, a).State(), 'L');
    EXPECT_EQ(rowAt(*table, a).DataSize(), 0);
    table->ReleaseRow(map.RowAddress(ids[81]));
    EXPECT_EQ(rowAt(*table, ids[81]).State(), 'D');
    EXPECT_EQ(rowAt(*table, c).NextRowOff(), 0);
    EXPECT_EQ(table->Header().LastRowId(), c);
    // Only C is still in use; A and B stay in the chain as free rows.
    EXPECT_EQ(table->Header().RowCount(), 1u);
    map.CloseTableMap(-1);
}

TEST(DBLiteRowSpace, NewRowNeverGoesToAViewTooShortForIt)
{
    DBLiteFixture db;
    // View 1 is 10 bytes long: too short for a row, or even a row header.
    auto table = openFixedTable(db, int64_t(V) + 10);
    DBLiteFileMap& map = table->FileMap();
    // OpenTableMap(V + 10) splits the mapping into a full view 0 and a 10-byte view 1.
    EXPECT_EQ(map.ViewCount(), 2);
    EXPECT_EQ(map.MapView(1).ViewLength, 10u);
    // 654 rows of 1000 bytes fill view 0 up to 608 + 654,000 = 654,608 without growing the
    // mapping; the next row no longer fits in view 0.
    for (int i = 0; i < 654; ++i)
        insertRow(*table, 984, 1);
    EXPECT_EQ(map.MappingSize(), int64_t(V) + 10);
    // The row must start at V, the start of view 1, after the mapping grows to hold its 1000
    // bytes, not in the 10 bytes view 1 had.
    const uint64_t id = insertRow(*table, 984, 2);
    EXPECT_EQ(id, V);
    EXPECT_GE(map.MappingSize(), int64_t(V + 1000));
    EXPECT_GE(fileLength(table->TableFilePath()), int64_t(V + 1000));
    // Closing with the data end cuts the file to exactly the end of that row, V + 1000.
    map.CloseTableMap(int64_t(table->DataEndOffset()));
    EXPECT_EQ(fileLength(table->TableFilePath()), int64_t(V + 1000));
}

// Checks a table file against the format's rules by its bytes alone, through
// a mapping of its own, and the rows in use against what the test put there.
struct ModelRow {
    // What the test wrote into a row in use: its data length and the byte every data byte holds.
    uint16_t dataSize;
    uint8_t fill;
};

// An ASSERT failing here ends checkChain only; the random test looks for failures after its
// periodic calls.
void checkChain(DBLiteTable& table, const std::map<uint64_t, ModelRow>& model)
{
    const int64_t size = table.FileMap().MappingSize();
    // The file is mapped for the table's current mapping size; the descriptor is closed at once,
    // as the mapping stays valid without it.
    const int fd = ::open(table.TableFilePath().toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    ASSERT_NE(mapped, MAP_FAILED);
    const auto* file = static_cast<const uint8_t*>(mapped);
    auto u16 = [&](uint64_t at) { return dblite::loadLE<uint16_t>(file + at); };
    auto u64 = [&](uint64_t at) { return dblite::loadLE<uint64_t>(file + at); };

    // Header fields at fixed offsets: row count at 544, first, last and search row ids at 576, 584
    // and 592, all little-endian 64-bit.
    const uint64_t count = u64(544), first = u64(576), last = u64(584), search = u64(592);
    if (count == 0) {
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(last, 0u);
        EXPECT_EQ(search, 0u);
        EXPECT_TRUE(model.empty());
        ::munmap(mapped, size_t(size));
        return;
    }
    // A non-empty chain must begin at 608, the first position after the file header.
    ASSERT_EQ(first, 608u);
    ASSERT_LE(last, uint64_t(size));
    std::set<uint64_t> chain;
    std::map<uint64_t, ModelRow> inUse;
    // The walk follows next offsets inside a view; a zero next offset ends that view's part of the
    // chain and the walk goes on at the next view, until it reaches `last`.
    uint64_t row = first, previous = 0, view = 0;
    for (;;) {
        const uint64_t viewStart = view * V;
        const uint64_t viewEnd = std::min<uint64_t>(viewStart + V, uint64_t(size));
        // The first row of a view has no predecessor: prevOff must be 0 there and the distance
        // back to the previous row elsewhere.
        const uint64_t firstPosition = view == 0 ? 608 : viewStart;
        ASSERT_LE(row + 16, viewEnd) << "row " << row << " leaves its view";
        // Row header as read here: state at byte 1, previous and next offsets at 8 and 10, data
        // size at 12, data from 16.
        const char state = char(file[row + 1]);
        const uint16_t prevOff = u16(row + 8), nextOff = u16(row + 10), dataSize = u16(row + 12);
        ASSERT_TRUE(state == 'C' || state == 'L') << "row " << row << " state " << int(state);
        ASSERT_LE(row + 16 + dataSize, viewEnd) << "row " << row;
        ASSERT_EQ(prevOff, row == firstPosition ? 0 : row - previous) << "row " << row;
        // A next offset of at least 16 + dataSize keeps a row's data out of the next row; a larger
        // one leaves a gap.
        ASSERT_TRUE(nextOff == 0 || nextOff >= 16 + dataSize) << "row " << row;
        chain.insert(row);
        if (state == 'C') {
            // A row in use must still hold its fill byte throughout; any other byte means a write
            // landed on this row's data.
            const uint8_t fill = file[row + 16];
            for (uint16_t i = 0; i < dataSize; ++i)
                ASSERT_EQ(file[row + 16 + i], fill) << "row " << row << " data overwritten";
            inUse[row] = {dataSize, fill};
        }
        if (nextOff != 0) {
            previous = row;
            row += nextOff;
            continue;
        }
        if (row == last)
            break;
        // A zero next offset before `last` must be the end of a view, never a step past the last
        // row.
        ASSERT_LT(row, last) << "chain runs past the last row id";
        ++view;
        previous = 0;
        // Each later view's chain starts at its very first byte, view × V.
        row = view * V + (view == 0 ? 608 : 0);
    }
    // The header's count must equal the rows in use found, free 'L' rows not counted, and the
    // search row id must be some row of the chain.
    EXPECT_EQ(count, inUse.size());
    EXPECT_TRUE(chain.count(search)) << "search row id " << search << " not in the chain";
    // Every row in the model must be in use in the file with the same size and fill; with equal
    // sizes this also rules out extra rows.
    ASSERT_EQ(inUse.size(), model.size());
    for (const auto& [id, expected] : model) {
        const auto found = inUse.find(id);
        ASSERT_NE(found, inUse.end()) << "row " << id << " lost";
        EXPECT_EQ(found->second.dataSize, expected.dataSize);
        EXPECT_EQ(found->second.fill, expected.fill);
    }
    ::munmap(mapped, size_t(size));
}

// The parameter is the table's reuse flag, passed to db.table; each setting runs with its own
// seed.
class DBLiteRowSpaceRandom : public ::testing::TestWithParam<bool> {};

TEST_P(DBLiteRowSpaceRandom, ChainStaysRightOverManyOperations)
{
    const bool reuse = GetParam();
    DBLiteFixture db;
    // Rows of 18 to 3,018 bytes.
    auto table = db.table("TX", {dbField(kTypeLongBytes, 3000)}, reuse);
    createTableFile(*table);
    table->FileMap().OpenTableMap(0);
    DBLiteFileMap& map = table->FileMap();

    // Fixed seeds keep each run repeatable.
    std::mt19937 random(reuse ? 20240611 : 19700101);
    std::map<uint64_t, ModelRow> model;
    std::vector<uint64_t> live; // the model's ids, for picking one at random
    // Removes live[index] by moving the last id into its slot, so a release costs constant time
    // and live stays in step with model.
    auto release = [&](size_t index) {
        const uint64_t id = live[index];
        table->ReleaseRow(map.RowAddress(id));
        model.erase(id);
        live[index] = live.back();
        live.pop_back();
    };
    uint8_t fill = 0;
    int operations = 0;
    while (operations < 100000) {
        // Now and then the table is drained to empty.
        if (operations % 25000 == 24999) {
            // Each release while draining counts as an operation, as does the check after;
            // checkChain then takes its count == 0 branch.
            while (!live.empty()) {
                release(random() % live.size());
                ++operations;
            }
            checkChain(*table, model);
            ++operations;
            continue;
        }
        // Inserts 60% of the time below 300 rows and 40% above, so the table hovers near 300 rows;
        // an empty table always inserts.
        const bool insert = live.empty() || random() % 100 < (live.size() < 300 ? 60u : 40u);
        if (insert) {
            // One insert in five takes 184 to 3002 bytes, the rest 2 to 184.
            const uint16_t dataSize =
                uint16_t(random() % 5 == 0 ? 184 + random() % 2819 : 2 + random() % 183);
            // fill is a uint8_t and wraps after 255, so fills repeat across rows; each row is
            // still checked against its own.
            const uint64_t id = insertRow(*table, dataSize, ++fill);
            // An id already in the model would mean a row in use was given out again.
            ASSERT_EQ(model.count(id), 0u) << "row " << id << " given twice";
            model[id] = {dataSize, fill};
            live.push_back(id);
        } else {
            release(random() % live.size());
        }
        ++operations;
        // Every 1000 operations the file is checked; after any failure the test stops instead of
        // piling up more.
        if (operations % 1000 == 0) {
            checkChain(*table, model);
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }
    checkChain(*table, model);
    // Closing with the data end cuts the file to where the rows end.
    map.CloseTableMap(int64_t(table->DataEndOffset()));
}

// Names the instances after the flag: true is ReusingFreeSpace, false AppendingOnly.
INSTANTIATE_TEST_SUITE_P(ReuseFlag, DBLiteRowSpaceRandom, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ReusingFreeSpace" : "AppendingOnly"; });

} // namespace
