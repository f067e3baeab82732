// The folder names of the distribution into sub-folders for 100,000 groups
// of two files, a quarter of each kind (files, images, videos, audio), every
// file with its media values and metadata: the time to build every group's
// line with all 26 criteria checked, in the one-folder and the nested mode,
// and with Group Id alone; then the copy job's resolution of where each
// selected file goes (one file of every group), which finds each file's
// group line in the results grid.

#include "BenchGridHost.h"
#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "db/DBLiteDescTables.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemMetadata.h"
#include "ui/dialogs/CM2SubFoldersNames.h"
#include "ui/results/ScanGridCommands.h"
#include "ui/results/ScanGridModel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kGroups = 100000;

struct Groups {
    std::array<std::unique_ptr<BenchDevice>, 4> Devices;
    std::array<std::unique_ptr<BenchPool>, 4> Pools;
    std::vector<std::unique_ptr<TScanItem>> Items;
    std::vector<std::unique_ptr<TGroupItems>> Owned;
    std::vector<TGroupItems*> List;

    Groups()
    {
        static const std::array<const char*, 4> extensions = {"bin", "jpg", "mp4", "mp3"};
        for (int8_t kind = 0; kind < 4; ++kind) {
            Devices[size_t(kind)] = std::make_unique<BenchDevice>(kind);
            Pools[size_t(kind)] = std::make_unique<BenchPool>(kind);
        }
        for (int g = 0; g < kGroups; ++g) {
            const int8_t kind = int8_t(g % 4);
            auto group = std::make_unique<TGroupItems>(Pools[size_t(kind)].get(), nullptr, nullptr, kGroupFound);
            const QString folder = QStringLiteral("/media/archive/%1/%2").arg(g % 97).arg(g % 1013);
            for (int i = 0; i < 2; ++i) {
                WIN32_FIND_DATAW data;
                data.cFileName =
                    QStringLiteral("file-%1-%2.%3").arg(g).arg(i).arg(QLatin1String(extensions[size_t(kind)]));
                data.nFileSizeLow = uint32_t(1000 + g);
                data.ftLastWriteTime = 133537680000000000ULL + uint64_t(g) * 10000000ULL;
                TFoundFile found;
                found.Folder = folder;
                found.FindData = &data;
                found.Size = 1000 + uint64_t(g);
                auto item = std::make_unique<TScanItem>(*Devices[size_t(kind)], found, false);
                item->FileDate = data.ftLastWriteTime;
                item->RowImage.Set(kTfWidth, 1920);
                item->RowImage.Set(kTfHeight, 1080);
                item->RowImage.Set(kTfOrientation, 1 + g % 8);
                item->RowImage.Set(kTfRate, kind == 3 ? 44100 : 29970);
                item->RowImage.Set(kTfDurationMs, 1000 * (g % 7200));
                item->RowImage.Set(kTfBitRate, 128000 + g);
                item->Extras().Metadata = std::make_unique<TItemMetadata>();
                TItemMetadata& metadata = *item->Metadata();
                metadata.DateTaken = 1700000000u + uint32_t(g) * 3600u;
                metadata.Latitude = 48.8588443f + float(g % 100) / 1000.0f;
                metadata.Longitude = 2.2943506f;
                metadata.CameraModel = QStringLiteral("Camera %1").arg(g % 20);
                metadata.Title = QStringLiteral("Title: %1/%2?").arg(g % 300).arg(i);
                metadata.Album = QStringLiteral("Album %1").arg(g % 50);
                metadata.Artist = QStringLiteral("Artist %1").arg(g % 40);
                metadata.Genre = QStringLiteral("Genre");
                metadata.Comment = QStringLiteral("Comment");
                metadata.Year = int16_t(1950 + g % 70);
                group->AddItem(item.get());
                Items.push_back(std::move(item));
            }
            List.push_back(group.get());
            Owned.push_back(std::move(group));
        }
    }
};

std::unique_ptr<Groups> gGroups;

std::vector<eSubFolderCriterion> everyCriterion()
{
    std::vector<eSubFolderCriterion> all;
    for (int criterion = sfGroupId; criterion <= sfYear; ++criterion)
        all.push_back(eSubFolderCriterion(criterion));
    return all;
}

void BM_BuildLines(benchmark::State& state)
{
    const bool nested = state.range(0) == 1;
    const bool alone = state.range(0) == 2;
    const std::vector<eSubFolderCriterion> checked = alone ? std::vector<eSubFolderCriterion>{sfGroupId}
                                                           : everyCriterion();
    const TSubFolderNaming naming = SubFolderNaming(nested, QStringLiteral("Dup"), QStringLiteral("{}"));
    const TSubFolderContext context;
    for (auto _ : state) {
        QStringList lines = BuildSubFolderLines(gGroups->List, checked, naming, context);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_BuildLines)->DenseRange(0, 2)->ArgName("onefolder_nested_groupidalone")->Unit(benchmark::kMillisecond);

// The grid as the distribution finds it: every group shown, the second
// file of each selected, one line per group.
void BM_ResolveDestinations(benchmark::State& state)
{
    // The benchmark may run this more than once: the groups come in new.
    for (TGroupItems* group : gGroups->List) {
        group->bInGrid = false;
        group->GroupNo = -1;
    }
    BenchGridHost host;
    TScanGridModel model(host, 2);
    for (int8_t kind = 0; kind < 4; ++kind) {
        TGroupsUpdate batch;
        batch.Init(kind);
        for (size_t g = size_t(kind); g < gGroups->List.size(); g += 4)
            batch.AddNewGroup(gGroups->List[g]);
        model.AddGroups(batch);
    }
    std::vector<TScanItem*> selected;
    for (TGroupItems* group : model.Groups())
        selected.push_back(group->Items()[1]);
    TJobDestination destination;
    destination.DestFolder = QStringLiteral("/media/sorted");
    destination.GroupFolderNames = BuildSubFolderLines(model.Groups(), {sfGroupId},
                                                       SubFolderNaming(false, QString(), QStringLiteral("{}")),
                                                       TSubFolderContext());
    for (auto _ : state) {
        std::vector<TJobEntry> entries = ResolveJobEntries(model, selected, &destination);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(selected.size()));
}
BENCHMARK(BM_ResolveDestinations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    benchmark::Initialize(&argc, argv);
    gGroups = std::make_unique<Groups>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gGroups.reset();
    gStringsBank = nullptr;
    return 0;
}
