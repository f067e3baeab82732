// The duplicate-types chart of a scan page over 1,000,000 files in 500
// extensions (each written in two cases): one computation of the chart's
// figures alone, and one with the chart painted as the sheet shows it.

#include "BenchScanItems.h"
#include "BenchWidgetsMain.h"
#include "foundation/Stringsbank.h"
#include "ui/scantab/ScanStatsChart.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 1000000;
constexpr int kExtensions = 500;

// A million items made once: file i is named file<i>.e<i mod 500 in three digits>, odd i
// upper-cased, so i = 501 gives FILE501.E001 with size 1000 + 501 = 1501 bytes. Its own strings
// bank is installed as gStringsBank before any item is made.
struct Files {
    Files()
        : bank(false)
        , device(0)
    {
        gStringsBank = &bank;
        store.reserve(kItems);
        items.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            const int extension = i % kExtensions;
            QString name = QStringLiteral("file%1.e%2").arg(i).arg(extension, 3, 10, QLatin1Char('0'));
            if (i % 2 != 0)
                name = name.toUpper();
            WIN32_FIND_DATAW data = WIN32_FIND_DATAW();
            data.cFileName = name;
            data.nFileSizeLow = uint32_t(1000 + i % 7919);
            TFoundFile found;
            found.Folder = QStringLiteral("/data/pictures");
            found.FindData = &data;
            found.Size = data.nFileSizeLow;
            store.push_back(std::make_unique<TScanItem>(device, found, false));
            items.push_back(store.back().get());
        }
    }
    // The items go while the bank is still installed; only then is the global pointer cleared, and
    // the bank, declared first, is destroyed after the other members.
    ~Files()
    {
        store.clear();
        gStringsBank = nullptr;
    }

    TStringsBank bank;
    BenchDevice device;
    std::vector<std::unique_ptr<TScanItem>> store;
    std::vector<TScanItem*> items;
};

// Built on the first call only, before either timed loop starts, so both benchmarks share the
// items and neither times their making.
Files& files()
{
    static Files made;
    return made;
}

const TStatsChartLook kLook{{0x3030C0, 0x30C030, 0xC03030, 0x30C0C0, 0xC030C0, 0xC0C030}, 0x202020, 0x404040};

void BM_DuplicateTypesModel(benchmark::State& state)
{
    Files& f = files();
    TStatsChartModel model(1.0f, u'.');
    for (auto _ : state) {
        // Every iteration recomputes from the whole million-item list.
        model.Compute(f.items, 50, true, true, kLook);
        benchmark::DoNotOptimize(model.Rows().size());
    }
    // Read after the loop, so it reports the last computation.
    state.counters["keys"] = double(model.Data().KeyCount);
}
BENCHMARK(BM_DuplicateTypesModel)->Unit(benchmark::kMillisecond);

void BM_DuplicateTypesComputeAndPaint(benchmark::State& state)
{
    Files& f = files();
    // The content widget sits 3 pixels narrower and 2 shorter than the scroll area holding it.
    QScrollArea box;
    box.resize(192, 242);
    auto* content = new QWidget;
    content->resize(189, 240);
    box.setWidget(content);
    TScanStatsChart chart(
        &box, TScanStatsChart::kDuplicateTypes, 1.0f, u'.',
        [&f](std::vector<TScanItem*>& list) { list.insert(list.end(), f.items.begin(), f.items.end()); },
        [] {
            TStatsChartTemplate look;
            look.Look = kLook;
            look.ExtFont.setPixelSize(11);
            look.ValueFont.setPixelSize(11);
            return look;
        });
    QImage image(content->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        chart.Compute(50, true, true);
        // The image is remade only when the chart's size differs from it, and the timed loop then
        // pays for that.
        if (image.size() != chart.size())
            image = QImage(chart.size(), QImage::Format_RGB32);
        chart.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = double(chart.Model().Rows().size());
}
BENCHMARK(BM_DuplicateTypesComputeAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
