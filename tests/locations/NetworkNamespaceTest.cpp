// The probe, the subnet threads and whole discoveries on a network of the
// test's own (see support/NetworkNamespace.h): the executable runs again in
// new namespaces, where the "Inside" tests do the work.

#include "locations/NetworkServers.h"

#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using namespace zt::test;

// The system's methods, counting the lookups and the threads.
class CountingMethods : public TDiscoveryMethods {
public:
    std::shared_ptr<TDiscoveryMethods> system = SystemDiscoveryMethods();
    std::atomic<int> lookups{0};
    std::atomic<int> threads{0};

    std::vector<TAdapterRecord> Adapters() override { return system->Adapters(); }
    QStringList BrowseServers() override { return system->BrowseServers(); }
    int32_t TestServerConnection(const QByteArray& host, int32_t port, int32_t timeoutMs) override
    {
        return system->TestServerConnection(host, port, timeoutMs);
    }
    QByteArray ReverseLookupHostName(const QByteArray& address) override
    {
        ++lookups;
        return system->ReverseLookupHostName(address);
    }
    bool StartThread(std::function<void()> body) override
    {
        ++threads;
        return system->StartThread(std::move(body));
    }
};

TNetServSettings settingsWithTimeout(int32_t timeoutMs)
{
    TNetServSettings settings;
    settings.NumThMin = 127;
    settings.NumThMax = 500;
    settings.Port = kNamespacePort;
    settings.TimeoutMin = timeoutMs;
    settings.TimeoutMax = timeoutMs;
    settings.CMin = 16;
    settings.CMax = 30;
    return settings;
}

// One discovery of the subnet scan alone, to its notice.
bool discover(TNetworkServers& servers, int timeoutMs = 20000)
{
    int notices = 0;
    platform::MessageTarget window([&notices](uint32_t, uintptr_t, intptr_t, auto) { ++notices; });
    if (!servers.Scan(window.handle(), 1097, false, true))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (notices == 0 && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return notices == 1;
}

class NetworkNamespaceInside : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!insideNetworkNamespace())
            GTEST_SKIP() << "runs inside the namespace of NetworkNamespace.Inside";
        ASSERT_TRUE(setUpNamespaceNetwork());
    }
};

TEST(NetworkNamespace, Inside)
{
    if (insideNetworkNamespace())
        GTEST_SKIP() << "already inside";
    const int code = runInNetworkNamespace({QStringLiteral("--gtest_filter=NetworkNamespaceInside.*")});
    if (code == -2)
        GTEST_SKIP() << "the kernel refuses a network namespace here";
    EXPECT_EQ(code, 0);
}

// A listener connects, a silent address times out within its time-out, and
// a refusal is no server and no error.
TEST_F(NetworkNamespaceInside, TheProbe)
{
    LogCapture log{3};
    EXPECT_EQ(TestServerConnection(kNamespaceNamedHost, kNamespacePort, 200), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(TestServerConnection(kNamespaceSilentHost, kNamespacePort, 40), 1);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(TestServerConnection(kNamespaceOwnAddress, kNamespacePort, 200), 2);
    EXPECT_EQ(log.count(QStringLiteral("failed!")), 0);
    EXPECT_EQ(ReverseLookupHostName(kNamespaceNamedHost), QByteArray("alpha"));
    // Without a name the resolver answers the numeric form, or nothing when
    // its DNS server cannot be asked, as here.
    const QByteArray unnamed = ReverseLookupHostName(kNamespaceNumericHost);
    EXPECT_TRUE(unnamed.isEmpty() || unnamed == kNamespaceNumericHost) << unnamed.constData();
}

// poll() has no limit on the descriptor's number, as select() had.
TEST_F(NetworkNamespaceInside, ProbesPastADescriptorNumberOf1024)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> held;
    while (held.empty() || held.back() < 1100)
        held.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(held.back(), 1024);
    EXPECT_EQ(TestServerConnection(kNamespaceNamedHost, kNamespacePort, 200), 0);
    EXPECT_EQ(TestServerConnection(kNamespaceSilentHost, kNamespacePort, 30), 1);
    for (const int fd : held)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

// The subnet threads name the hosts that answer, drop ".home", skip a host
// without a name, and ask the resolver once per host over two discoveries.
TEST_F(NetworkNamespaceInside, SubnetThreadsNameTheirHosts)
{
    LogCapture log{3};
    auto methods = std::make_shared<CountingMethods>();
    const auto servers = TNetworkServers::Create(settingsWithTimeout(30), methods);
    ASSERT_TRUE(discover(*servers));
    ASSERT_TRUE(discover(*servers));
    QStringList names;
    servers->GetServers(names, true);
    EXPECT_EQ(names, QStringList({"alpha (10.77.0.5)", "beta (10.77.0.7)"}));
    EXPECT_EQ(methods->lookups.load(), 3);
    EXPECT_EQ(log.count(QStringLiteral("\t- zta0 (10.77.0.7 255.255.255.0)")), 2);
    EXPECT_EQ(log.count(QStringLiteral("\t- lo (Rejected code A2)")), 2);
    EXPECT_EQ(log.count(QStringLiteral("\t- ztb0 (Rejected code B1)")), 2);
    EXPECT_TRUE(servers->WaitForThreads(5000));
}

// A whole /24 with the default settings: its notice comes, and never more
// probing threads than the budget run.
TEST_F(NetworkNamespaceInside, AWholeDiscoveryOfASlash24)
{
    auto methods = std::make_shared<CountingMethods>();
    TNetServSettings settings = settingsWithTimeout(0);
    settings.TimeoutMin = 250;
    settings.TimeoutMax = 400;
    const auto servers = TNetworkServers::Create(settings, methods);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(discover(*servers));
    std::printf("One discovery of a /24: %lld ms\n", static_cast<long long>(clock.elapsed()));
    EXPECT_EQ(methods->threads.load(), 127);
    QStringList names;
    servers->GetServers(names, false);
    EXPECT_EQ(names, QStringList({"alpha", "beta"}));
    // Stopped at once, the threads end within one time-out and one lookup.
    servers->AbortDiscovery();
    EXPECT_TRUE(servers->WaitForThreads(2000));
}

} // namespace
