// The results grid over a million files: 100,000 groups of 2 to 40 files in
// all four pool kinds, from a seeded generator. Times the hand-over of the
// results in batches of 1,000 (with and without an order of the files), the
// re-sorting of every group, the selection commands (the selection
// assistant's by name and by folder among them) and the totals, and the
// painting of one screen in the middle of the grid at each size step, every
// files and groups order, each export over 100,000 selected files, and the
// popup's states for one file cell with 10 files and with every file
// selected; prints the resident memory per file.

#include "BenchGridHost.h"
#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsOrder.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemGroupState.h"
#include "ui/dialogs/SelectItemsRules.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridExport.h"
#include "ui/results/ScanGridMenuRules.h"
#include "ui/results/ScanGridModel.h"
#include "ui/results/ScanGridOrder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kGroups = 100000;
constexpr int kFiles = 1000000;
constexpr int kBatch = 1000;

long ResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The million files and their groups, made once.
struct Results {
    std::array<std::unique_ptr<BenchDevice>, 4> Devices;
    std::array<std::unique_ptr<BenchPool>, 4> Pools;
    std::vector<std::unique_ptr<TScanItem>> Items;
    std::vector<std::unique_ptr<TGroupItems>> Groups;
    size_t Files = 0;
    long ResidentPerFileBytes = 0;

    Results()
    {
        const long before = ResidentKiB();
        QRandomGenerator random(63);
        static const std::array<const char*, 4> extensions = {"bin", "jpg", "mp4", "mp3"};
        for (int8_t kind = 0; kind < 4; ++kind) {
            Devices[size_t(kind)] = std::make_unique<BenchDevice>(kind);
            Pools[size_t(kind)] = std::make_unique<BenchPool>(kind);
        }
        // Sizes of 2 to 40 files, mostly small, brought to the exact total.
        std::vector<int> counts(kGroups);
        int total = 0;
        for (int& count : counts) {
            count = random.bounded(100) == 0 ? 40 : 2 + int(random.bounded(16));
            total += count;
        }
        while (total != kFiles) {
            int& count = counts[size_t(random.bounded(kGroups))];
            if (total < kFiles && count < 40) {
                ++count;
                ++total;
            } else if (total > kFiles && count > 2) {
                --count;
                --total;
            }
        }
        Items.reserve(kFiles);
        for (int g = 0; g < kGroups; ++g) {
            const int8_t kind = int8_t(g % 4);
            const int count = counts[size_t(g)];
            auto group = std::make_unique<TGroupItems>(Pools[size_t(kind)].get(), nullptr, nullptr, kGroupFound);
            const QString folder = QStringLiteral("/media/archive/%1/%2").arg(g % 97).arg(g % 1013);
            for (int i = 0; i < count; ++i) {
                WIN32_FIND_DATAW data;
                data.cFileName = QStringLiteral("file-%1-%2.%3").arg(g).arg(i).arg(QLatin1String(extensions[size_t(kind)]));
                const uint64_t size = 1000 + random.bounded(50000000u);
                data.nFileSizeLow = uint32_t(size);
                TFoundFile found;
                found.Folder = folder;
                found.FindData = &data;
                found.Size = size;
                Items.push_back(std::make_unique<TScanItem>(*Devices[size_t(kind)], found, false));
                group->AddItem(Items.back().get());
            }
            Files += size_t(count);
            Groups.push_back(std::move(group));
        }
        ResidentPerFileBytes = (ResidentKiB() - before) * 1024 / long(Files);
    }

    // A new model starts from no selection: files a former model selected
    // would otherwise count as selected already and be passed over.
    void Reset()
    {
        for (auto& group : Groups) {
            group->bInGrid = false;
            group->GroupNo = -1;
        }
        for (auto& item : Items) {
            if (item->GroupState) {
                item->GroupState->bSelected = false;
                item->GroupState->GridWord0 = 0;
            }
        }
    }

    void Fill(TScanGridModel& model)
    {
        for (size_t start = 0; start < Groups.size(); start += kBatch) {
            TGroupsUpdate batch;
            batch.Init(int8_t((start / kBatch) % 4));
            for (size_t i = start; i < std::min(Groups.size(), start + kBatch); ++i)
                batch.AddNewGroup(Groups[i].get());
            model.AddGroups(batch);
        }
    }
};

// Made on first use, freed before the strings bank and the cards go.
std::unique_ptr<Results> gResults;

Results& Shared()
{
    if (!gResults)
        gResults = std::make_unique<Results>();
    return *gResults;
}

void BM_FillInBatches(benchmark::State& state)
{
    Results& results = Shared();
    BenchGridHost host;
    host.Order = int32_t(state.range(0));
    for (auto _ : state) {
        results.Reset();
        TScanGridModel model(host, 2);
        results.Fill(model);
        benchmark::DoNotOptimize(model.ItemCount());
    }
    state.counters["files"] = double(results.Files);
}
BENCHMARK(BM_FillInBatches)->Arg(0)->Arg(-ioFileSize)->ArgName("order")->Unit(benchmark::kMillisecond);

void BM_SortEveryGroup(benchmark::State& state)
{
    Results& results = Shared();
    const int32_t key = int32_t(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        int64_t change = 0;
        for (auto& group : results.Groups)
            change += SortItems(*group, ascending ? key : -key);
        ascending = !ascending;
        benchmark::DoNotOptimize(change);
    }
}
BENCHMARK(BM_SortEveryGroup)->Arg(ioFileSize)->Arg(ioPathFileName)->ArgName("key")->Unit(benchmark::kMillisecond);

struct FilledModel {
    BenchGridHost Host;
    std::unique_ptr<TScanGridModel> Model;
    FilledModel()
    {
        Shared().Reset();
        Model = std::make_unique<TScanGridModel>(Host, 2);
        Shared().Fill(*Model);
    }
};

void BM_SelectAll(benchmark::State& state)
{
    FilledModel filled;
    for (auto _ : state) {
        filled.Model->SelectAll();
        benchmark::DoNotOptimize(filled.Model->SelectedVolume());
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_InvertSelection(benchmark::State& state)
{
    FilledModel filled;
    filled.Model->SelectAllExceptMaster();
    for (auto _ : state) {
        filled.Model->InvertSelection();
        benchmark::DoNotOptimize(filled.Model->SelectedVolume());
    }
}
BENCHMARK(BM_InvertSelection)->Unit(benchmark::kMillisecond);

void BM_GetResultsStats(benchmark::State& state)
{
    FilledModel filled;
    filled.Model->SelectAllExceptMaster();
    for (auto _ : state)
        benchmark::DoNotOptimize(filled.Model->GetResultsStats());
}
BENCHMARK(BM_GetResultsStats)->Unit(benchmark::kMillisecond);

// The selection assistant's Select over every file: by a name pattern, by a
// folder pattern that crosses levels, and by a plain folder with its
// sub-folders.
void BM_SelectAssistant(benchmark::State& state)
{
    FilledModel filled;
    TSelectItemsInput input;
    switch (state.range(0)) {
    case 0:
        input.bFileName = true;
        input.FileName = QStringLiteral("file-*-1.jpg|*-3.mp?");
        break;
    case 1:
        input.bFolder = true;
        input.Folder = QStringLiteral("/media/archive/5/**");
        break;
    default:
        input.bFolder = true;
        input.Folder = QStringLiteral("/media/archive/5");
        input.bIncludeSubDirs = true;
        break;
    }
    TSelectItemsRules rules(u'\\');
    QString error;
    for (auto _ : state) {
        rules.Select(*filled.Model, input, false, error);
        benchmark::DoNotOptimize(filled.Model->SelectedCount());
    }
    state.counters["selected"] = double(filled.Model->SelectedCount());
}
BENCHMARK(BM_SelectAssistant)->DenseRange(0, 2)->ArgName("name_folderpattern_folder")->Unit(benchmark::kMillisecond);

// Every files order (both directions in turn) over the shown groups.
void BM_FilesOrder(benchmark::State& state)
{
    FilledModel filled;
    const int32_t key = int32_t(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        filled.Model->ApplyDuplicatesOrder(ascending ? key : -key);
        ascending = !ascending;
        benchmark::DoNotOptimize(filled.Model->MasterVolume());
    }
    state.counters["files/s"] = benchmark::Counter(double(Shared().Files), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FilesOrder)->DenseRange(1, kDuplicatesOrderKeys)->ArgName("key")->Unit(benchmark::kMillisecond);

// Every group order (both directions in turn) over the 100,000 shown groups.
void BM_GroupsOrder(benchmark::State& state)
{
    FilledModel filled;
    filled.Model->SelectAllExceptMaster();
    const int32_t key = int32_t(state.range(0));
    bool ascending = true;
    for (auto _ : state) {
        filled.Model->SortShownGroups(ascending ? key : -key);
        ascending = !ascending;
        benchmark::DoNotOptimize(filled.Model->Groups().front());
    }
    state.counters["groups/s"] = benchmark::Counter(double(kGroups), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GroupsOrder)->DenseRange(1, kGroupsOrderKeys)->ArgName("key")->Unit(benchmark::kMillisecond);

// Each export over 100,000 selected files (the first 10,000 groups, every
// file selected), with stubbed times so that the file system's speed stays
// out; files and bytes per second, and the growth of the resident memory.
void BM_Export(benchmark::State& state)
{
    Results& results = Shared();
    std::vector<TGroupItems*> shown;
    size_t files = 0;
    for (auto& group : results.Groups) {
        if (files >= 100000)
            break;
        for (TScanItem* item : group->Items())
            item->GroupState->bSelected = true;
        files += size_t(group->Count());
        shown.push_back(group.get());
    }
    TExportOptions options;
    options.Title = QStringLiteral("Results 1");
    options.ReadTimes = [](const TScanItem&) {
        TExportTimes times;
        times.Known = true;
        times.Creation = times.LastAccess = times.LastWrite = platform::fileTimeFromUnix(1703491509, 0);
        return times;
    };
    const QString path = QDir::tempPath() + QStringLiteral("/bench_results_grid_export");
    const auto format = TExportFormat(state.range(0));
    const long before = ResidentKiB();
    int64_t bytes = 0;
    for (auto _ : state) {
        if (WriteExport(format, shown, path, options) != 0)
            state.SkipWithError("export failed");
        bytes += QFileInfo(path).size();
    }
    QFile::remove(path);
    state.counters["files/s"] = benchmark::Counter(double(files), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/s"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate);
    state.counters["rss_growth_KiB"] = double(ResidentKiB() - before);
    for (TGroupItems* group : shown)
        for (TScanItem* item : group->Items())
            item->GroupState->bSelected = false;
}
BENCHMARK(BM_Export)->DenseRange(0, 3)->ArgName("csv_html_xml_json")->Unit(benchmark::kMillisecond);

// What the popup reads of the grid and decides for a file cell in the
// middle of the grid: arg 0 ten files selected, 1 every file.
void BM_PopupStates(benchmark::State& state)
{
    FilledModel filled;
    TScanGridModel& model = *filled.Model;
    if (state.range(0) == 0) {
        for (int g = 0; g < 10; ++g)
            model.SelectItem(model.Groups()[size_t(g) * 997]->Items()[1]);
    } else {
        model.SelectAll();
    }
    const TCell cell{2, kGroups / 2};
    for (auto _ : state) {
        TMenuFacts facts;
        facts.Mode = 1;
        facts.Images = facts.Videos = facts.Audios = true;
        ReadGridFacts(model, cell, facts, [](const TScanItem&, const TScanItem&) { return false; });
        TMenuStates states = PopupStates(facts);
        benchmark::DoNotOptimize(states);
    }
    state.counters["selected"] = double(model.SelectedCount());
}
BENCHMARK(BM_PopupStates)->Arg(0)->Arg(1)->ArgName("all_selected")->Unit(benchmark::kMillisecond);

void BM_PaintScreen(benchmark::State& state)
{
    Shared().Reset();
    BenchGridHost host;
    TScanDrawGrid grid(nullptr, host, int32_t(state.range(0)));
    grid.resize(1920, 1080);
    TGroupsUpdate batch;
    batch.Init(1);
    for (auto& group : Shared().Groups)
        batch.AddNewGroup(group.get());
    grid.TakeBatch(batch);
    grid.verticalScrollBar()->setValue(kGroups / 2);
    QImage image(grid.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        grid.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_PaintScreen)->DenseRange(0, 4)->ArgName("step")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    benchmark::Initialize(&argc, argv);
    const Results& results = Shared();
    std::printf("%zu files in %d groups; resident memory per file: %ld bytes\n", results.Files, kGroups,
                results.ResidentPerFileBytes);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gResults.reset();
    gStringsBank = nullptr;
    return 0;
}
