// The results grid's thumbnails over a folder of pictures, as a user sees
// them: a real grid (offscreen) shows the files in groups of 5 at one size
// step with the default settings, and scrolls from top to bottom a view at
// a time, moving on once every visible cell shows its thumbnail or its type
// icon. Prints thumbnails per second, the longest main-thread paint, the
// longest wait for a view and the peak resident memory. The program's own
// cache is under XDG_DATA_HOME and the desktop's under XDG_CACHE_HOME, as
// the caller sets them; grid_thumbnails.sh makes the pictures and runs the
// cold, warm and desktop-cache runs beside the reference tools.
//
// Usage: grid_thumbnails FOLDER STEP [WIDTH HEIGHT]

#include "BenchGridHost.h"
#include "BenchProgramHome.h"
#include "app/InitExeScanStart.h"
#include "BenchScanItems.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "ui/results/ScanGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <map>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kGroupSize = 5;

// Times every paint the application delivers on the main thread.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    qint64 LongestPaintNs = 0;
    qint64 Paints = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const bool result = QApplication::notify(receiver, event);
        LongestPaintNs = std::max(LongestPaintNs, timer.nsecsElapsed());
        ++Paints;
        return result;
    }
};

class ImagesPool : public TGroupItemsPool {
public:
    int8_t PoolKind() const override { return 1; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }
};

// A file cell is done once its thumbnail is in a cache the paint reads, or
// it shows its type icon. Not "holds a bitmap": with more cells in view than
// the grid keeps bitmaps for, a paint frees some it has just drawn.
bool Shown(const TScanItem& item)
{
    const uint8_t status = item.GroupState->ThumbStatus.load();
    return status == kThumbFailed || status == kThumbOwnCache || status == kThumbSystemCache;
}

// The file cells of the view, partly visible ones included.
std::vector<TScanItem*> VisibleItems(TScanDrawGrid& grid)
{
    std::vector<TScanItem*> items;
    const int32_t height = grid.viewport()->height();
    for (int32_t row = grid.TopRow(); row < grid.Model().RowCount(); ++row) {
        const QRect first = grid.CellRect(TScanGridModel::kFixedCols, row);
        if (first.isEmpty() || first.top() >= height)
            break;
        for (int32_t col = TScanGridModel::kFixedCols; col < grid.Model().ColCount(); ++col) {
            if (grid.CellRect(col, row).isEmpty())
                break;
            if (TScanItem* item = grid.Model().GetCellItem(col, row))
                items.push_back(item);
        }
    }
    return items;
}

long PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: grid_thumbnails FOLDER STEP [WIDTH HEIGHT]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's home is the bench's own, but the caches are the caller's.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    TimingApplication app(argc, argv);
    BenchProgramHome home;
    qputenv("XDG_DATA_HOME", dataHome);
    qputenv("XDG_CACHE_HOME", cacheHome);
    TStringsBank bank(true);
    gStringsBank = &bank;
    // The decoder libraries and services the program starts.
    StartHeadlessScanServices();

    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int32_t step = std::atoi(argv[2]);
    const int width = argc > 4 ? std::atoi(argv[3]) : 3840;
    const int height = argc > 4 ? std::atoi(argv[4]) : 2160;

    BenchDevice device(1);
    ImagesPool pool;
    std::vector<std::unique_ptr<BenchItem>> items;
    std::vector<std::unique_ptr<TGroupItems>> groups;
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    TGroupsUpdate batch;
    batch.Init(1);
    for (qsizetype i = 0; i + kGroupSize <= names.size(); i += kGroupSize) {
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (int k = 0; k < kGroupSize; ++k) {
            items.push_back(MakeBenchItem(device, folder + u'/' + names[i + k]));
            group->AddItem(items.back()->scanItem.get());
        }
        groups.push_back(std::move(group));
        batch.AddNewGroup(groups.back().get());
    }

    long shownThumbs = 0;
    long shownIcons = 0;
    std::map<QString, int> iconsByExtension;
    qint64 longestWaitNs = 0;
    qint64 totalNs = 0;
    int views = 0;
    BenchGridHost host;
    {
        auto grid = std::make_unique<TScanDrawGrid>(nullptr, host, step);
        grid->resize(width, height);
        grid->TakeBatch(batch);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get())) {
            std::fprintf(stderr, "the grid was never shown\n");
            return 1;
        }
        QScrollBar& bar = *grid->verticalScrollBar();
        QElapsedTimer total;
        total.start();
        for (;;) {
            QElapsedTimer wait;
            wait.start();
            for (;;) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                const std::vector<TScanItem*> visible = VisibleItems(*grid);
                if (std::all_of(visible.begin(), visible.end(), [](const TScanItem* item) { return Shown(*item); }))
                    break;
                QThread::usleep(200);
            }
            // The paint the last report asked for.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestWaitNs = std::max(longestWaitNs, wait.nsecsElapsed());
            ++views;
            if (bar.value() >= bar.maximum())
                break;
            const int32_t rows = int32_t(VisibleItems(*grid).size() + kGroupSize - 1) / kGroupSize;
            bar.setValue(bar.value() + std::max(1, rows - 1));
        }
        totalNs = total.nsecsElapsed();
        for (const auto& item : items) {
            const uint8_t status = item->scanItem->GroupState->ThumbStatus.load();
            if (status == kThumbFailed) {
                ++shownIcons;
                ++iconsByExtension[QFileInfo(*item->scanItem->Name).suffix()];
            }
            else if (status == kThumbOwnCache || status == kThumbSystemCache)
                ++shownThumbs;
        }
    }
    const double seconds = double(totalNs) / 1e9;
    const QSize screen = QGuiApplication::primaryScreen()->size();
    std::printf("%zu files in %zu groups at step %d, view %dx%d, screen %dx%d: %d views in %.2f s\n", items.size(),
                groups.size(), step, width, height, screen.width(), screen.height(), views, seconds);
    std::printf("thumbnails %ld, type icons %ld: %.1f thumbnails per second\n", shownThumbs, shownIcons,
                double(shownThumbs) / seconds);
    for (const auto& [extension, count] : iconsByExtension)
        std::printf("  type icons of .%s files: %d\n", qPrintable(extension), count);
    std::printf("longest main-thread paint %.1f ms over %lld paints; longest wait for a view %.1f ms\n",
                double(app.LongestPaintNs) / 1e6, app.Paints, double(longestWaitNs) / 1e6);
    std::printf("peak resident memory %ld MiB\n", PeakResidentMiB());
    gStringsBank = nullptr;
    return 0;
}
