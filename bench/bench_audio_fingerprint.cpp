// The audio fingerprint and the similar-audio grouping.
//
// Fingerprint: the builder over 15 seconds of sound, as a reader feeds it
// (44.1 kHz stereo and 48 kHz mono), picking and transform apart; the
// minutes of sound fingerprinted per second of one thread.
//
// Grouping: many synthetic fingerprints placed one file per batch as the
// pool's workers hand them over. Every tenth file is a copy of an earlier
// one with a few bits turned over above its keys, so that groups form.
// Reported per level: time per placed file and the slowest batch.
//
//   bench_audio_fingerprint [--benchmark_filter=...]

#include "BenchGroupingScan.h"
#include "BenchProgramHome.h"
#include "app/InitExeScanStart.h"

#include "decode/AVcodecAudio.h"
#include "engine/ScanEngineDoubles.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"
#include "similarity/AudioHashBuilder.h"
#include "similarity/ScanFileAudioGroup.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace {

// 16 seconds of a chord that changes every half second.
std::vector<int16_t> Music(int32_t rate, int32_t channels)
{
    std::vector<int16_t> pcm(size_t(rate) * 16 * size_t(channels));
    for (size_t f = 0; f < pcm.size() / size_t(channels); ++f) {
        const double t = double(f) / rate;
        const double base = 220.0 * std::pow(2.0, std::fmod(std::floor(t * 2.0) * 5.0, 12.0) / 12.0);
        const auto v = int16_t(6000.0 * (std::sin(2 * M_PI * base * t) + std::sin(2 * M_PI * base * 1.5 * t)));
        for (int32_t c = 0; c < channels; ++c)
            pcm[f * size_t(channels) + size_t(c)] = v;
    }
    return pcm;
}

void Fingerprint(benchmark::State& state)
{
    const auto rate = int32_t(state.range(0));
    const auto channels = int32_t(state.range(1));
    const bool transformOnly = state.range(2) != 0;
    state.SetLabel(transformOnly ? "transform" : "pick and transform");
    const std::vector<int16_t> pcm = Music(rate, channels);
    TAudioHashBuilder builder;
    sAudioStreamInfo info;
    info.SampleRate = uint32_t(rate);
    info.BytesPerSample = 2;
    info.DurationMs = 16000;
    const auto feed = [&] {
        builder.InitNewAudio(nullptr, info);
        // In chunks of 1152 frames, as an MP3 decoder hands them over.
        for (size_t at = 0; at < pcm.size(); at += 1152 * size_t(channels)) {
            const auto frames = int32_t(std::min<size_t>(1152, (pcm.size() - at) / size_t(channels)));
            if (!builder.AddSamples(pcm.data() + at, frames, channels))
                break;
        }
    };
    feed();
    for (auto _ : state) {
        if (!transformOnly)
            feed();
        builder.ComputeFingerprint(info);
        benchmark::DoNotOptimize(builder.Words());
    }
    // 15 seconds of sound per fingerprint.
    state.counters["audio_minutes_per_s"] =
        benchmark::Counter(double(state.iterations()) * 0.25, benchmark::Counter::kIsRate);
}

BENCHMARK(Fingerprint)->Args({44100, 2, 0})->Args({48000, 1, 0})->Args({44100, 2, 1})->Unit(benchmark::kMillisecond);

constexpr int32_t kCopyEvery = 10;

using BenchPool = enginedoubles::IdlePool;

struct Sounds {
    Sounds(BenchPool& pool, int32_t count)
        : device(QStringLiteral("d"), pool, 1, false)
    {
        std::mt19937 random(12345);
        for (int32_t i = 0; i < count; ++i) {
            auto& data = findData.emplace_back();
            data.cFileName = QStringLiteral("s%1.mp3").arg(i);
            data.nFileSizeLow = 4000000;
            TFoundFile found;
            found.Folder = QStringLiteral("/music");
            found.FindData = &data;
            found.Size = 4000000;
            TScanItem* item = device.AddItem(found, false);
            item->CreateSubHash();
            item->AllocSubHashBuffer(kAudioFingerprintWords);
            const std::span<uint32_t> words = item->SubHashBuffer()->Words();
            if (i % kCopyEvery == kCopyEvery - 1) {
                const auto original = device.Items[random() % size_t(i)]->SubHashBuffer()->Words();
                for (size_t w = 0; w < words.size(); ++w)
                    words[w] = original[w] ^ (1u << (16 + random() % 16));
            } else {
                for (uint32_t& word : words)
                    word = random();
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
    for (auto _ : state) {
        state.PauseTiming();
        TScanCriteria criteria;
        criteria.Mode = smMediaSimilarContent;
        criteria.Audios = true;
        criteria.bCompareContent = true;
        criteria.Sensibility = level;
        BenchGroupingScan scan(criteria);
        BenchPool pool(scan, skAudio);
        auto sounds = std::make_unique<Sounds>(pool, count);
        TAudioBuckets buckets;
        const TAudioGrouping grouping{&pool, &buckets, true, false};
        double worst = 0.0;
        double total = 0.0;
        int64_t grouped = 0;
        state.ResumeTiming();
        for (int32_t i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const auto update =
                ScanFileAudio::ManageItems(grouping, TWorkBatch{i, i, &sounds->device.Items, &sounds->device});
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, ms);
            total += ms;
            if (update)
                grouped += int64_t(update->NewGroups.size()) * 2 + int64_t(update->GroupedItems.size());
        }
        state.PauseTiming();
        state.counters["us_per_file"] = total * 1000.0 / count;
        state.counters["worst_batch_ms"] = worst;
        state.counters["grouped_files"] = double(grouped);
        state.counters["copies"] = double(count / kCopyEvery);
        sounds.reset();
        state.ResumeTiming();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Level 0 compares every pair and level 1's 5-bit keys of eight words
    // reach nearly every bucket: both quadratic, so 10k only.
    for (int64_t level = 0; level <= 5; ++level) {
        b->Args({10000, level});
        if (level >= 2)
            b->Args({100000, level});
    }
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
