// The discovery object over scripted methods: its states and passes, the
// notice, the thread budget and its split, the merged server list, the
// reports, the abort, and threads that outlive the object.

#include "locations/NetworkServers.h"

#include "support/FakeDiscoveryMethods.h"
#include "support/LogCapture.h"

#include "platform/Messages.h"
#include "settings/Settings.h"
#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using zt::test::FakeDiscoveryMethods;
using zt::test::pumpUntil;

TNetServSettings defaultSettings()
{
    TNetServSettings settings;
    settings.NumThMin = 127;
    settings.NumThMax = 500;
    settings.Port = 445;
    settings.TimeoutMin = 250;
    settings.TimeoutMax = 400;
    settings.CMin = 16;
    settings.CMax = 30;
    settings.bSet = 1;
    return settings;
}

// A window that counts the notices it gets, by message.
struct NoticeWindow {
    std::map<uint32_t, int> received;
    platform::MessageTarget target{[this](uint32_t message, uintptr_t, intptr_t, auto) { ++received[message]; }};

    int total() const
    {
        int sum = 0;
        for (const auto& [message, count] : received)
            sum += count;
        return sum;
    }
};

class NetworkServersTest : public ::testing::Test {
protected:
    zt::test::LogCapture log{3};
    std::shared_ptr<FakeDiscoveryMethods> methods = std::make_shared<FakeDiscoveryMethods>();
    std::shared_ptr<TNetworkServers> servers;
    NoticeWindow window;

    void make(const TNetServSettings& settings = defaultSettings())
    {
        servers = TNetworkServers::Create(settings, methods);
    }
    void TearDown() override
    {
        methods->open();
        if (servers)
            servers->AbortDiscovery();
        EXPECT_TRUE(methods->waitIdle(10000));
        servers.reset();
    }
    bool scan(bool netEnum, bool ipScan, uint32_t message = 1097)
    {
        return servers->Scan(window.target.handle(), message, netEnum, ipScan);
    }
    QStringList names() const
    {
        QStringList list;
        servers->GetServers(list, false);
        return list;
    }
    // Runs one discovery to its end.
    void discover(bool netEnum, bool ipScan)
    {
        const int before = window.total();
        ASSERT_TRUE(scan(netEnum, ipScan));
        ASSERT_TRUE(pumpUntil([&] { return window.total() > before; }));
    }
};

// 0 → 1 → 2 → 3 → 2, with the first result readable while the second runs,
// and a request during a discovery counted, logged, refused and its notice
// taking the latest window and message.
TEST_F(NetworkServersTest, StatesPassesAndTheNotice)
{
    make();
    methods->browsed = {"//NAS"};
    QStringList list{"stale"};
    EXPECT_TRUE(servers->GetServers(list, false));
    EXPECT_EQ(list, QStringList{"stale"});
    EXPECT_EQ(servers->GetStatus(), 0);
    EXPECT_EQ(servers->GetDiscoveryElapsedMs(), 0x7FFFFFFF);

    methods->close();
    EXPECT_TRUE(scan(true, false));
    EXPECT_EQ(servers->GetStatus(), 1);
    EXPECT_TRUE(servers->IsDiscoveryRunning());
    list.clear();
    EXPECT_TRUE(servers->GetServers(list, false));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(servers->GetDiscoveryElapsedMs(), 0x7FFFFFFF);

    NoticeWindow latest;
    EXPECT_FALSE(servers->Scan(latest.target.handle(), 2000, true, false));
    EXPECT_EQ(servers->DiscoveryCount(), 2);
    EXPECT_EQ(log.count(QStringLiteral("Network discovery started")), 2);
    methods->open();
    ASSERT_TRUE(pumpUntil([&] { return latest.total() == 1; }));
    EXPECT_EQ(latest.received[2000], 1);
    EXPECT_EQ(window.total(), 0);
    EXPECT_EQ(servers->GetStatus(), 2);
    EXPECT_FALSE(servers->IsDiscoveryRunning());
    EXPECT_EQ(names(), QStringList{"NAS"});
    EXPECT_GE(servers->GetDiscoveryElapsedMs(), 0);
    EXPECT_LT(servers->GetDiscoveryElapsedMs(), 5000);

    methods->browsed = {"//fileserver"};
    methods->close();
    EXPECT_TRUE(scan(true, false));
    EXPECT_EQ(servers->GetStatus(), 3);
    EXPECT_EQ(names(), QStringList{"NAS"}) << "the first result stays while the second runs";
    methods->open();
    ASSERT_TRUE(pumpUntil([&] { return window.total() == 1; }));
    EXPECT_EQ(servers->GetStatus(), 2);
    EXPECT_EQ(names(), QStringList{"fileserver"});
}

// A request that starts nothing is counted and logged but changes nothing.
TEST_F(NetworkServersTest, ARequestThatStartsNothing)
{
    make();
    EXPECT_FALSE(scan(false, false));
    EXPECT_FALSE(scan(false, true)) << "no adapter";
    EXPECT_EQ(servers->DiscoveryCount(), 2);
    EXPECT_EQ(log.count(QStringLiteral("Network discovery started")), 2);
    EXPECT_EQ(servers->GetStatus(), 0);
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(window.total(), 0);

    methods->browsed = {"//NAS"};
    discover(true, false);
    EXPECT_FALSE(scan(false, false));
    EXPECT_EQ(servers->GetStatus(), 2);
    EXPECT_EQ(names(), QStringList{"NAS"});
}

// An abort posts no notice, leaves the discovery running for good, and
// refuses later requests without counting them.
TEST_F(NetworkServersTest, AnAbortEndsEverything)
{
    make();
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.0.0.7", 28)};
    methods->close();
    ASSERT_TRUE(scan(true, true));
    servers->AbortDiscovery();
    methods->open();
    EXPECT_TRUE(servers->WaitForThreads(5000));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(window.total(), 0);
    EXPECT_TRUE(servers->IsDiscoveryRunning());
    EXPECT_EQ(servers->GetStatus(), 1);
    EXPECT_FALSE(scan(true, true));
    EXPECT_EQ(servers->DiscoveryCount(), 1);
    // Every probing thread stopped after the probe it was in.
    EXPECT_LE(methods->probes.load(), 14);
}

// The budget follows the largest subnet and is shared; each subnet's
// probes wait by its own prefix. The report shows both.
TEST_F(NetworkServersTest, ThreadBudgetsAndTimeouts)
{
    struct Case {
        std::vector<TAdapterRecord> adapters;
        int threads;
        std::map<int32_t, int> timeouts; // probes by time-out
        QStringList reported;
    };
    const Case cases[] = {
        {{FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 16)}, 500, {{250, 65534}}, {"#Threads=500\tTimeout=250ms"}},
        {{FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 20)}, 313, {{325, 4094}}, {"#Threads=313\tTimeout=325ms"}},
        {{FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 24)}, 127, {{400, 254}}, {"#Threads=127\tTimeout=400ms"}},
        {{FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 16), FakeDiscoveryMethods::subnet("eth1", "10.2.0.1", 24)},
         500,
         {{250, 65534}, {400, 254}},
         {"[eth0]\t[IPv4=10.1.0.0]\t[IPv4Mask=255.255.0.0]\t[CIDR=16]", "#Threads=250\tTimeout=250ms",
          "#Threads=250\tTimeout=400ms"}},
    };
    for (const Case& c : cases) {
        methods = std::make_shared<FakeDiscoveryMethods>();
        methods->adapters = c.adapters;
        make();
        std::vector<qsizetype> before;
        for (const QString& fragment : c.reported)
            before.push_back(log.count(fragment));
        discover(false, true);
        EXPECT_EQ(methods->threadsStarted.load(), c.threads);
        EXPECT_EQ(methods->timeouts(), c.timeouts);
        for (qsizetype i = 0; i < c.reported.size(); ++i)
            EXPECT_EQ(log.count(c.reported[i]) - before[size_t(i)], 1) << c.reported[i].toStdString();
        ASSERT_TRUE(methods->waitIdle(5000));
        servers.reset();
    }
}

// Subnets that get no thread end at once: a share below 1, a failed first
// thread. The notice still comes, after the request.
TEST_F(NetworkServersTest, NetworksWithoutThreadsEnd)
{
    TNetServSettings tight = defaultSettings();
    tight.NumThMin = 1;
    tight.NumThMax = 1;
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 24),
                         FakeDiscoveryMethods::subnet("eth1", "10.2.0.1", 24)};
    make(tight);
    EXPECT_TRUE(scan(false, true));
    ASSERT_TRUE(pumpUntil([&] { return window.total() == 1; }));
    EXPECT_EQ(methods->threadsStarted.load(), 0) << "never more threads than the budget";
    EXPECT_EQ(servers->GetStatus(), 2);
    EXPECT_EQ(log.count(QStringLiteral("Threads mean duration=0ms\t#Threads=0")), 2);

    // Three threads for two subnets: one each.
    tight.NumThMin = tight.NumThMax = 3;
    methods = std::make_shared<FakeDiscoveryMethods>();
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 24),
                         FakeDiscoveryMethods::subnet("eth1", "10.2.0.1", 30)};
    make(tight);
    discover(false, true);
    EXPECT_EQ(methods->threadsStarted.load(), 2);

    // The system refuses the first thread of the only subnet.
    methods = std::make_shared<FakeDiscoveryMethods>();
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 24)};
    methods->threadLimit = 0;
    make();
    discover(false, true);
    EXPECT_EQ(log.count(QStringLiteral("Network 10.1.0.0 discovery aborted! Only 0/127 threads successfully created")),
              1);
}

// The budget is kept when the networks outnumber the probing threads, and
// each network that gets none is named in the log with the reason, once.
TEST_F(NetworkServersTest, EachNetworkLeftUnprobedIsNamedWithTheReason)
{
    const TAdapterRecord eth0 = FakeDiscoveryMethods::subnet("eth0", "10.1.0.1", 24);
    const TAdapterRecord eth1 = FakeDiscoveryMethods::subnet("eth1", "10.2.0.1", 24);
    const TAdapterRecord eth2 = FakeDiscoveryMethods::subnet("eth2", "192.168.7.9", 28);
    const struct {
        const char* what;
        int32_t budget;
        std::vector<TAdapterRecord> adapters;
        QStringList unprobed; // the networks as their lines name them
        const char* reason;
    } cases[] = {
        {"one thread, two networks",
         1,
         {eth0, eth1},
         {"[eth0]\t[IPv4=10.1.0.0]", "[eth1]\t[IPv4=10.2.0.0]"},
         "budget of 1 (NumThMin/NumThMax) shared by 2 networks gives each less than one thread"},
        {"two threads, three networks",
         2,
         {eth0, eth1, eth2},
         {"[eth0]\t[IPv4=10.1.0.0]", "[eth1]\t[IPv4=10.2.0.0]", "[eth2]\t[IPv4=192.168.7.0]"},
         "budget of 2 (NumThMin/NumThMax) shared by 3 networks gives each less than one thread"},
        {"three threads, two networks", 3, {eth0, eth1}, {}, ""},
    };
    const QString line = QStringLiteral("Desc: Network left unprobed\r\nDump: [[Method=ScanEnum]\t");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TNetServSettings tight = defaultSettings();
        tight.NumThMin = tight.NumThMax = c.budget;
        methods = std::make_shared<FakeDiscoveryMethods>();
        methods->adapters = c.adapters;
        make(tight);
        const qsizetype linesBefore = log.count(line);
        std::vector<qsizetype> before;
        for (const QString& network : c.unprobed)
            before.push_back(log.count(line + network));
        discover(false, true);
        EXPECT_LE(methods->threadsStarted.load(), c.budget);
        EXPECT_EQ(log.count(line) - linesBefore, c.unprobed.size());
        for (qsizetype i = 0; i < c.unprobed.size(); ++i) {
            EXPECT_EQ(log.count(line + c.unprobed[i]) - before[size_t(i)], 1) << c.unprobed[i].toStdString();
            const QString record = log.text().section(line + c.unprobed[i], -1).section(QStringLiteral("]\r\n"), 0, 0);
            EXPECT_TRUE(record.endsWith(QLatin1String(c.reason))) << record.toStdString();
        }
        ASSERT_TRUE(methods->waitIdle(5000));
        servers.reset();
    }
}

// One server found by both methods and in two workgroups is listed once, in
// the case met first; hosts without a real name are left out; the log
// tells the result.
TEST_F(NetworkServersTest, TheMergedListAndTheReport)
{
    methods->browsed = {"//NAS", "//printer", "//NAS", "//a/b", QStringLiteral("//bad\u0007name")};
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "192.168.5.20", 28)};
    methods->listeners = {"192.168.5.18", "192.168.5.19", "192.168.5.20", "192.168.5.21"};
    methods->names = {{"192.168.5.18", "nas"}, {"192.168.5.19", "Zeta"}, {"192.168.5.21", ""}};
    make();
    discover(true, true);
    EXPECT_EQ(names(), QStringList({"NAS", "printer", "Zeta"}));
    QStringList withAddress;
    servers->GetServers(withAddress, true);
    EXPECT_TRUE(withAddress.contains(QStringLiteral("Zeta (192.168.5.19)")));
    EXPECT_EQ(log.count(QStringLiteral("Host name dropped")), 2);
    const QString ended = QStringLiteral(
        "ScanNum=1\r\nNetwork 0 : [Method=NetEnum]\t[NetEnum]\t[IPv4=]\t[IPv4Mask=]\t[IPv6=]\r\n\tThreads mean "
        "duration=");
    EXPECT_EQ(log.count(ended), 1);
    EXPECT_EQ(log.count(QStringLiteral("#Threads=1\r\n\tHosts:\r\n\t\t- NAS ()\r\n\t\t- printer ()\r\n\t\t- NAS ()\r\n")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("Network 1 : [Method=ScanEnum]\t[eth0]\t[IPv4=192.168.5.16]\t[IPv4Mask=255.255."
                                       "255.240]\t[CIDR=28]\t[IPv6=]")),
              1);
    // The probing threads add their hosts in the order they answer.
    EXPECT_EQ(log.count(QStringLiteral("\t#Threads=14\tTimeout=400ms\r\n\tHosts:\r\n\t\t- ")), 1);
    EXPECT_EQ(log.count(QStringLiteral("\r\n\t\t- nas (192.168.5.18)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("\r\n\t\t- Zeta (192.168.5.19)")), 1);
    EXPECT_EQ(log.count(QStringLiteral("\r\nFinal Servers:\r\n\t- NAS\r\n\t- printer\r\n\t- Zeta")), 1);
}

// A host seen in two discoveries is looked up once, and an empty answer is
// remembered too.
TEST_F(NetworkServersTest, NamesAreLookedUpOnce)
{
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.0.0.7", 29)};
    methods->listeners = {"10.0.0.2", "10.0.0.3"};
    methods->names = {{"10.0.0.2", "alpha"}, {"10.0.0.3", ""}};
    make();
    discover(false, true);
    discover(false, true);
    EXPECT_EQ(methods->lookups.load(), 2);
    EXPECT_EQ(names(), QStringList{"alpha"});
}

// Requests, ends and aborts from many threads at once.
TEST_F(NetworkServersTest, ManyThreadsAtOnce)
{
    methods->browsed = {"//NAS"};
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.0.0.7", 27)};
    methods->listeners = {"10.0.0.2"};
    methods->names = {{"10.0.0.2", "alpha"}};
    make();
    std::vector<std::thread> callers;
    std::atomic<int> started{0};
    for (int t = 0; t < 8; ++t) {
        callers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (servers->Scan(window.target.handle(), 1097, true, true))
                    ++started;
                QStringList list;
                servers->GetServers(list, true);
                servers->GetStatus();
                servers->GetDiscoveryElapsedMs();
                if (t == 7 && i == 150)
                    servers->AbortDiscovery();
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_TRUE(servers->WaitForThreads(10000));
    EXPECT_GE(started.load(), 1);
    EXPECT_FALSE(scan(true, true));
}

// With the subnets' WaitFor setting on, letting the networks go waits for
// their stopped threads, as the log says, and no longer than one probe's
// time-out and one name lookup; off, nothing waits.
TEST_F(NetworkServersTest, TheWaitForSettingWaitsForStoppedThreadsWithinABound)
{
    const int32_t saved = Settings.EnumIpScanWaitFor.load();
    const struct {
        const char* what;
        int32_t waitFor;
        int32_t timeoutMs; // the probes' time-out, which bounds the wait
        bool openWhileWaiting;
        QStringList lines;
    } cases[] = {
        {"off", 0, 400, false, {}},
        {"on",
         1,
         600000,
         true,
         {"~TNetwork: Waitting for end of all threads", "~TNetwork: Still remaining running threads",
          "~TNetwork: All threads terminated"}},
        {"on, the wait given up",
         1,
         1,
         false,
         {"~TNetwork: Waitting for end of all threads", "~TNetwork: Still remaining running threads",
          "~TNetwork: Threads still running after the wait"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::LogCapture caseLog{3};
        Settings.EnumIpScanWaitFor = c.waitFor;
        methods = std::make_shared<FakeDiscoveryMethods>();
        // Six hosts, one thread each.
        methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.0.0.7", 29)};
        TNetServSettings settings = defaultSettings();
        settings.TimeoutMax = c.timeoutMs;
        make(settings);
        methods->close();
        ASSERT_TRUE(scan(false, true));
        ASSERT_TRUE(pumpUntil([&] { return methods->probes.load() == 6; }));
        servers->AbortDiscovery();
        std::atomic<bool> released{false};
        std::thread release([&] {
            servers.reset();
            released = true;
        });
        if (c.openWhileWaiting) {
            ASSERT_TRUE(pumpUntil([&] { return caseLog.count(QStringLiteral("Still remaining running threads")) > 0; },
                                  60000));
            EXPECT_FALSE(released.load()) << "the threads are held in their probe";
            methods->open();
        }
        release.join();
        if (!c.openWhileWaiting)
            EXPECT_EQ(methods->threadsRunning.load(), 6) << "let go while the threads are held";
        methods->open();
        EXPECT_TRUE(methods->waitIdle(10000));

        QStringList lines;
        for (const QString& record : caseLog.records(QStringLiteral("NetworkServers")))
            if (record.startsWith(QStringLiteral("~TNetwork: ")) && (lines.isEmpty() || lines.last() != record))
                lines.append(record);
        EXPECT_EQ(lines, c.lines);
        if (c.waitFor)
            EXPECT_GT(caseLog.count(QStringLiteral("Remaining thread=6")), 0);
    }
    Settings.EnumIpScanWaitFor = saved;
}

// The object goes while stopped threads are still in their probe: they end
// on what they hold and report to nobody.
TEST_F(NetworkServersTest, FreedWhileThreadsProbe)
{
    methods->browsed = {"//NAS"};
    methods->adapters = {FakeDiscoveryMethods::subnet("eth0", "10.0.0.7", 24)};
    methods->listeners = {"10.0.0.2"};
    make();
    methods->close();
    ASSERT_TRUE(scan(true, true));
    servers->AbortDiscovery();
    servers.reset();
    methods->open();
    EXPECT_TRUE(methods->waitIdle(5000));
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(window.total(), 0);
}

} // namespace
