// Which adapters' subnets a discovery probes, and the address helpers it
// works with.

#include "locations/NetworkDiscoveryPass.h"

#include "support/LogCapture.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <set>

namespace {

TAdapterRecord adapter(const QString& name, int32_t physicalLength,
                       std::vector<TAdapterRecord::TUnicast> addresses = {})
{
    return {name, physicalLength, std::move(addresses)};
}

TAdapterRecord::TUnicast v4(const QByteArray& address, int32_t prefix)
{
    return {AF_INET, address, prefix};
}

TAdapterRecord::TUnicast v6(const QByteArray& address)
{
    return {AF_INET6, address, 64};
}

std::shared_ptr<TDiscoveryPass> makePass()
{
    auto context = std::make_shared<TDiscoveryContext>();
    context->Settings.CMin = 16;
    context->Settings.CMax = 30;
    context->Settings.NumThMin = 127;
    context->Settings.NumThMax = 500;
    context->Settings.TimeoutMin = 250;
    context->Settings.TimeoutMax = 400;
    return std::make_shared<TDiscoveryPass>(std::weak_ptr<TNetworkServers>(), context);
}

TEST(NetworkSubnets, AdaptersAndTheirSubnetsAreFiltered)
{
    zt::test::LogCapture log{3};
    const std::vector<TAdapterRecord> adapters = {
        adapter("lo", 0, {v4("127.0.0.1", 8)}),
        adapter("tun0", 0, {v4("10.8.0.2", 24)}),
        adapter("TAP-Windows Adapter V9", 6, {v4("10.9.0.2", 24)}),
        adapter("docker0", 6, {v4("172.17.0.1", 16)}),
        adapter("veth1", 6, {v4("172.18.0.1", 24)}),
        adapter("virbr0", 6, {v4("192.168.122.1", 24)}),
        adapter("br-1a2b", 6, {v4("172.19.0.1", 24)}),
        adapter("br0", 6, {v4("192.168.1.10", 24)}),
        adapter("eth1", 6, {v4("192.168.1.77", 24)}),
        adapter("wlan0", 6, {v6("fe80::1")}),
        adapter("p31", 6, {v4("10.31.0.0", 31)}),
        adapter("p32", 6, {v4("10.32.0.1", 32)}),
        adapter("p8", 6, {v4("10.0.0.1", 8)}),
        // The last address of each family wins.
        adapter("eth2", 6, {v4("10.3.0.5", 24), v6("fe80::2"), v4("10.4.0.200", 25), v6("2001:db8::2")}),
    };
    const std::shared_ptr<TDiscoveryPass> pass = makePass();
    EXPECT_EQ(IdentifyNetworksIpScanEnum(*pass, adapters), 0);
    EXPECT_EQ(log.count(QStringLiteral(
                  "Filtred:\r\n"
                  "\t- lo (Rejected code A1)\r\n\t- tun0 (Rejected code A1)\r\n"
                  "\t- TAP-Windows Adapter V9 (Rejected code A2)\r\n\t- docker0 (Rejected code A2)\r\n"
                  "\t- veth1 (Rejected code A2)\r\n\t- virbr0 (Rejected code A2)\r\n\t- br-1a2b (Rejected code A2)\r\n"
                  "\t- eth1 (Rejected code B2)\r\n\t- wlan0 (Rejected code B1)\r\n\t- p31 (Rejected code B3)\r\n"
                  "\t- p32 (Rejected code B3)\r\n\t- p8 (Rejected code B3)\r\n"
                  "Not filtred:\r\n"
                  "\t- br0 (192.168.1.10 255.255.255.0)\r\n\t- eth2 (10.4.0.200 255.255.255.128)\r\n")),
              1);
    EXPECT_EQ(log.count(QStringLiteral("Adapters Filtered/NotFiltered")), 1);

    const auto networks = pass->Networks();
    ASSERT_EQ(networks.size(), 2u);
    EXPECT_EQ(networks[0]->IPv4(), QByteArray("192.168.1.0"));
    EXPECT_EQ(networks[0]->Cidr(), 24);
    EXPECT_EQ(networks[1]->Describe(), QStringLiteral("[Method=ScanEnum]\t[eth2]\t[IPv4=10.4.0.128]\t[IPv4Mask=255.255."
                                                      "255.128]\t[CIDR=25]\t[IPv6=2001:db8::2]"));
}

// A loopback that reports a 6-byte address is still no network to probe.
TEST(NetworkSubnets, VirtualKindsGoByName)
{
    struct Case {
        const char* name;
        int32_t code;
    };
    for (const Case& c : {Case{"lo", 2}, Case{"tap3", 2}, Case{"docker_gwbridge", 2}, Case{"br0", 0},
                          Case{"bridge0", 0}, Case{"enp3s0", 0}, Case{"Microsoft Wi-Fi Direct Virtual Adapter #2", 2},
                          Case{"wlp2s0", 0}})
        EXPECT_EQ(FilterAdapter(adapter(QLatin1String(c.name), 6)), c.code) << c.name;
    EXPECT_EQ(FilterAdapter(adapter("enp3s0", 20)), 1);
}

TEST(NetworkSubnets, AddressHelpers)
{
    const uint32_t address = ::inet_addr("192.168.1.20");
    struct Text {
        int32_t octets;
        const char* text;
    };
    for (const Text& t : {Text{1, "192"}, Text{2, "192.168"}, Text{3, "192.168.1"}, Text{4, "192.168.1.20"},
                          Text{0, "Error!"}, Text{5, "Error!"}})
        EXPECT_EQ(IpToText(address, t.octets), QByteArray(t.text)) << t.octets;

    struct Mask {
        const char* mask;
        int32_t cidr;
    };
    for (const Mask& m : {Mask{"255.255.255.0", 24}, Mask{"255.255.0.0", 16}, Mask{"255.255.255.252", 30},
                          Mask{"255.255.255.255", 32}, Mask{"0.0.0.0", 0}, Mask{"128.0.0.0", 1}})
        EXPECT_EQ(MaskToCidr(m.mask), m.cidr) << m.mask;

    struct Network {
        const char* address;
        const char* mask;
        const char* network;
    };
    for (const Network& n : {Network{"192.168.1.20", "255.255.255.0", "192.168.1.0"},
                             Network{"10.4.0.200", "255.255.255.128", "10.4.0.128"},
                             Network{"172.16.5.4", "255.240.0.0", "172.16.0.0"}})
        EXPECT_EQ(IpToText(NetworkAddressOf(n.address, n.mask), 4), QByteArray(n.network)) << n.address;

    for (int32_t prefix : {0, 1, 16, 24, 31, 32})
        EXPECT_EQ(MaskToCidr(IpToText(MaskOfPrefix(prefix), 4)), prefix);
}

// Every host address of the subnet goes to exactly one thread, and no
// thread gets none.
TEST(NetworkSubnets, AddressesAreDealtToThreads)
{
    struct Case {
        const char* network;
        int32_t prefix;
        int32_t threads;
        size_t lists;
        int64_t firstCount; // addresses of the first thread
        int64_t lastCount;  // of the last
    };
    for (const Case& c : {Case{"192.168.1.0", 24, 250, 250, 2, 1}, Case{"192.168.1.0", 24, 300, 254, 1, 1},
                          Case{"10.0.0.4", 30, 100, 2, 1, 1}, Case{"10.0.0.4", 31, 100, 0, 0, 0},
                          Case{"10.0.0.4", 32, 100, 0, 0, 0}, Case{"192.168.1.0", 24, 0, 0, 0, 0},
                          Case{"10.0.0.0", 8, 500, 500, 33555, 33554}}) {
        const auto strides = SplitHostAddresses(::inet_addr(c.network), c.prefix, c.threads);
        ASSERT_EQ(strides.size(), c.lists) << c.network << "/" << c.prefix;
        if (strides.empty())
            continue;
        EXPECT_EQ(strides.front().Count(), c.firstCount);
        EXPECT_EQ(strides.back().Count(), c.lastCount);
        if (c.prefix >= 24) {
            std::set<QByteArray> seen;
            for (const TAddressStride& stride : strides)
                for (int64_t i = 0; i < stride.Count(); ++i)
                    EXPECT_TRUE(seen.insert(IpToText(stride.At(i), 4)).second);
            EXPECT_EQ(seen.size(), size_t((int64_t(1) << (32 - c.prefix)) - 2));
            EXPECT_FALSE(seen.count(c.network));
        }
    }
    const auto first = SplitHostAddresses(::inet_addr("192.168.1.0"), 24, 250);
    EXPECT_EQ(IpToText(first[0].At(0), 4), QByteArray("192.168.1.1"));
    EXPECT_EQ(IpToText(first[0].At(1), 4), QByteArray("192.168.1.251"));
    EXPECT_EQ(IpToText(first[3].At(1), 4), QByteArray("192.168.1.254"));
}

} // namespace
