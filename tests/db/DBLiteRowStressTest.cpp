/*
 * Stress test of row locks and writes from many threads at once: eight workers find or insert
 * records by a 16-byte key and change them field by field under a row lock. Three more threads
 * take a hot record's lock and end without giving it back. findOrInsert looks a key up under a
 * read section and inserts under a write section; process holds the row lock across six separate
 * write sections. After all threads end, the test walks the chain and the indexes to check that
 * counts, keys, hits and auto-numbers agree and that every row can be locked at once.
 */
#include "DBLiteRowTestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <set>
#include <thread>

using namespace zt::test;
using namespace std::chrono_literals;

namespace {

// Field indexes, in the order stressFields declares them.
enum Field : uint32_t { kPath, kHits, kHash, kOwner, kWord, kHalf, kByte, kNumber, kPadding };

std::vector<DBLiteFieldDesc> stressFields()
{
    std::vector<DBLiteFieldDesc> fields = {
        dbField(kTypeKey128, 16, kIndexBTreeUnique), dbField(kTypeInteger64, 8),
        dbField(kTypeInteger64, 8, kIndexBTreeNonUnique), dbField(kTypeInteger32, 4),
        dbField(kTypeUnsigned32, 4), dbField(kTypeUnsigned16, 2),
        dbField(kTypeUnsigned8, 1), dbField(kTypeInteger32, 4), dbField(kTypeText, 100),
    };
    // kNumber is numbered automatically with 4-byte numbers; the final check expects no number
    // twice.
    fields[kNumber].AutoNumberWidth = 4;
    return fields;
}

// Sum of the field widths, 147 bytes; the byte field starts at 16 + 8 + 8 + 4 + 4 + 2 = 42, where
// process writes it straight into the data.
constexpr uint32_t kDataSize = 16 + 8 + 8 + 4 + 4 + 2 + 1 + 4 + 100;
constexpr int kWorkers = 8;
constexpr int kOperations = 2000;
// Hot keys are picked by every even operation, so workers collide on them often.
constexpr uint32_t kHotKeys = 8;
// Enough rows for several views and several growths of the file.
constexpr uint32_t kColdKeys = 14000;

std::array<uint8_t, 16> pathKey(uint32_t number)
{
    std::array<uint8_t, 16> key{};
    // The low half holds number + 1, so distinct numbers give distinct keys; the high half is the
    // number times a fixed constant.
    const uint64_t lo = number + 1, hi = uint64_t(number) * 0x9E3779B97F4A7C15ull;
    std::memcpy(key.data(), &lo, 8);
    std::memcpy(key.data() + 8, &hi, 8);
    return key;
}

class DBLiteRowStress : public DBLiteRowFixture {
protected:
    // The file's record, found or made: the first step of a worker's file.
    uint64_t findOrInsert(DBLiteTable& table, uint32_t number)
    {
        const auto key = pathKey(number);
        {
            // The read section ends before the write section begins, so the lookup and the insert
            // are two separate steps.
            const DBLiteReadSection section(table);
            if (uint8_t* row = FindRowByKey128(table, kPath, key.data()))
                return table.FileMap().RowId(row);
        }
        const DBLiteWriteSection section(table);
        std::vector<uint8_t> data(kDataSize, 0);
        std::memcpy(data.data(), key.data(), 16);
        // Only the key is set; the other fields stay zero, so a new row's hash is 0, and size 0
        // takes the table's data size.
        uint8_t* row = InsertRow(table, data.data(), 0, false);
        if (!row) // another worker made it in between
            row = FindRowByKey128(table, kPath, key.data());
        // 0 when the insert failed and the key still cannot be found; the caller counts that as a
        // failure.
        return row ? table.FileMap().RowId(row) : 0;
    }

    // One file's transaction: held across six short write sections.
    bool process(DBLiteTable& table, uint64_t rowId, int worker, uint32_t tick)
    {
        // The row lock, not the table lock, keeps other workers off this record between sections.
        if (!LockRow(table, rowId, 0))
            return false;
        for (int write = 0; write < 6; ++write) {
            const DBLiteWriteSection section(table);
            // The address is taken again in each section, since other workers insert between
            // sections and the file grows under them.
            uint8_t* row = table.FileMap().RowAddress(rowId);
            switch (write) {
            case 0:
                // Read, add one and write in one section while the row lock is held, so no
                // increment is lost; the final check sums these to the total hits.
                SetFieldValue(table, row, kHits, GetFieldValue(table, row, kHits) + 1);
                break;
            case 1:
                // tick % 4 moves the row among four lists of the non-unique hash index, the four
                // values the final check counts.
                SetFieldValue(table, row, kHash, tick % 4);
                break;
            case 2:
                SetFieldValue(table, row, kOwner, uint64_t(worker));
                break;
            case 3:
                SetFieldValue(table, row, kWord, tick);
                break;
            case 4:
                SetFieldValue(table, row, kHalf, tick);
                break;
            default:
                // Every sixteenth tick sets the byte field through a whole-row UpdateRow, other
                // ticks through SetFieldValue, so both paths run on the same rows.
                if (tick % 16 == 0) {
                    std::vector<uint8_t> data(kDataSize);
                    GetRowData(table, row, data.data(), kDataSize);
                    data[42] = uint8_t(tick); // the byte field, through a whole-row update
                    UpdateRow(table, row, data.data());
                } else {
                    SetFieldValue(table, row, kByte, tick);
                }
            }
        }
        // The transaction counts only if the lock is given back.
        return UnlockRow(table, rowId);
    }
};

// Eight workers find, insert, lock and write the same records while the file
// grows under them; two more die holding a record, one unregisters holding
// one. Every worker ends, and the table is whole: one record per key, every
// hit counted once, every key in its indexes, no record left held.
TEST_F(DBLiteRowStress, EightWorkersOnTheSameRecordsLeaveAConsistentTable)
{
    DBLiteTable& table = open("TS", stressFields());
    std::atomic<int64_t> hits{0};
    std::atomic<int> failures{0};
    // One set per worker, each written only by its own thread.
    std::vector<std::set<uint32_t>> used(kWorkers);

    std::vector<std::future<void>> threads;
    for (int worker = 0; worker < kWorkers; ++worker)
        threads.push_back(std::async(std::launch::async, [&, worker] {
            RegisterThread(table);
            // Seeds 1 to 8, one per worker.
            std::mt19937 random(uint32_t(worker) + 1);
            for (int op = 0; op < kOperations; ++op) {
                // Even operations go to hot keys 0 to 7, odd ones to cold keys 8 to 14,007.
                const uint32_t number =
                    op % 2 == 0 ? random() % kHotKeys : kHotKeys + random() % kColdKeys;
                used[size_t(worker)].insert(number);
                const uint64_t rowId = findOrInsert(table, number);
                if (rowId != 0 && process(table, rowId, worker, uint32_t(op)))
                    ++hits;
                else
                    ++failures;
            }
            UnregisterThread(table);
        }));
    // Workers that end holding a hot record, with and without unregistering.
    for (int dying = 0; dying < 3; ++dying)
        threads.push_back(std::async(std::launch::async, [&, dying] {
            // These threads lock hot records 0, 1 and 2, 20 ms apart, hold them 30 ms and end
            // without unlocking; only the third unregisters first. The workers must still get
            // these records, or failures would count.
            RegisterThread(table);
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * dying));
            const uint64_t rowId = findOrInsert(table, uint32_t(dying));
            if (!LockRow(table, rowId, 0))
                ++failures;
            std::this_thread::sleep_for(30ms);
            if (dying == 2)
                UnregisterThread(table);
        }));

    for (auto& thread : threads)
        if (thread.wait_for(300s) != std::future_status::ready) {
            std::fprintf(stderr, "A worker still waits after 300 s: a row lock was never given back.\n");
            std::abort();
        }
    // No failed lock or lookup anywhere, and every worker operation counted as a hit: 8 × 2000 =
    // 16,000.
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(hits.load(), int64_t(kWorkers) * kOperations);

    // The distinct key numbers used by all workers; each should now have exactly one row.
    std::set<uint32_t> keys;
    for (const auto& set : used)
        keys.insert(set.begin(), set.end());
    std::vector<uint64_t> ids;
    {
        const DBLiteReadSection section(table);
        // Inside the read section the header shows reading, with no writer left over.
        EXPECT_EQ(table.Header().ReadWrite(), dblite::kTableReading);
        EXPECT_EQ(table.Header().RowCount(), keys.size());
        // The last row lies beyond view 0, so the file grew past its first view during the run.
        EXPECT_GT(table.Header().LastRowId() / dblite::kViewSize, 0u);

        // Walk the chain: every row in use once, under its own key.
        int64_t counted = 0;
        uint64_t rows = 0;
        std::set<uint32_t> numbers;
        // NextRow(row, true) walks the chain; free rows in it are skipped below.
        for (uint8_t* row = table.FileMap().RowAddress(table.Header().FirstRowId()); row;
             row = table.FileMap().NextRow(row, true)) {
            if (dblite::RowHeader(row).State() != dblite::kRowInUse)
                continue;
            ++rows;
            const uint64_t id = table.FileMap().RowId(row);
            ids.push_back(id);
            // Sum of hits over all rows, compared with the hits the workers counted.
            counted += int64_t(GetFieldValue(table, row, kHits));
            numbers.insert(uint32_t(GetFieldValue(table, row, kNumber)));
            // row + 16 is the start of the data, where the path key lies; the unique index must
            // give back this very row.
            EXPECT_EQ(FindRowByKey128(table, kPath, row + 16), table.FileMap().RowAddress(id));
            row = table.FileMap().RowAddress(id);
            const DBLiteKeyFound listed = FindKey(table, kHash, GetFieldValue(table, row, kHash));
            ASSERT_NE(listed.Rows, nullptr);
            // binary_search needs the list's ids in ascending order.
            EXPECT_TRUE(std::binary_search(listed.Rows->begin(), listed.Rows->end(), id));
        }
        EXPECT_EQ(rows, keys.size());
        EXPECT_EQ(numbers.size(), rows); // no auto-number given twice
        EXPECT_EQ(counted, hits.load());
        int32_t inLists = 0;
        // Each row holds one of the hash values 0 to 3, so the four lists together must hold each
        // row exactly once.
        for (uint64_t hash = 0; hash < 4; ++hash)
            if (const DBLiteKeyFound listed = FindKey(table, kHash, hash); listed.Rows)
                inLists += listed.Rows->Count;
        EXPECT_EQ(uint64_t(inLists), rows);
        for (const uint32_t number : keys)
            EXPECT_NE(FindRowByKey128(table, kPath, pathKey(number).data()), nullptr) << number;
    }
    // No record is left to a thread that still runs: this one takes each at once.
    for (const uint64_t id : ids)
        EXPECT_TRUE(LockRow(table, id, -1)) << id;
}

} // namespace
