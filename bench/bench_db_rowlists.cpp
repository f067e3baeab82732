// The content-hash index of the file-records table under a scan's load: an
// "Index BTree non unique" index on 8-byte keys where every record starts
// under the hash 0 and moves to its own hash when its file is hashed.
// Prints, for 100,000 and 300,000 records, the time per record of
//  - a first scan: records made under 0 in row order, then moved to their
//    hashes in random order;
//  - a scan of a touched tree: every record goes back under 0 in random
//    order, then out again in another;
//  - opening: the index loaded from sorted rows, half of them under 0;
// and the heap bytes per key when every key holds one row.

#include "db/DBLiteBTree.h"
#include "db/DBLiteFieldDesc.h"
#include "db/DBLiteIndexHeap.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory_resource>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Index = DBLiteBTreeIndex<uint64_t>;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

DBLiteKey128 key(uint64_t value)
{
    return DBLiteKey128{value, 0};
}

uint64_t hashOf(uint64_t rowId)
{
    return (rowId * 0x9E3779B97F4A7C15ull) | 1;
}

std::vector<uint64_t> shuffled(size_t count, uint32_t seed)
{
    std::vector<uint64_t> rows(count);
    std::iota(rows.begin(), rows.end(), 1);
    std::shuffle(rows.begin(), rows.end(), std::mt19937(seed));
    return rows;
}

void run(size_t records)
{
    DBLiteIndexHeap heap;
    Index index(kIndexBTreeNonUnique, &heap, true);
    const std::vector<uint64_t> hashOrder = shuffled(records, 1);
    const std::vector<uint64_t> touchOrder = shuffled(records, 2);

    auto start = Clock::now();
    for (uint64_t row = 1; row <= records; ++row)
        index.AddRow(key(0), row);
    for (const uint64_t row : hashOrder) {
        index.RemoveRow(key(0), row);
        index.AddRow(key(hashOf(row)), row);
    }
    const double firstScan = seconds(start);

    start = Clock::now();
    for (const uint64_t row : touchOrder) {
        index.RemoveRow(key(hashOf(row)), row);
        index.AddRow(key(0), row);
    }
    for (const uint64_t row : hashOrder) {
        index.RemoveRow(key(0), row);
        index.AddRow(key(hashOf(row)), row);
    }
    const double touched = seconds(start);

    DBLiteKeyedRows rows;
    for (uint64_t row = 1; row <= records; ++row)
        rows.push_back({key(row % 2 == 0 ? 0 : hashOf(row)), row});
    std::sort(rows.begin(), rows.end(), [](const DBLiteKeyedRow& a, const DBLiteKeyedRow& b) {
        return a.Key < b.Key || (a.Key == b.Key && a.RowId < b.RowId);
    });
    start = Clock::now();
    Index loaded(kIndexBTreeNonUnique, &heap, true);
    loaded.Load(rows);
    const double load = seconds(start);

    std::printf("%9zu records: first scan %7.3f us, touched %7.3f us, load %7.3f us per record\n", records,
                firstScan * 1e6 / double(records), touched * 1e6 / double(records), load * 1e6 / double(records));
}

void singleRowKeys(size_t records)
{
    const size_t before = heapInUse();
    {
        DBLiteIndexHeap heap;
        Index index(kIndexBTreeNonUnique, &heap, true);
        for (uint64_t row = 1; row <= records; ++row)
            index.AddRow(key(hashOf(row)), row);
        std::printf("%9zu keys of one row: %.1f heap bytes per key\n", records,
                    double(heapInUse() - before) / double(records));
    }
}

} // namespace

int main()
{
    for (const size_t records : {100000u, 300000u})
        run(records);
    singleRowKeys(300000);
    return 0;
}
