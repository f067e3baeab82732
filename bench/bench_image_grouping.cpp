// The similar-images grouping over many synthetic fingerprints, placed one
// picture per batch as the pool's workers hand them over, with rotated and
// mirrored copies searched as the scan does. Every tenth picture is a copy
// of an earlier one with a few bits turned over outside its keys, so that
// groups form. Reported per level and search mode: time per placed picture,
// candidate tests per placed picture (the distinct pictures in its buckets)
// and the bucket entries visited, the share of the earlier pictures that its
// buckets hold, and the slowest batch.
//
//   bench_image_grouping [--benchmark_filter=...]

#include "BenchGroupingScan.h"
#include "BenchProgramHome.h"
#include "app/InitExeScanStart.h"

#include "engine/ScanEngineDoubles.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItem.h"
#include "similarity/Imagehash.h"
#include "similarity/ScanFileImageGroup.h"
#include "similarity/ScanFileImageLevels.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t kCopyEvery = 10;
constexpr size_t kVariants = kImageSubHashCount;

// The similar-images search of `level`, with or without rotated and
// mirrored copies.
TScanCriteria Criteria(int32_t level, bool turned)
{
    TScanCriteria criteria;
    criteria.Mode = smMediaSimilarContent;
    criteria.Images = true;
    criteria.bCompareContent = true;
    criteria.Sensibility = level;
    criteria.CritImageRot = turned;
    criteria.CritImageSym = turned;
    return criteria;
}

using BenchPool = enginedoubles::IdlePool;

// The pictures of one run on one work list of the pool.
struct Pictures {
    Pictures(BenchPool& pool, int32_t count)
        : device(QStringLiteral("d"), pool, 1, false)
    {
        std::mt19937_64 random(12345);
        for (int32_t i = 0; i < count; ++i) {
            auto& data = findData.emplace_back();
            data.cFileName = QStringLiteral("p%1.jpg").arg(i);
            data.nFileSizeLow = 300000;
            TFoundFile found;
            found.Folder = QStringLiteral("/pictures");
            found.FindData = &data;
            found.Size = 300000;
            TScanItem* item = device.AddItem(found, false);
            item->CreateSubHash();
            item->AllocSubHashBuffer(kVariants);
            std::span<uint64_t> hashes = item->SubHashBuffer()->Hashes();
            if (i % kCopyEvery == kCopyEvery - 1) {
                // A copy keeps every key and differs in two high bits per hash.
                const auto original = device.Items[random() % size_t(i)]->SubHashBuffer()->Hashes();
                for (size_t h = 0; h < kVariants; ++h)
                    hashes[h] = original[h] ^ (uint64_t(1) << (16 + random() % 48)) ^
                                (uint64_t(1) << (16 + random() % 48));
            } else {
                for (uint64_t& hash : hashes)
                    hash = random();
            }
        }
    }
    std::deque<WIN32_FIND_DATAW> findData;
    TGroupPoolDevice device;
};

// What the search of `item` visits before it files the picture itself: the
// entries of its buckets, and the distinct pictures among them, which
// ManageItems pre-tests once each.
struct Visits {
    size_t Entries = 0;
    size_t Candidates = 0;
};

class VisitCounter {
public:
    explicit VisitCounter(const TScanItemList& items)
        : stamps_(items.size(), -1)
    {
        for (size_t i = 0; i < items.size(); ++i)
            index_[items[i].get()] = i;
    }

    Visits Count(const TLockedBucketMap& buckets, int32_t placed, const TScanItem& item, uint16_t mask, bool turned)
    {
        const std::span<const uint64_t> hashes = item.SubHashBuffer()->Hashes();
        std::set<uint16_t> keys{uint16_t(hashes[kDctHash] & mask)};
        if (turned)
            for (const size_t index : {kDctHashLeft, kDctHash180, kDctHashRight, kDctHashFlipV, kDctHashFlipH})
                keys.insert(uint16_t(hashes[index] & mask));
        Visits visits;
        for (const uint16_t key : keys) {
            for (const TImageSlot& slot : buckets.Bucket(key)) {
                const TScanItem* candidate = slot.Item;
                ++visits.Entries;
                int32_t& stamp = stamps_[index_.at(candidate)];
                if (stamp != placed) {
                    stamp = placed;
                    ++visits.Candidates;
                }
            }
        }
        return visits;
    }

private:
    std::unordered_map<const TScanItem*, size_t> index_;
    std::vector<int32_t> stamps_;
};

void Grouping(benchmark::State& state)
{
    const auto count = int32_t(state.range(0));
    const auto level = int32_t(state.range(1));
    const bool thorough = state.range(2) != 0;
    const bool turned = state.range(3) != 0;
    state.SetLabel(std::string(thorough ? "Thorough" : "Default") + (turned ? ", turned and mirrored" : ""));
    const uint16_t mask = thorough ? uint16_t(0) : ImageSensibility(level).BucketMask;
    for (auto _ : state) {
        state.PauseTiming();
        BenchGroupingScan scan(Criteria(level, turned));
        BenchPool pool(scan, skImage);
        auto pictures = std::make_unique<Pictures>(pool, count);
        TLockedBucketMap buckets;
        const TImageGrouping grouping{&pool, &buckets, turned ? int32_t(kVariants) : 5, !thorough};

        double worst = 0.0;
        double total = 0.0;
        double entries = 0.0;
        double tests = 0.0;
        int64_t grouped = 0;
        VisitCounter counter(pictures->device.Items);
        for (int32_t i = 0; i < count; ++i) {
            const Visits visits = counter.Count(buckets, i, *pictures->device.Items[size_t(i)], mask, turned);
            entries += double(visits.Entries);
            tests += double(visits.Candidates);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            const auto update =
                ScanFileImage::ManageItems(grouping, TWorkBatch{i, i, &pictures->device.Items, &pictures->device});
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            worst = std::max(worst, ms);
            total += ms;
            if (update)
                grouped += int64_t(update->NewGroups.size()) * 2 + int64_t(update->GroupedItems.size());
        }

        state.counters["us_per_picture"] = total * 1000.0 / count;
        state.counters["tests_per_picture"] = tests / count;
        state.counters["entries_per_picture"] = entries / count;
        // Of the pictures placed before it (count / 2 on average), the share
        // that the buckets of a picture hold.
        state.counters["bucket_share"] = tests / count / (count / 2.0);
        state.counters["worst_batch_ms"] = worst;
        state.counters["grouped_pictures"] = double(grouped);
        state.counters["copies"] = double(count / kCopyEvery);
        pictures.reset();
        state.ResumeTiming();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // With turned and mirrored copies a picture is filed and searched under
    // six keys: its buckets hold about 36 in 2^bits of the earlier pictures.
    // Level 0's empty mask holds all of them, as the Thorough mode does,
    // quadratic by design; up to level 3 100k pictures take hours.
    for (int64_t level = 0; level <= 5; ++level) {
        b->Args({10000, level, 0, 1});
        if (level >= 4)
            b->Args({100000, level, 0, 1});
    }
    b->Args({10000, 3, 1, 1});
    // One key each: 1 in 2^16 at level 5.
    for (int64_t count : {10000, 100000})
        b->Args({count, 5, 0, 0});
}

BENCHMARK(Grouping)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome programHome;
    TStringsBank bank(true);
    gStringsBank = &bank;
    // What the program starts: the pair tests among the scan services.
    StartHeadlessScanServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopHeadlessScanServices();
    gStringsBank = nullptr;
    return 0;
}
