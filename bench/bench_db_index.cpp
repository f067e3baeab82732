// The path-key index of the file-records table under a scan's load: a
// "Index BTree unique" index on a 16-byte key holding 1,000,000 keys.
// Prints keys added per second, look-ups per second of keys present and
// absent (1, 4 and 8 threads side by side, as finds run under the table's
// shared lock), keys removed per second, and the heap bytes per key; the same
// figures of a std::map for comparison.

#include "db/DBLiteIndex.h"
#include "db/DBLiteTable.h"

#include <QDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kKeys = 1000000;
constexpr int kLookupsPerThread = 2000000;

using Clock = std::chrono::steady_clock;

struct Key16 {
    uint8_t bytes[16];
};

uint64_t splitmix(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::vector<Key16> makeKeys(int count, uint64_t seed)
{
    std::vector<Key16> keys(size_t(count), Key16{});
    for (Key16& key : keys) {
        const uint64_t lo = splitmix(seed), hi = splitmix(seed);
        std::memcpy(key.bytes, &lo, 8);
        std::memcpy(key.bytes + 8, &hi, 8);
    }
    return keys;
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Heap blocks in use, those the allocator maps on their own included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Runs `work(thread, first, count)` on `threads` threads over one
// look-up list each; answers look-ups per second over all threads.
template <typename Work>
double lookupsPerSecond(int threads, Work work)
{
    std::vector<std::thread> pool;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t, &work] { work(t); });
    for (std::thread& thread : pool)
        thread.join();
    return double(threads) * kLookupsPerThread / seconds(start);
}

std::vector<std::vector<uint32_t>> lookupOrders(int threads)
{
    std::vector<std::vector<uint32_t>> orders{size_t(threads)};
    std::mt19937 rng(42);
    for (auto& order : orders) {
        order.resize(kLookupsPerThread);
        for (uint32_t& i : order)
            i = uint32_t(rng() % kKeys);
    }
    return orders;
}

} // namespace

int main()
{
    const std::vector<Key16> keys = makeKeys(kKeys, 1);
    const std::vector<Key16> absent = makeKeys(kKeys, 2);
    const auto orders = lookupOrders(8);

    DBLiteFieldDesc field{};
    field.FieldClass = 1;
    field.TypeCode = kTypeKey128;
    field.StoredSize = 16;
    field.IndexKind = kIndexBTreeUnique;
    DBLiteTable table(QDir::tempPath(), QStringLiteral("TF"), &field, 1, 9, false);
    table.SetIndexes(DBLiteNewIndexList(table));
    DBLiteIndex& index = *table.Indexes()->Slots[0];

    std::printf("16-byte unique keys: %d\n\n", kKeys);
    std::printf("%-28s %14s %14s\n", "", "B+ tree", "std::map");

    // Adding.
    const size_t heapBefore = heapInUse();
    auto start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        index.AddRow(DBLiteKey128FromBytes(keys[size_t(i)].bytes), 608 + uint64_t(i) * 64);
    const double treeAdds = kKeys / seconds(start);
    const size_t treeBytes = heapInUse() - heapBefore;

    const size_t mapBefore = heapInUse();
    std::map<DBLiteKey128, uint64_t> map;
    start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        map.emplace(DBLiteKey128FromBytes(keys[size_t(i)].bytes), 608 + uint64_t(i) * 64);
    const double mapAdds = kKeys / seconds(start);
    const size_t mapBytes = heapInUse() - mapBefore;
    std::printf("%-28s %14.0f %14.0f\n", "adds per second", treeAdds, mapAdds);
    std::printf("%-28s %14.1f %14.1f\n", "heap bytes per key", double(treeBytes) / kKeys,
                double(mapBytes) / kKeys);

    // Looking up, the way the row protocol does: the field's FindKey128.
    for (const bool present : {true, false}) {
        const std::vector<Key16>& wanted = present ? keys : absent;
        for (int threads : {1, 4, 8}) {
            std::vector<uint64_t> found(8, 0);
            const double tree = lookupsPerSecond(threads, [&](int t) {
                uint64_t hits = 0;
                for (uint32_t i : orders[size_t(t)])
                    hits += FindKey128(table, 0, wanted[i].bytes).RowId != 0;
                found[size_t(t)] = hits;
            });
            const double reference = lookupsPerSecond(threads, [&](int t) {
                uint64_t hits = 0;
                for (uint32_t i : orders[size_t(t)])
                    hits += map.count(DBLiteKey128FromBytes(wanted[i].bytes));
                found[size_t(t)] -= hits;
            });
            char label[64];
            std::snprintf(label, sizeof label, "%s look-ups/s, %d thread%s", present ? "hit" : "miss", threads,
                          threads == 1 ? "" : "s");
            std::printf("%-28s %14.0f %14.0f%s\n", label, tree, reference,
                        std::all_of(found.begin(), found.end(), [](uint64_t d) { return d == 0; }) ? ""
                                                                                                   : "  MISMATCH");
        }
    }

    // Removing every key, in the order added.
    start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        index.RemoveRow(DBLiteKey128FromBytes(keys[size_t(i)].bytes), 608 + uint64_t(i) * 64);
    const double treeRemovals = kKeys / seconds(start);
    start = Clock::now();
    for (int i = 0; i < kKeys; ++i)
        map.erase(DBLiteKey128FromBytes(keys[size_t(i)].bytes));
    const double mapRemovals = kKeys / seconds(start);
    std::printf("%-28s %14.0f %14.0f\n", "removals per second", treeRemovals, mapRemovals);
    return 0;
}
