// The full-screen viewer over a folder of pictures, videos and audio files,
// as a user walks it: a real viewer (offscreen) on an injected screen shows
// the folder's files as one group and steps through them with the Right
// key, then goes back to each with Left. Prints for each file the time from
// the key to its picture shown, cold (first show, the file's pages dropped
// from the page cache before the key) and warm (back to it), the longest
// time the main thread left an event unanswered during the walk, and the
// peak resident memory once 25 pictures were shown. make-viewer-fixtures.sh
// (tests/data/viewer) makes the folder; viewer_show.sh runs it at two screen
// sizes with Resize on and off beside djpeg and heif-convert.
//
// With ZENTROVO_BENCH_LONG_EVENTS=MS set, every event that kept the main
// thread longer than MS is printed as it ends, nested ones indented under
// the event that sent them: where a long gap went.
//
// Usage: viewer_show FOLDER WIDTH HEIGHT RESIZE

#include "BenchGridHost.h"
#include "BenchProgramHome.h"
#include "BenchScanItems.h"
#include "app/InitExeScanStart.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "settings/Settings.h"
#include "ui/dialogs/Viewer.h"
#include "ui/dialogs/ViewerPictureArea.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPicturesForMemory = 25;
constexpr int kBeatMs = 2;

class MixedPool : public TGroupItemsPool {
public:
    int8_t PoolKind() const override { return 1; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }
};

// The bench's own files only: their pages leave the page cache, so that the
// next show reads them from the disk again.
void Evict(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

long PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The longest gap between beats of a short timer: how long the main thread
// left its events waiting at worst.
class Heartbeat {
public:
    Heartbeat()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last != 0) {
                LongestGapNs = std::max(LongestGapNs, now - m_last);
                if (m_traceNs > 0 && now - m_last >= m_traceNs)
                    std::printf("gap of %.1f ms ending at %.1f ms\n", double(now - m_last) / 1e6, double(now) / 1e6);
            }
            m_last = now;
        });
        m_timer.start(kBeatMs);
    }
    qint64 LongestGapNs = 0;

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_traceNs = qEnvironmentVariableIntValue("ZENTROVO_BENCH_LONG_EVENTS") * qint64(1000000);
};

// Times each event it hands out; prints the ones over the threshold.
class TimedApplication : public QApplication {
public:
    TimedApplication(int& argc, char** argv)
        : QApplication(argc, argv)
        , m_thresholdNs(qEnvironmentVariableIntValue("ZENTROVO_BENCH_LONG_EVENTS") * qint64(1000000))
    {
        m_clock.start();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_thresholdNs <= 0)
            return QApplication::notify(receiver, event);
        const qint64 start = m_clock.nsecsElapsed();
        const int type = int(event->type());
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 took = m_clock.nsecsElapsed() - start;
        if (took >= m_thresholdNs)
            std::printf("%*sevent %d to %s %s at %.1f ms took %.1f ms\n", 2 * m_depth + 2, "", type,
                        receiver->metaObject()->className(), qPrintable(receiver->objectName()),
                        double(start) / 1e6, double(took) / 1e6);
        return done;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_thresholdNs;
    int m_depth = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: viewer_show FOLDER WIDTH HEIGHT RESIZE\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    BenchProgramHome home;
    TStringsBank bank(true);
    gStringsBank = &bank;
    StartHeadlessScanServices();

    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QSize screen(std::atoi(argv[2]), std::atoi(argv[3]));
    Settings.Resize = std::atoi(argv[4]);

    BenchDevice device(1);
    MixedPool pool;
    std::vector<std::unique_ptr<BenchItem>> items;
    auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        items.push_back(MakeBenchItem(device, folder + u'/' + name));
        group->AddItem(items.back()->scanItem.get());
    }
    const int count = int(items.size());
    if (count < 2) {
        std::fprintf(stderr, "the folder holds fewer than two files\n");
        return 2;
    }
    BenchGridHost host;
    TScanGridModel model(host, 2);
    TGroupsUpdate batch;
    batch.Init(1);
    batch.AddNewGroup(group.get());
    model.AddGroups(batch);
    model.LayoutRowsCols();

    // What the program's own windows loaded before any viewer opens: the
    // font database and the picture readers. Not the viewer's cost.
    (void)QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("(1/12, 1/1)"));
    if (QImage(QStringLiteral(":/look/HintHalftone.png")).isNull())
        std::fprintf(stderr, "the program's pictures are missing\n");

    std::vector<double> coldMs(size_t(count), 0);
    std::vector<double> warmMs(size_t(count), 0);
    int shows = 0;
    long memoryAt25 = 0;
    Heartbeat beat;
    {
        for (const auto& item : items)
            Evict(folder + u'/' + *item->scanItem->Name);
        TViewerRequest request;
        request.Model = &model;
        request.Cell = {1, 1};
        TfViewer viewer(request);
        viewer.setAttribute(Qt::WA_DeleteOnClose, false);
        int pictures = 0;
        QObject::connect(&viewer, &TfViewer::PictureShown, [&] { ++pictures; });

        // The time until the cell's picture (or its kind's) is on show.
        auto waitShown = [&](int col, int before) {
            TScanItem* item = model.GetCellItem(col, 1);
            QElapsedTimer timer;
            timer.start();
            while (viewer.PictureItem() != item && pictures == before) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                QThread::usleep(100);
            }
            // The paint that shows it.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (++shows == kPicturesForMemory)
                memoryAt25 = PeakResidentMiB();
            return double(timer.nsecsElapsed()) / 1e6;
        };

        QElapsedTimer first;
        first.start();
        viewer.InjectScreen(screen);
        viewer.Open();
        waitShown(1, 0);
        coldMs[0] = double(first.nsecsElapsed()) / 1e6;
        for (int col = 2; col <= count; ++col) {
            const int before = pictures;
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(&viewer, Qt::Key_Right);
            waitShown(col, before);
            coldMs[size_t(col - 1)] = double(timer.nsecsElapsed()) / 1e6;
        }
        // Back, then forth again, until 25 pictures were shown.
        for (int pass = 0; shows < kPicturesForMemory || pass == 0; ++pass) {
            const bool back = pass % 2 == 0;
            for (int step = 1; step < count; ++step) {
                const int col = back ? count - step : step + 1;
                const int before = pictures;
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(&viewer, back ? Qt::Key_Left : Qt::Key_Right);
                const double ms = waitShown(col, before);
                if (pass == 0)
                    warmMs[size_t(col - 1)] = double(timer.nsecsElapsed()) / 1e6;
                (void)ms;
            }
        }
        std::printf("screen %dx%d, Resize %d: %d files, %d shows, %zu pictures cached (%lld pixels)\n",
                    screen.width(), screen.height(), int(Settings.Resize), count, shows, viewer.Cache().Count(),
                    static_cast<long long>(viewer.Cache().CachedPixels()));
    }
    TViewerWorker::WaitAllEnded(60000);
    std::printf("%-16s %10s %10s\n", "file", "cold ms", "warm ms");
    for (int i = 0; i < count; ++i)
        std::printf("%-16s %10.1f %10.1f\n", qPrintable(*items[size_t(i)]->scanItem->Name), coldMs[size_t(i)],
                    i + 1 < count ? warmMs[size_t(i)] : 0.0);
    std::printf("longest unanswered main thread %.1f ms (beats of %d ms)\n", double(beat.LongestGapNs) / 1e6,
                kBeatMs);
    std::printf("peak resident memory after %d pictures %ld MiB, at the end %ld MiB\n", kPicturesForMemory, memoryAt25,
                PeakResidentMiB());
    StopHeadlessScanServices();
    gStringsBank = nullptr;
    return 0;
}
