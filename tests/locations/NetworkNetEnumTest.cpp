// The browse method of the discovery over scripted listings of the SMB
// network and scripted announcements: workgroups walked, servers added as
// met, failures logged, and names that cannot be host names left out.

#include "locations/NetworkServers.h"

#include "support/LogCapture.h"
#include "support/LoopbackSmb.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <thread>

namespace {

using platform::NetResource;
using platform::NetResourceKind;

NetResource workgroup(const QString& name)
{
    return {NetResourceKind::Workgroup, name, name, QStringLiteral("smb://") + name};
}

NetResource server(const QString& name)
{
    return {NetResourceKind::Server, name, QStringLiteral("//") + name, QStringLiteral("smb://") + name};
}

// Listings by URL; a URL it does not know cannot be opened: not found,
// unless another answer is set for it.
struct FakeNetwork {
    std::map<QString, std::vector<NetResource>> listings;
    std::map<QString, int32_t> refusals;

    TNetListingFactory factory() const
    {
        return [this] { return std::make_unique<Listing>(*this); };
    }

    struct Listing : TNetListing {
        explicit Listing(const FakeNetwork& network) : m_network(network) {}
        int32_t Open(const QString& url) override
        {
            const auto found = m_network.listings.find(url);
            if (found == m_network.listings.end()) {
                const auto refusal = m_network.refusals.find(url);
                return refusal == m_network.refusals.end() ? ENOENT : refusal->second;
            }
            m_entries = &found->second;
            return 0;
        }
        int32_t Read(std::vector<NetResource>& entries) override
        {
            entries.insert(entries.end(), m_entries->begin(), m_entries->end());
            return 0;
        }
        int32_t Close() override { return 0; }

        const FakeNetwork& m_network;
        const std::vector<NetResource>* m_entries = nullptr;
    };
};

class NetworkNetEnumTest : public ::testing::Test {
protected:
    zt::test::LogCapture log{3};
    FakeNetwork network;

    // One discovery of the browse alone, to its end.
    QStringList discover(std::shared_ptr<TDiscoveryMethods> methods)
    {
        TNetServSettings settings;
        settings.CMin = 16;
        settings.CMax = 30;
        const auto servers = TNetworkServers::Create(settings, std::move(methods));
        EXPECT_TRUE(servers->Scan(0, 0, true, false));
        QElapsedTimer clock;
        clock.start();
        while (servers->GetStatus() != 2 && clock.elapsed() < 30000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(servers->GetStatus(), 2);
        EXPECT_TRUE(servers->WaitForThreads(5000));
        QStringList names;
        servers->GetServers(names, false);
        return names;
    }
};

TEST_F(NetworkNetEnumTest, AServerOfTwoWorkgroupsIsListedOnce)
{
    network.listings[platform::networkRootUrl()] = {workgroup("WORKGROUP"), workgroup("OFFICE")};
    network.listings["smb://WORKGROUP"] = {server("NAS"), server("PC1")};
    network.listings["smb://OFFICE"] = {server("nas"), server("a/b"), server(QStringLiteral("bad\u0001")),
                                        server(QString(256, u'x'))};
    const platform::AvahiBrowseResult announced{
        {{QStringLiteral("Office PC"), QStringLiteral("pc1"), QString()},
         {QStringLiteral("Printer"), QStringLiteral("printer.local"), QString()}},
        QString()};
    EXPECT_EQ(discover(SystemDiscoveryMethods(network.factory(), [announced] { return announced; })),
              QStringList({"NAS", "PC1", "printer.local"}));
    EXPECT_EQ(log.count(QStringLiteral("\r\n\t\t- NAS ()\r\n\t\t- PC1 ()\r\n\t\t- nas ()")), 1) << "added as met";
    EXPECT_EQ(log.count(QStringLiteral("Host name dropped")), 3);
    EXPECT_EQ(log.count(QStringLiteral("WNetServerEnum failed!")), 0);
}

// A root that cannot be opened: no server, and the discovery still ends.
// "Not found" is a network without a workgroup, said at Info as any empty
// result; any other answer is one error line.
TEST_F(NetworkNetEnumTest, ARootThatCannotBeOpened)
{
    const struct {
        int32_t Answer;
        int Errors;
        int Empty;
    } cases[] = {{ENOENT, 0, 1}, {EACCES, 1, 0}, {ETIMEDOUT, 1, 0}};
    for (const auto& c : cases) {
        network.refusals[platform::networkRootUrl()] = c.Answer;
        const QString before = log.text();
        EXPECT_TRUE(discover(SystemDiscoveryMethods(network.factory(), {})).isEmpty());
        const QString lines = log.text().mid(before.size());
        EXPECT_EQ(lines.count(QStringLiteral("WNetServerEnum failed!")), c.Errors) << c.Answer;
        EXPECT_EQ(lines.count(QStringLiteral("[Error]")), c.Errors) << c.Answer;
        EXPECT_EQ(lines.count(QStringLiteral("No server on the network")), c.Empty) << c.Answer;
        EXPECT_EQ(lines.count(QStringLiteral("Network discovery ended")), 1) << c.Answer;
    }
    // Each line is the discovery's own, never the general listing's.
    EXPECT_EQ(log.records(QStringLiteral("NetworkServers")).filter(QStringLiteral("Run: WNetServerEnum failed!")).size(),
              2);
    EXPECT_EQ(log.records(QStringLiteral("NetworkServers")).filter(QStringLiteral("Run: No server on the network")).size(),
              1);
    EXPECT_TRUE(log.records(QStringLiteral("LibGen")).isEmpty());
}

// Announced services are named by the host the resolver gives, since their
// instance names ("Office NAS") are no host names; what cannot be resolved
// is left out and logged as the discovery's own.
TEST_F(NetworkNetEnumTest, AnnouncedServicesAreNamedByTheirHosts)
{
    network.listings[platform::networkRootUrl()] = {};
    const struct {
        const char* what;
        platform::AvahiBrowseResult announced;
        QStringList servers;
        QStringList records;
        const char* detail = nullptr; // a detail the log must hold
    } cases[] = {
        {"resolved",
         {{{"Office NAS", "office-nas.local", ""}, {"Music (2)", "office-nas.local", ""}, {"Studio", "studio", ""}},
          ""},
         {"office-nas.local", "studio"},
         {}},
        {"one that does not resolve",
         {{{"Office NAS", "office-nas.local", ""},
           {"Gone", "", "org.freedesktop.Avahi.TimeoutError: Timeout reached"}},
          ""},
         {"office-nas.local"},
         {"Run: Avahi service resolution failed!"},
         "Service=Gone\r\norg.freedesktop.Avahi.TimeoutError: Timeout reached"},
        {"a host name that cannot be one",
         {{{"Odd", "a/b.local", ""}}, ""},
         {},
         {"Run: Host name dropped"}},
        {"a browse that fails",
         {{}, "org.freedesktop.Avahi.NotSupportedError: Not supported"},
         {},
         {"Run: Avahi service browse failed!"},
         "org.freedesktop.Avahi.NotSupportedError: Not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::LogCapture caseLog{3};
        const platform::AvahiBrowseResult announced = c.announced;
        EXPECT_EQ(discover(SystemDiscoveryMethods(network.factory(), [announced] { return announced; })), c.servers);
        QStringList records;
        for (const QString& record : caseLog.records(QStringLiteral("NetworkServers")))
            if (record.startsWith(QStringLiteral("Run: ")))
                records.append(record);
        EXPECT_EQ(records, c.records);
        if (c.detail)
            EXPECT_EQ(caseLog.count(QString::fromLatin1(c.detail)), 1);
    }
}

// Only the loopback server is ever listed: its shares, through the same
// listing the browse uses, without an error when it listens.
TEST_F(NetworkNetEnumTest, TheLoopbackServersListing)
{
    if (!zt::test::loopbackSmbServerListens())
        GTEST_SKIP() << "no SMB server listens on the loopback address";
    network.listings.clear();
    const TNetListingFactory system = SystemNetListings();
    const std::unique_ptr<TNetListing> listing = system();
    ASSERT_EQ(listing->Open(platform::serverUrl(QStringLiteral("127.0.0.1"))), 0);
    std::vector<NetResource> entries;
    EXPECT_EQ(listing->Read(entries), 0);
    EXPECT_EQ(listing->Close(), 0);
}

} // namespace
