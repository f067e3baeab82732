// The metadata list beside a real results grid (offscreen, step 3, "Show
// metadata" on): the files of a folder in groups of 5, each in the pool of
// its kind, walked one file at a time along each row and back down the
// next, each step taken once the previous step's paint has ended. Three
// runs: records not yet read, records read, and every read slowed through
// the readers' seam. Each prints the main thread's time per step (median,
// 95th percentile, maximum), the longest gap of a 1 ms heartbeat, the
// metadata jobs accepted and refused, and the time from the last step until
// the list shows the last file.
//
// A step selects the next file through the grid's model and tells the grid,
// as the arrow keys do.
//
// Usage: grid_properties FOLDER [SLOW_MS]

#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "decode/AVcodecLibraries.h"
#include "decode/MediaInfoRecord.h"
#include "engine/ScanTestSupport.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/Stringsbank.h"
#include "metadata/MediaInfo.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kGroupSize = 5;

class KindPool : public TGroupItemsPool {
public:
    explicit KindPool(int8_t kind)
        : m_kind(kind)
    {
    }
    int8_t PoolKind() const override { return m_kind; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }

private:
    int8_t m_kind;
};

// The page's end of the grid: notes when the list was last filled.
class ListPage : public scantest::FakePage {
public:
    using FakePage::FakePage;
    void ShowMetadataGrid(const QStringList&, const QStringList&, const QStringList&) override
    {
        ++Fills;
        LastFillNs = Clock->nsecsElapsed();
    }
    const QElapsedTimer* Clock = nullptr;
    int64_t Fills = 0;
    qint64 LastFillNs = 0;
};

class PropertiesHost : public TScanGridHost {
public:
    TScanPageView* PageView = nullptr;
    bool SearchFilesMode() const override { return false; }
    int32_t DuplicatesOrder() const override { return 0; }
    bool IdenticalContent() const override { return false; }
    float DpiScale() const override { return 1.0f; }
    int32_t ScanStatus() const override { return 7; }
    bool IsWaitPanelShown() const override { return false; }
    bool IsShowHintChecked() const override { return false; }
    bool IsCellHintChecked() const override { return false; }
    void ScheduleFirstResultsTip() override {}
    void StopSearchingAnimation() override {}
    void ShowBusyWarning() override {}
    void HideMetadataGrid() override {}
    bool IsShowExifChecked() const override { return true; }
    TScanPageView* Page() const override { return PageView; }
    std::vector<TUngrouped> CollectUngrouped() const override { return {}; }
};

struct Files {
    std::array<std::unique_ptr<BenchDevice>, 4> Devices;
    std::array<std::unique_ptr<KindPool>, 4> Pools;
    std::vector<std::unique_ptr<BenchItem>> Items;
    std::vector<std::unique_ptr<TGroupItems>> Groups;
};

// Every file of the folder in a group of its kind's pool.
std::unique_ptr<Files> MakeFiles(const QString& folder)
{
    auto files = std::make_unique<Files>();
    for (int8_t kind = 0; kind < 4; ++kind) {
        files->Devices[size_t(kind)] = std::make_unique<BenchDevice>(kind);
        files->Pools[size_t(kind)] = std::make_unique<KindPool>(kind);
    }
    std::array<std::vector<BenchItem*>, 4> byKind;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        // Through the pools' kind: the kind of the file's card, else the
        // identical-files pool.
        auto probe = MakeBenchItem(*files->Devices[0], folder + u'/' + name);
        const uint8_t card = probe->scanItem->Card ? IdCardKind(*probe->scanItem->Card) : 0;
        const int8_t kind = card >= 1 && card <= 3 ? int8_t(card) : 0;
        files->Items.push_back(MakeBenchItem(*files->Devices[size_t(kind)], folder + u'/' + name));
        byKind[size_t(kind)].push_back(files->Items.back().get());
    }
    for (int8_t kind = 0; kind < 4; ++kind) {
        const auto& list = byKind[size_t(kind)];
        for (size_t i = 0; i + kGroupSize <= list.size(); i += kGroupSize) {
            auto group = std::make_unique<TGroupItems>(files->Pools[size_t(kind)].get(), nullptr, nullptr, kGroupFound);
            for (size_t k = 0; k < kGroupSize; ++k)
                group->AddItem(list[i + k]->scanItem.get());
            files->Groups.push_back(std::move(group));
        }
    }
    return files;
}

double Ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void Walk(const char* title, Files& files, int slowMs)
{
    QElapsedTimer clock;
    clock.start();
    scantest::Journal journal;
    ListPage page(journal);
    page.Clock = &clock;
    PropertiesHost host;
    host.PageView = &page;
    auto grid = std::make_unique<TScanDrawGrid>(nullptr, host, 3);
    if (slowMs > 0) {
        grid->SGExifTh().Retrieve = [slowMs](MediaInfoRecord& record, TScanItem& item, const QString& path,
                                            uint32_t mask) {
            QThread::msleep(ulong(slowMs));
            RetreiveInfo(record, item.Card, &item, path, mask);
        };
        grid->InfoLoader().Load = [slowMs](TScanItem& item, TAVcodec* avcodec, TAudioInfoData* audio,
                                           const std::atomic<bool>* abort) {
            QThread::msleep(ulong(slowMs));
            item.LoadInfo(avcodec, audio, abort);
        };
    }
    grid->resize(1600, 1000);
    TGroupsUpdate batch;
    batch.Init(1);
    for (const auto& group : files.Groups)
        batch.AddNewGroup(group.get());
    grid->TakeBatch(batch);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid.get())) {
        std::fprintf(stderr, "the grid was never shown\n");
        return;
    }
    QCoreApplication::processEvents();

    qint64 lastBeat = clock.nsecsElapsed();
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    heartbeat.start();

    // Along each row, then back along the next.
    std::vector<TScanItem*> order;
    TScanGridModel& model = grid->Model();
    for (int32_t row = 1; row < model.RowCount(); ++row) {
        std::vector<TScanItem*> cells;
        for (int32_t col = 1; col < model.ColCount(); ++col)
            if (TScanItem* item = model.GetCellItem(col, row))
                cells.push_back(item);
        if (row % 2 == 0)
            std::reverse(cells.begin(), cells.end());
        order.insert(order.end(), cells.begin(), cells.end());
    }
    std::vector<qint64> steps;
    steps.reserve(order.size());
    for (TScanItem* item : order) {
        const qint64 start = clock.nsecsElapsed();
        model.SelectOnly(item, false);
        grid->SelectionChanged(false);
        grid->viewport()->repaint();
        steps.push_back(clock.nsecsElapsed() - start);
        QCoreApplication::processEvents();
    }
    const qint64 lastStep = clock.nsecsElapsed();
    TScanItem* last = order.empty() ? nullptr : order.back();
    // Shown at once when its record was read before its step; else once the
    // record came and the list was filled after the last step.
    const bool readyAtLastStep = last == nullptr || last->GroupState->MediaInfo.load() != nullptr;
    const bool shown = readyAtLastStep || QTest::qWaitFor(
        [&] { return last->GroupState->MediaInfo.load() && page.LastFillNs > lastStep; }, 600000);
    if (!shown)
        std::fprintf(stderr, "%s: the list never showed the last file\n", title);
    const qint64 settled = !readyAtLastStep && page.LastFillNs > lastStep ? page.LastFillNs - lastStep : 0;
    heartbeat.stop();

    std::sort(steps.begin(), steps.end());
    auto at = [&steps](double q) { return steps.empty() ? 0 : steps[size_t(q * double(steps.size() - 1))]; };
    std::printf("%s: %zu files in %zu groups, %zu steps\n", title, files.Items.size(), files.Groups.size(),
                steps.size());
    std::printf("  step median %.2f ms, 95th %.2f ms, max %.2f ms; longest heartbeat gap %.2f ms\n", Ms(at(0.5)),
                Ms(at(0.95)), Ms(steps.empty() ? 0 : steps.back()), Ms(longestGap));
    std::printf("  metadata jobs accepted %lld, refused %lld; list on the last file %.1f ms after the last step\n",
                static_cast<long long>(grid->SGExifTh().JobsAccepted()),
                static_cast<long long>(grid->SGExifTh().JobsRefused()), Ms(settled));
    grid.reset();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: grid_properties FOLDER [SLOW_MS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    InstallAndLoadLib();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int slowMs = argc > 2 ? std::atoi(argv[2]) : 200;
    {
        std::unique_ptr<Files> first = MakeFiles(folder);
        Walk("records not yet read", *first, 0);
        // A grid takes its groups once: the second walk gets new groups of
        // the same files, with what the first one read.
        std::unique_ptr<Files> again = MakeFiles(folder);
        for (size_t i = 0; i < again->Items.size(); ++i) {
            const TScanItem& from = *first->Items[i]->scanItem;
            TScanItem& to = *again->Items[i]->scanItem;
            if (!from.GroupState || !to.GroupState)
                continue;
            to.RowImage = from.RowImage;
            to.GroupState->MediaInfoOwner = from.GroupState->MediaInfoOwner;
            to.GroupState->MediaInfo.store(from.GroupState->MediaInfo.load());
            to.GroupState->InfoLoad.store(from.GroupState->InfoLoad.load());
        }
        Walk("records read", *again, 0);
    }
    {
        std::unique_ptr<Files> files = MakeFiles(folder);
        Walk("every read slowed", *files, slowMs);
    }
    gStringsBank = nullptr;
    return 0;
}
