// The image fingerprint and its comparison, on one thread. Every picture of a
// similar-image search is hashed once from its filled 24 x 24 grid (two
// transforms and six threshold passes), and every candidate pair of a bucket
// is compared (population counts, one table look-up). Google Benchmark
// prints fingerprints per second and comparisons per second as items/s.

#include "similarity/Imagehash.h"
#include "similarity/ImagehashCompare.h"
#include "similarity/ScanFileImageLevels.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace {

using Fingerprint = std::array<uint64_t, 10>;

void fillGrid(sMatrixI& grid, std::mt19937& random)
{
    std::uniform_int_distribution<int32_t> cell(0, 22950);
    for (int32_t& v : grid.Cells())
        v = cell(random);
}

void FingerprintFromFilledGrid(benchmark::State& state)
{
    TImageHash hasher;
    std::mt19937 random(11);
    fillGrid(hasher.Grid(), random);
    Fingerprint hashes{};
    for (auto _ : state) {
        hasher.ComputeFingerprint(hashes);
        benchmark::DoNotOptimize(hashes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FingerprintFromFilledGrid);

// Pairs of real fingerprints of random grids, each grid's neighbour a slightly
// changed copy, so that the comparisons reach the table and the histogram
// check as well as the early refusals.
void CompareAtLevel(benchmark::State& state)
{
    const TImageSensibility& level = ImageSensibility(int32_t(state.range(0)));
    TImageHash hasher;
    std::mt19937 random(12);
    std::vector<Fingerprint> prints(256);
    for (size_t i = 0; i < prints.size(); ++i) {
        if (i % 2 == 0) {
            fillGrid(hasher.Grid(), random);
        } else {
            for (int32_t k = 0; k < 20; ++k)
                hasher.Grid().Cells()[random() % 576] += int32_t(random() % 2000);
        }
        hasher.ComputeFingerprint(prints[i]);
        prints[i][kHistogramHash] = random();
    }
    size_t i = 0;
    int64_t similar = 0;
    for (auto _ : state) {
        const Fingerprint& a = prints[i % prints.size()];
        const Fingerprint& b = prints[(i + 1 + (i & 3)) % prints.size()];
        similar += CompareImageHash(a, b, level.DctDistKnee, level.WaveletDistFlat, level.DctDistMax,
                                    level.WaveletDistAtMax);
        ++i;
    }
    benchmark::DoNotOptimize(similar);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CompareAtLevel)->Arg(0)->Arg(3)->Arg(5);

} // namespace

BENCHMARK_MAIN();
