// The metadata list beside a real results grid (offscreen, step 3, "Show
// metadata" on): the files of a folder in groups of 5, each in the pool of
// its kind, walked one file at a time along each row and back down the
// next, each step taken once the previous step's paint has ended. Three
// runs: records not yet read, records read, and every read slowed through
// the readers' seam. Each prints the main thread's time per step from key
// to end of paint (median, 95th percentile, maximum), the longest gap of a
// 1 ms heartbeat, the metadata jobs accepted and refused, and the time from
// the last key until the list shows the last file. Beside the step times it
// prints the CPU time the main thread itself used per step and its context
// switches: on a loaded machine a step may wait for a core (involuntary
// switches) without the program waiting on anything (voluntary ones).
//
// A step is one key sent to the grid, through the grid's own keys: Right
// along a row, Down, Left back along the next. When the next row is not
// wholly in view, Ctrl+Shift+Down (End for the last row) scrolls it in
// first, as its own step.
//
// Usage: grid_properties FOLDER [SLOW_MS]
// With GRID_PROPERTIES_SLOW_STEP_MS set, every step slower than that many
// milliseconds is written to standard error with its time, key, the main
// thread's own time and switches.

#include "BenchProgramHome.h"
#include "app/InitExeScanStart.h"
#include "BenchScanItems.h"
#include "decode/MediaInfoRecord.h"
#include "engine/ScanTestSupport.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/Stringsbank.h"
#include "metadata/MediaInfo.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridActions.h"
#include "ui/results/ScanGridContentPass.h"
#include "ui/results/ScanGridExport.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridGather.h"
#include "ui/results/ScanGridMenu.h"
#include "ui/results/ScanGridScriptedSite.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <time.h>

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

// What the keys ask of the scan and the main window: a finished scan that
// shows no dialog.
class QuietMenuSite : public TGridMenuSite {
public:
    explicit QuietMenuSite(TScanDrawGrid& grid)
        : m_grid(grid)
    {
    }
    const TScanCriteria& Criteria() const override { return m_criteria; }
    bool SearchFilesMode() const override { return false; }
    bool IsEnded() const override { return true; }
    bool IsForcedPair(const TScanItem&, const TScanItem&) const override { return false; }
    int32_t DuplicatesOrder() const override { return 0; }
    void SetDuplicatesOrder(int32_t) override {}
    void RefreshCounters() override {}
    void ChangeZoom(int32_t) override {}
    void ToggleFullScreen() override {}
    void SelectionChanged() override { m_grid.SelectionChanged(false); }
    TExportOptions ExportOptions() const override { return {}; }
    bool IsCmdLineScan() const override { return true; }
    bool IsMediaPlaying() const override { return false; }
    void StopMediaPlayer() override {}
    bool DeleteToRecycleBin() const override { return true; }
    bool AutoHideEmptyGroups() const override { return false; }
    QString DesktopFolder() const override { return QString(); }
    QString OpenSelectedLimit() const override { return QString(); }
    void ShowViewer(TCell) override {}
    QString ChooseFolder(bool) override { return QString(); }
    bool DistributeToFolders(bool, QStringList&, QString&) override { return false; }
    void RenameItem(TScanItem&) override {}
    void RenameSelected() override {}
    QString AskLocatePath() override { return QString(); }
    void ShowSelectionAssistant(const TScanItem*) override {}
    QString AskExportPath(TExportFormat) override { return QString(); }
    void OpenPopup(QMenu*, const QPoint&) override {}

private:
    TScanDrawGrid& m_grid;
    TScanCriteria m_criteria;
};

// The grid, noting when each paint of its cells ends.
class TimedGrid : public TScanDrawGrid {
public:
    TimedGrid(TScanGridHost& host, const QElapsedTimer& clock)
        : TScanDrawGrid(nullptr, host, 3)
        , m_clock(clock)
    {
    }
    int64_t Paints = 0;
    qint64 LastPaintEndNs = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        TScanDrawGrid::paintEvent(event);
        ++Paints;
        LastPaintEndNs = m_clock.nsecsElapsed();
    }

private:
    const QElapsedTimer& m_clock;
};

// The grid's keys as the program installs them, around a quiet scan.
struct GridKeys {
    explicit GridKeys(TimedGrid& grid)
        : menuSite(grid)
        , popup(new QMenu(&grid))
        , files(grid.Model(), commandSite)
        , gather(grid.Model(), commandSite)
        , pass(std::make_unique<TScanGridContentPass>(grid.Model(), [](bool) {}))
    {
        grid.SetInput(std::make_unique<TScanGridActions>(grid, *new TScanGridMenu(popup), menuSite, files, nullptr,
                                                         gather, *pass));
    }
    scangridtest::ScriptedSite commandSite;
    QuietMenuSite menuSite;
    QMenu* popup;
    TGridFileCommands files;
    TScanGridGather gather;
    // Its worker reads the grid's groups: it goes before the grid.
    std::unique_ptr<TScanGridContentPass> pass;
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

// Runs the events until `done`, within `ms`. Unlike QTest::qWaitFor it never
// sleeps between events, which the heartbeat would count as a stall.
template <class Done>
bool RunUntil(Done done, int ms)
{
    QDeadlineTimer deadline(ms);
    // Wakes the wait when nothing else comes.
    QTimer wake;
    wake.start(1);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// One key to the grid; the time from sending it until its paint ended.
// Negative when no paint came.
qint64 Step(TimedGrid& grid, const QElapsedTimer& clock, int key, Qt::KeyboardModifiers modifiers)
{
    const int64_t paints = grid.Paints;
    const qint64 start = clock.nsecsElapsed();
    QTest::keyClick(&grid, Qt::Key(key), modifiers);
    if (!RunUntil([&] { return grid.Paints > paints; }, 10000))
        return -1;
    return grid.LastPaintEndNs - start;
}

const char* KeyName(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers != Qt::NoModifier)
        return "Ctrl+Shift+Down";
    return key == Qt::Key_Right ? "Right" : key == Qt::Key_Left ? "Left" : key == Qt::Key_End ? "End" : "Down";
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
    auto grid = std::make_unique<TimedGrid>(host, clock);
    GridKeys keys(*grid);
    if (slowMs > 0) {
        grid->SGExifTh().Retrieve = [slowMs](MediaInfoRecord& record, TScanItem& item, const QString& path,
                                            uint32_t mask) {
            QThread::msleep(ulong(slowMs));
            RetreiveInfo(record, item.Card, &item, path, mask);
        };
        grid->InfoLoader().Load = [slowMs](TScanItem& item, const QString& path, TAVcodec* avcodec,
                                           TAudioInfoData* audio, const std::atomic<bool>* abort) {
            QThread::msleep(ulong(slowMs));
            item.LoadInfo(avcodec, audio, abort, path);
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
    grid->setFocus();
    TScanGridModel& model = grid->Model();
    TScanItem* first = model.GetCellItem(TScanGridModel::kFixedCols, TScanGridModel::kFixedRows);
    if (first == nullptr) {
        std::fprintf(stderr, "%s: no file in the grid\n", title);
        return;
    }
    // The walk starts on the first file, its list shown and painted.
    model.SelectOnly(first, false);
    grid->SelectionChanged(false);
    RunUntil([&] { return first->GroupState->MediaInfo.load() != nullptr; }, 10000);
    QCoreApplication::processEvents();

    qint64 lastBeat = clock.nsecsElapsed();
    qint64 longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    heartbeat.start();

    const qint64 slowStep = qEnvironmentVariableIntValue("GRID_PROPERTIES_SLOW_STEP_MS") * qint64(1000000);
    // The main thread's own time and waits during a slow step: a step that
    // took long while the thread ran little was spent waiting, on a lock or
    // a read (voluntary switches) or for a core (involuntary ones).
    rusage before{};
    // The thread's clock: the usage counters move in whole scheduler ticks.
    const auto cpuNow = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    };
    std::vector<qint64> ran;
    long voluntary = 0;
    long involuntary = 0;
    std::vector<qint64> steps;
    int64_t scrolls = 0;
    int64_t stuck = 0;
    auto send = [&](int key, Qt::KeyboardModifiers modifiers) {
        getrusage(RUSAGE_THREAD, &before);
        const qint64 cpuBefore = cpuNow();
        const qint64 took = Step(*grid, clock, key, modifiers);
        const qint64 cpu = cpuNow() - cpuBefore;
        rusage after{};
        getrusage(RUSAGE_THREAD, &after);
        if (took < 0) {
            ++stuck;
            std::fprintf(stderr, "%s: no paint after %s on row %d\n", title, KeyName(key, modifiers),
                         model.GetItemCell(model.FirstSelected()).Row);
            return;
        }
        steps.push_back(took);
        ran.push_back(cpu);
        involuntary += after.ru_nivcsw - before.ru_nivcsw;
        voluntary += after.ru_nvcsw - before.ru_nvcsw;
        if (slowStep > 0 && took >= slowStep) {
            std::fprintf(stderr,
                         "%s: step %zu (%s, row %d) took %.1f ms at %.1f ms; main thread ran %.1f ms, "
                         "%ld voluntary and %ld involuntary switches, %ld major faults\n",
                         title, steps.size(), KeyName(key, modifiers), model.GetItemCell(model.FirstSelected()).Row,
                         Ms(took), Ms(clock.nsecsElapsed()), Ms(cpu),
                         after.ru_nvcsw - before.ru_nvcsw, after.ru_nivcsw - before.ru_nivcsw,
                         after.ru_majflt - before.ru_majflt);
        }
    };
    const int32_t rows = model.RowCount();
    const int32_t rowsInView = grid->VisibleRows();
    for (int32_t row = TScanGridModel::kFixedRows; row < rows; ++row) {
        const int key = (row - TScanGridModel::kFixedRows) % 2 == 0 ? Qt::Key_Right : Qt::Key_Left;
        for (int32_t col = TScanGridModel::kFixedCols + 1; col < model.ColCount(); ++col)
            if (model.GetCellItem(col, row) != nullptr)
                send(key, Qt::NoModifier);
        if (row + 1 >= rows)
            break;
        if (row + 1 >= grid->TopRow() + grid->VisibleRows()) {
            // The view's page down keeps a row of the old view, so it cannot
            // bring in a single row left below: End does.
            if (rows - (grid->TopRow() + grid->VisibleRows()) == 1)
                send(Qt::Key_End, Qt::NoModifier);
            else
                send(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
            ++scrolls;
        }
        send(Qt::Key_Down, Qt::NoModifier);
    }
    const qint64 lastStep = clock.nsecsElapsed();
    TScanItem* last = model.FirstSelected();
    // Shown at once when its record was read before its step; else once the
    // record came and the list was filled after the last step.
    const bool readyAtLastStep = last == nullptr || last->GroupState->MediaInfo.load() != nullptr;
    const bool shown = readyAtLastStep || RunUntil(
        [&] { return last->GroupState->MediaInfo.load() && page.LastFillNs > lastStep; }, 600000);
    if (!shown)
        std::fprintf(stderr, "%s: the list never showed the last file\n", title);
    const qint64 settled = !readyAtLastStep && page.LastFillNs > lastStep ? page.LastFillNs - lastStep : 0;
    heartbeat.stop();

    const size_t walked = steps.size();
    std::sort(steps.begin(), steps.end());
    std::sort(ran.begin(), ran.end());
    auto at = [](const std::vector<qint64>& sorted, double q) {
        return sorted.empty() ? 0 : sorted[size_t(q * double(sorted.size() - 1))];
    };
    std::printf("%s: %zu files in %zu groups, %zu key steps (%lld of them scrolls, %lld without a paint), "
                "%d rows by %d columns in view\n",
                title, files.Items.size(), files.Groups.size(), walked, static_cast<long long>(scrolls),
                static_cast<long long>(stuck), rowsInView, grid->VisibleCols());
    std::printf("  step median %.2f ms, 95th %.2f ms, max %.2f ms; longest heartbeat gap %.2f ms\n",
                Ms(at(steps, 0.5)), Ms(at(steps, 0.95)), Ms(at(steps, 1.0)), Ms(longestGap));
    std::printf("  main thread's own time per step median %.2f ms, 95th %.2f ms, max %.2f ms; "
                "%ld voluntary and %ld involuntary switches in the steps\n",
                Ms(at(ran, 0.5)), Ms(at(ran, 0.95)), Ms(at(ran, 1.0)), voluntary, involuntary);
    std::printf("  metadata jobs accepted %lld, refused %lld; list on the last file %.1f ms after the last key\n",
                static_cast<long long>(grid->SGExifTh().JobsAccepted()),
                static_cast<long long>(grid->SGExifTh().JobsRefused()), Ms(settled));
    std::fflush(stdout);
    keys.pass.reset();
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
    // The decoder libraries and services the program starts.
    StartHeadlessScanServices();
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
