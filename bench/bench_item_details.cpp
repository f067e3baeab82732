// The details panel of a video whose stripe folder holds 30 frames: the time
// ShowItemDetails takes to read the file's facts, list and load the frames
// and size and place the panel, off screen.

#include "BenchWidgetsMain.h"
#include "model/ScanItemThumbnails.h"
#include "ui/scantab/ScanTabTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 30;

// The scan page tests' surroundings, without a test run around them.
class ItemDetailsBench : public scantabtest::ScanTabFixture {
public:
    void TestBody() override {}

    bool Start()
    {
        SetUp();
        scan = MakePagedScan(scantest::IdenticalCriteria());
        CreateTab(*scan, context);
        PageOf(*scan).Show();
        window->show();
        video = Make(dir.path(), QStringLiteral("clip.mp4"), 1 << 20);
        video->Card = &videoCard;
        const QString stripe = GetStripePath(*video);
        QDir().mkpath(stripe);
        // Frames as the stripe maker writes them: 160 x 90 JPEG pictures.
        return QProcess::execute(QStringLiteral("ffmpeg"),
                                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=1",
                                  "-frames:v", QString::number(kFrames), stripe + QStringLiteral("/S%08d.jpg")}) ==
               0;
    }

    void Stop()
    {
        scan.reset();
        video.reset();
        TearDown();
    }

    TScanPage& Page() { return PageOf(*scan); }

    QTemporaryDir dir;
    std::unique_ptr<TScan> scan;
    std::unique_ptr<TScanItem> video;
    const IdCard videoCard{FT_VIDEO, FF_VIDEO};
};

void BM_ShowItemDetailsVideo30Frames(benchmark::State& state)
{
    ItemDetailsBench bench;
    if (!bench.Start()) {
        state.SkipWithError("ffmpeg could not write the frames");
        bench.Stop();
        return;
    }
    TScanPage& page = bench.Page();
    QCursor::setPos(page.pRight->mapToGlobal(QPoint(100, 0)));
    for (auto _ : state) {
        page.ShowItemDetails(QRect(0, 0, 1600, 900), QRect(50, 50, 180, 120), bench.video.get());
        benchmark::DoNotOptimize(page.CellHintFrames.size());
    }
    state.counters["frames"] = double(page.CellHintFrames.size());
    bench.Stop();
}
BENCHMARK(BM_ShowItemDetailsVideo30Frames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
