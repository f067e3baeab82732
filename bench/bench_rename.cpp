// The batch rename: names built per second from three patterns, the
// conflict count over 100,000 entries, and real runs over 100,000 files on
// tmpfs (/dev/shm), once to distinct names and once with 10,000 of them
// built to one name, which the run gives numbered names in linear time.
// rename_compare.sh times file-rename over the same distinct renames.

#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "platform/FileNames.h"
#include "ui/dialogs/RenameNItemsRun.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 100000;
constexpr int kSameName = 10000;

class BenchPool : public TGroupItemsPool {
public:
    int8_t PoolKind() const override { return 1; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }
};

// Selected files in groups of ten, each with a title: "same" for the first
// `sameTitles`, else one of its own. With `create` the files exist in `folder`.
struct Files {
    BenchDevice Device{1};
    BenchPool Pool;
    std::vector<std::unique_ptr<TScanItem>> Items;
    std::vector<std::unique_ptr<TGroupItems>> Groups;
    std::vector<TGroupItems*> List;

    Files(const QString& folder, int count, int sameTitles, bool create)
    {
        Items.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) {
                Groups.push_back(std::make_unique<TGroupItems>(&Pool, nullptr, nullptr, kGroupFound));
                List.push_back(Groups.back().get());
            }
            WIN32_FIND_DATAW data;
            data.cFileName = QStringLiteral("f%1.jpg").arg(i, 6, 10, QChar(u'0'));
            data.nFileSizeLow = 4096;
            if (create) {
                const QByteArray path = platform::nameToBytes(folder + u'/' + data.cFileName);
                ::close(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
            }
            TFoundFile found;
            found.Folder = folder;
            found.FindData = &data;
            found.Size = 4096;
            Items.push_back(std::make_unique<TScanItem>(Device, found, false));
            TScanItem& item = *Items.back();
            item.Extras().Metadata = std::make_unique<TItemMetadata>();
            item.Metadata()->Title = i < sameTitles ? QStringLiteral("same") : QStringLiteral("t%1").arg(i);
            item.Metadata()->Track = int16_t(i % 100);
            Groups.back()->AddItem(&item);
            item.GroupState->bSelected = true;
        }
    }
};

const char* const kPatterns[] = {
    "<f><e>",
    "<q6>-<mTI><e>",
    "<f(2,5)>_<dY(3,2)><dM(\"0\",\"\")>_<q6(4,\"0\")>_<mTI(\"t\",\"T\")>_<mTN(3,\"0\")><e(1,4)>",
};

void BM_BuildNewName(benchmark::State& state)
{
    Files files(QStringLiteral("/dev/shm/nowhere"), 1000, 0, false);
    const std::vector<RenameEntry> entries = BuildRenameEntries(files.List);
    const QString pattern = QString::fromUtf8(kPatterns[state.range(0)]);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildNewName(pattern, entries[next]));
        next = (next + 1) % entries.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kPatterns[state.range(0)]);
}
BENCHMARK(BM_BuildNewName)->DenseRange(0, 2);

void BM_CountNameConflicts(benchmark::State& state)
{
    QTemporaryDir folder(QStringLiteral("/dev/shm/zentrovo-bench-rename-XXXXXX"));
    Files files(folder.path(), kFiles, kSameName, false);
    const std::vector<RenameEntry> entries = BuildRenameEntries(files.List);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountNameConflicts(QStringLiteral("<mTI><e>"), entries));
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_CountNameConflicts)->Unit(benchmark::kMillisecond);

// One real run; the files are made before the clock starts.
void BM_RenameRun(benchmark::State& state)
{
    const int sameTitles = int(state.range(0));
    const QString pattern = sameTitles > 0 ? QStringLiteral("<mTI><e>") : QStringLiteral("r<q6><e>");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder(QStringLiteral("/dev/shm/zentrovo-bench-rename-XXXXXX"));
        auto files = std::make_unique<Files>(folder.path(), kFiles, sameTitles, true);
        std::vector<RenameEntry> entries = BuildRenameEntries(files->List);
        TNumberedNames numbered;
        state.ResumeTiming();
        // /dev/shm lies under /dev, a system place: its files are renamed
        // only with the system-files box on.
        for (RenameEntry& entry : entries)
            RenameEntryFile(entry, pattern, true, numbered);
        state.PauseTiming();
        for (const RenameEntry& entry : entries)
            if (entry.Status != kRenameDone && entry.Status != kRenameDoneWithSuffix)
                state.SkipWithError("a file was not renamed");
        files.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RenameRun)->Arg(0)->Arg(kSameName)->ArgName("same")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gStringsBank = nullptr;
    return 0;
}
