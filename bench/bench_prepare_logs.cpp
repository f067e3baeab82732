// The start-up's first log record lists every file of the working folder,
// the user's Storage folder included: how long the step takes with 10,000
// files there (100 folders of 100 files), and with an empty working folder.

#include "app/InitExe.h"
#include "app/LibSpec.h"
#include "foundation/Logs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {


// Folders album000 to album099 under the Storage folder, each with photo_0000.jpg onward; file i
// holds 64 + i bytes, so 100 per folder gives sizes of 64 to 163. A file that fails to open is
// skipped.
void fillStorage(int folders, int filesPerFolder)
{
    for (int f = 0; f < folders; ++f) {
        const QString folder = GetStorageDir() + QStringLiteral("/album%1").arg(f, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("/photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray(64 + i, 'p'));
        }
    }
}

// One context serves every iteration; only PrepareLogsStep1 is timed, while the shutdown and the
// removal of any Logs.zip from the working folder run paused before the next call.
void run(benchmark::State& state)
{
    TAppContext app;
    for (auto _ : state) {
        PrepareLogsStep1(app, TLogStartKeys{});
        state.PauseTiming();
        ShutdownAppContext(app);
        QFile::remove(GetWorkingDir() + QStringLiteral("/Logs.zip"));
        state.ResumeTiming();
    }
}

void BM_PrepareLogsStep1_EmptyWorkingFolder(benchmark::State& state)
{
    QDir(GetStorageDir()).removeRecursively();
    run(state);
}

void BM_PrepareLogsStep1_10000FilesInStorage(benchmark::State& state)
{
    // Clearing first keeps the count at exactly 10,000 whatever a former run left.
    QDir(GetStorageDir()).removeRecursively();
    fillStorage(100, 100);
    run(state);
}

BENCHMARK(BM_PrepareLogsStep1_EmptyWorkingFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareLogsStep1_10000FilesInStorage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    QTemporaryDir home;
    // The XDG folders all point into one temporary folder, deleted when main returns.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
