// The shared string pool under the load of file identification: a million
// paths in 20,000 folders, split between 1, 4 and 8 threads as the scan splits
// its devices. Each path is one request for its folder and one for its name.
// Prints requests per second for a fresh pool (inserts and lookups) and for a
// pool that already holds every text (lookups only), and the heap bytes that
// each pooled text costs.

#include "foundation/Stringsbank.h"

#include <QString>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kFolders = 20000;
constexpr int kFilesPerFolder = 50;
constexpr int kPaths = kFolders * kFilesPerFolder;
constexpr int kNames = 99991; // prime: no two threads walk the same names in step
constexpr int kRounds = 10;

struct Paths {
    std::vector<QString> folders;
    std::vector<QString> names;
};

Paths makePaths()
{
    Paths paths;
    for (int f = 0; f < kFolders; ++f)
        paths.folders.push_back(QStringLiteral("/home/ana/Pictures/%1/Holidays %2").arg(2000 + f % 25).arg(f));
    for (int n = 0; n < kNames; ++n)
        paths.names.push_back(QStringLiteral("DSC%1.JPG").arg(n, 5, 10, QLatin1Char('0')));
    return paths;
}

// Seconds for `threads` threads to pool every path once, each its own slice.
double poolAll(TStringsBank& bank, const Paths& paths, int threads)
{
    std::latch start(threads + 1);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const int first = int(int64_t(kPaths) * t / threads);
            const int last = int(int64_t(kPaths) * (t + 1) / threads);
            start.arrive_and_wait();
            for (int path = first; path < last; ++path) {
                bank.GetShared(paths.folders[size_t(path / kFilesPerFolder)]);
                bank.GetShared(paths.names[size_t(path % kNames)]);
            }
        });
    }
    const auto begin = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (std::thread& worker : workers)
        worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

} // namespace

int main()
{
    const Paths paths = makePaths();
    constexpr double kRequests = 2.0 * kPaths;

    std::printf("TStringsBank: %d paths, %d folders, %d names, best of %d rounds\n", kPaths, kFolders, kNames,
                kRounds);
    std::printf("%8s %22s %22s\n", "threads", "fresh pool req/s", "filled pool req/s");
    for (int threads : {1, 4, 8}) {
        double fresh = 1e9, filled = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            TStringsBank bank(true);
            fresh = std::min(fresh, poolAll(bank, paths, threads));
            filled = std::min(filled, poolAll(bank, paths, threads));
        }
        std::printf("%8d %22.0f %22.0f\n", threads, kRequests / fresh, kRequests / filled);
    }

    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    int64_t count = 0;
    double characters = 0;
    {
        TStringsBank bank(true);
        poolAll(bank, paths, 1);
        count = bank.Count();
        const size_t after = mallinfo2().uordblks;
        for (const QString& text : paths.folders)
            characters += double(text.size());
        for (const QString& text : paths.names)
            characters += double(text.size());
        std::printf("pooled texts: %lld, mean length %.1f characters, %.1f heap bytes per pooled text\n",
                    static_cast<long long>(count), characters / double(count), double(after - before) / double(count));
    }
    return 0;
}
