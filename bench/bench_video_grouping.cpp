// The similar-videos grouping over many synthetic fingerprints (20 s, one
// window, a frame a second), placed one video per batch as the pool's
// workers hand them over. Every tenth video is a copy of an earlier one with
// a few bits turned over, so that groups form. Reported per level and search
// mode: time per placed video, candidate pretests and full comparisons per
// placed video, the share of the earlier videos that a video's buckets hold,
// and the slowest single batch.
//
//   bench_video_grouping [--benchmark_filter=...]

#include "BenchGroupingScan.h"
#include "BenchProgramHome.h"

#include "decode/AVcodecVideoPlan.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanParams.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "similarity/ScanFileVideoGroup.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>
#include <random>

namespace {

constexpr int32_t kClipMs = 20000;
constexpr int32_t kCopyEvery = 10;

TScanCriteria Criteria(int32_t level)
{
    TScanCriteria criteria;
    criteria.Mode = smMediaSimilarContent;
    criteria.Sensibility = level;
    return criteria;
}

using BenchPool = enginedoubles::IdlePool;

// The videos of one run on one work list of the pool.
struct Videos {
    Videos(BenchPool& pool, int32_t count)
        : device(QStringLiteral("d"), pool, 1, false)
    {
        auto plan = std::make_shared<sVideoSegments>();
        plan->Windows[0] = {0, 0, kClipMs, 1000};
        std::mt19937 random(12345);
        for (int32_t i = 0; i < count; ++i) {
            auto& data = findData.emplace_back();
            data.cFileName = QStringLiteral("v%1.mp4").arg(i);
            data.nFileSizeLow = 4000000;
            TFoundFile found;
            found.Folder = QStringLiteral("/videos");
            found.FindData = &data;
            found.Size = 4000000;
            TScanItem* item = device.AddItem(found, false);
            item->RowImage.Set(kTfDurationMs, kClipMs);
            item->CreateSubHash();
            TVideoSubHash& fingerprint = *item->VideoSubHash();
            fingerprint.Segments = plan;
            const TVideoSubHash* original =
                i % kCopyEvery == kCopyEvery - 1 ? device.Items[random() % size_t(i)]->VideoSubHash() : nullptr;
            for (int32_t t = 0; t < kClipMs; t += 1000) {
                // A copy keeps its alignment keys and differs in the high bits.
                const uint32_t hash = original ? original->FrameMaps[0].at(t).Hash ^ (random() & 0x03000000u)
                                               : uint32_t(random());
                fingerprint.FrameMaps[0][t] = TVideoFrameEntry{hash, 1, 0};
            }
        }
    }
    std::deque<WIN32_FIND_DATAW> findData;
    TGroupPoolDevice device;
};

void Grouping(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    const auto level = int32_t(state.range(1));
    const bool thorough = state.range(2) != 0;
    state.SetLabel(thorough ? "Thorough" : "Default");
    for (auto _ : state) {
        state.PauseTiming();
        BenchGroupingScan scan(Criteria(level));
        BenchPool pool(scan, skVideo);
        ScanParams params;
        params.SimilarContentDefaultMode = !thorough;
        auto videos = std::make_unique<Videos>(pool, count);
        TScanFileVideoGroup grouping(pool, params, sVideoCompare::TableCapacity(95000, 95000, 1000));
        state.ResumeTiming();

        double worst = 0.0;
        int64_t grouped = 0;
        const auto begin = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const auto update = grouping.ManageItems(TWorkBatch{i, i, &videos->device.Items, &videos->device});
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                        .count());
            if (update)
                grouped += int64_t(update->NewGroups.size()) * 2 + int64_t(update->GroupedItems.size());
        }

        const double total =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        state.counters["us_per_video"] = total / count;
        state.counters["tests_per_video"] = double(grouping.PairTests()) / count;
        state.counters["compares_per_video"] = double(grouping.Comparisons()) / count;
        // Of the videos placed before it (count / 2 on average), the share
        // that the buckets of a video hold.
        state.counters["bucket_share"] = double(grouping.PairTests()) / count / (count / 2.0);
        state.counters["worst_batch_ms"] = worst;
        state.counters["grouped_videos"] = double(grouped);
        state.counters["copies"] = double(count / kCopyEvery);
        videos.reset();
        state.ResumeTiming();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t level = 0; level <= 6; ++level) {
        b->Args({10000, level, 0});
        // Level 0's 12-bit keys put about 1 in 200 of the earlier videos in a
        // video's buckets: 100k videos take hours.
        if (level > 0)
            b->Args({100000, level, 0});
    }
    // The Thorough mode compares every pair: quadratic by design.
    for (int64_t count : {1000, 3000})
        b->Args({count, 5, 1});
}

BENCHMARK(Grouping)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome programHome;
    TStringsBank bank(true);
    gStringsBank = &bank;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gStringsBank = nullptr;
    return 0;
}
