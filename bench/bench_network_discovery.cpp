// Network discovery on a network of its own: the program runs again inside
// new network and mount namespaces (as root, or where the kernel lets users
// make them), builds a /24 with three listeners, and times one whole
// discovery with the default settings. Beside it, what 500 probing threads
// cost while each waits on a silent address: resident and reserved memory.

#include "locations/NetworkServers.h"

#include "support/NetworkNamespace.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

TNetServSettings defaults()
{
    TNetServSettings settings;
    settings.NumThMin = 127;
    settings.NumThMax = 500;
    settings.Port = zt::test::kNamespacePort;
    settings.TimeoutMin = 250;
    settings.TimeoutMax = 400;
    settings.CMin = 16;
    settings.CMax = 30;
    return settings;
}

// VmRSS or VmSize of this process, in KiB.
int64_t statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

void BM_DiscoveryOfASlash24(benchmark::State& state)
{
    for (auto _ : state) {
        const auto servers = TNetworkServers::Create(defaults(), SystemDiscoveryMethods());
        int notices = 0;
        platform::MessageTarget window([&notices](uint32_t, uintptr_t, intptr_t, auto) { ++notices; });
        servers->Scan(window.handle(), 1097, false, true);
        while (notices == 0) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QStringList names;
        servers->GetServers(names, false);
        state.counters["servers"] = double(names.size());
        servers->WaitForThreads(5000);
    }
}
BENCHMARK(BM_DiscoveryOfASlash24)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FiveHundredProbeThreads(benchmark::State& state)
{
    const auto methods = SystemDiscoveryMethods();
    for (auto _ : state) {
        const int64_t rssBefore = statusKiB("VmRSS:");
        const int64_t sizeBefore = statusKiB("VmSize:");
        std::atomic<int> probing{0};
        std::atomic<int> done{0};
        for (int i = 0; i < 500; ++i)
            methods->StartThread([&] {
                ++probing;
                methods->TestServerConnection(zt::test::kNamespaceSilentHost, zt::test::kNamespacePort, 1500);
                ++done;
            });
        while (probing.load() < 500)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        state.counters["rss_KiB"] = double(statusKiB("VmRSS:") - rssBefore);
        state.counters["reserved_KiB"] = double(statusKiB("VmSize:") - sizeBefore);
        while (done.load() < 500)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
BENCHMARK(BM_FiveHundredProbeThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!zt::test::insideNetworkNamespace()) {
        const int code = zt::test::runInNetworkNamespace(QCoreApplication::arguments().mid(1));
        if (code == -2)
            std::fprintf(stderr, "bench_network_discovery: the kernel refuses a network namespace here\n");
        return code < 0 ? 1 : code;
    }
    if (!zt::test::setUpNamespaceNetwork())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
