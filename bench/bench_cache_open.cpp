// Start-up of the cache database: how long the five tables take to open
// (check, backup copy, index builds) and how much memory their indexes hold,
// for 100,000 and 1,000,000 file records.
//
//   bench_cache_open [records...]

#include "db/DBLiteDesc.h"
#include "db/DBLiteRowSection.h"
#include "db/DBLiteRowWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <random>
#include <thread>

namespace {

// Only uordblks is counted, so blocks the allocator maps on their own are left out.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Polls once a millisecond while the open runs, then returns the state it ended in.
int32_t waitForOpening(const DBLiteTableSet& set)
{
    while (set.GetOpenState() == DBLiteTableSet::kOpenRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return set.GetOpenState();
}

void fill(const QString& folder, long records)
{
    // This set goes out of scope when fill returns, before measure opens the same folder again.
    DBLiteTableSet set(folder, 7);
    set.StartOpenDb(0, false);
    if (waitForOpening(set) != DBLiteTableSet::kOpenReady) {
        std::fprintf(stderr, "the cache did not open\n");
        std::exit(1);
    }
    // Seed 42 gives the same keys and values on every run. Each 16-byte path key comes from two
    // 64-bit draws.
    std::mt19937_64 random(42);
    DBLiteTable& tf = set.Table(CacheTable::TF);
    // One write section is held across every insert.
    DBLiteWriteSection write(tf);
    for (long i = 0; i < records; ++i) {
        DBLiteFileRecord record;
        uint64_t key[2] = {random(), random()};
        record.SetPathKey(reinterpret_cast<const uint8_t*>(key));
        record.Set(kTfFileSize, random() % 10'000'000);
        record.Set(kTfCrc2, random());
        record.Set(kTfHasCrc2, 1);
        InsertRow(tf, record.Bytes.data(), 0, false);
    }
}

void measure(long records)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/DB");
    QDir().mkpath(folder);
    fill(folder, records);

    // The difference covers every allocation made while opening, not only the indexes. For
    // example, 48,000,000 bytes for 1,000,000 records prints 48.0 bytes per record.
    const size_t before = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    DBLiteTableSet set(folder, 7);
    set.StartOpenDb(0, false);
    const int32_t state = waitForOpening(set);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t after = heapInUse();
    std::printf("records=%ld open_state=%d open_seconds=%.3f index_heap_bytes=%zu bytes_per_record=%.1f\n", records,
                state, seconds, after - before, double(after - before) / double(records));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {100'000, 1'000'000};
    for (long records : sizes)
        measure(records);
    return 0;
}
