#include "locations/NetworkDiscoveryMethods.h"

#include "locations/LocationLog.h"
#include "platform/AvahiBrowse.h"
#include "platform/NetworkAdapters.h"
#include "platform/NetworkProbe.h"
#include "platform/ProgramThread.h"
#include "platform/ThreadPriority.h"

#include <system_error>

namespace {

// Hundreds of probing threads run at once; none needs more.
constexpr std::size_t kDiscoveryThreadStack = 256 * 1024;
// The priority code of the discovery's threads: nice 10.
constexpr int32_t kDiscoveryThreadPriority = 1;
// The longest wait for avahi's "all for now", and then for the resolution
// of the services it told.
constexpr int kAvahiWaitMs = 3000;
constexpr int kAvahiResolveWaitMs = 3000;
// The browse logs its failures under these names.
constexpr LibGen::TNetEnumLogSite kBrowseLogSite{"NetworkServers", "Run"};

void logBrowseFailure(const QString& message, const QString& detail)
{
    ZT_LOG_AT(QString::fromLatin1(kBrowseLogSite.Source), QString::fromLatin1(kBrowseLogSite.Function), message,
              LOG_WARNING, detail, -1);
}

class TSystemDiscoveryMethods : public TDiscoveryMethods {
public:
    TSystemDiscoveryMethods(TNetListingFactory listings, TAnnouncedServers announced)
        : m_listings(std::move(listings))
        , m_announced(std::move(announced))
    {
    }

    std::vector<TAdapterRecord> Adapters() override { return SystemAdapters(); }

    QStringList BrowseServers() override
    {
        QStringList servers;
        LibGen::WNetServerEnum(m_listings, nullptr, servers, kBrowseLogSite);
        if (m_announced)
            for (const QString& host : AnnouncedHostNames(m_announced()))
                servers.append(QStringLiteral("//") + host);
        return servers;
    }

    int32_t TestServerConnection(const QByteArray& host, int32_t port, int32_t timeoutMs) override
    {
        return ::TestServerConnection(host, port, timeoutMs);
    }

    QByteArray ReverseLookupHostName(const QByteArray& address) override { return ::ReverseLookupHostName(address); }

    bool StartThread(std::function<void()> body) override
    {
        // Let go at once: the network's capped wait decides how long the
        // discovery waits for it, and the program's end joins it.
        platform::ProgramThread thread;
        try {
            thread.Start(
                "Discovery",
                [body = std::move(body)] {
                    platform::setThreadPriority(platform::currentThreadId(), kDiscoveryThreadPriority);
                    body();
                },
                kDiscoveryThreadStack);
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

private:
    TNetListingFactory m_listings;
    TAnnouncedServers m_announced;
};

} // namespace

platform::AvahiBrowseResult AvahiSmbServers()
{
    return platform::browseAvahiServices(QStringLiteral("_smb._tcp"), kAvahiWaitMs, kAvahiResolveWaitMs);
}

QStringList AnnouncedHostNames(const platform::AvahiBrowseResult& announced)
{
    if (!announced.error.isEmpty())
        logBrowseFailure(QStringLiteral("Avahi service browse failed!"), announced.error);
    QStringList hosts;
    for (const platform::AvahiService& service : announced.services) {
        if (service.hostName.isEmpty()) {
            logBrowseFailure(QStringLiteral("Avahi service resolution failed!"),
                             QStringLiteral("Service=") + service.name + QStringLiteral("\r\n") + service.error);
            continue;
        }
        hosts.append(service.hostName);
    }
    return hosts;
}

std::shared_ptr<TDiscoveryMethods> SystemDiscoveryMethods(TNetListingFactory listings, TAnnouncedServers announced)
{
    return std::make_shared<TSystemDiscoveryMethods>(std::move(listings), std::move(announced));
}

std::vector<TAdapterRecord> SystemAdapters()
{
    const std::vector<platform::InterfaceAddress> addresses = platform::listInterfaceAddresses();
    std::vector<TAdapterRecord> adapters;
    for (const platform::NetworkAdapter& adapter : platform::listNetworkAdapters()) {
        TAdapterRecord record;
        record.Description = adapter.name;
        record.PhysicalAddressLength =
            adapter.addressLength >= 0 ? adapter.addressLength : int32_t(adapter.address.size());
        for (const platform::InterfaceAddress& address : addresses) {
            // An IPv4 address with a label of its own is listed as "eth0:1".
            if (address.interfaceName == adapter.name || address.interfaceName.section(u':', 0, 0) == adapter.name)
                record.Unicast.push_back({address.family, address.text, address.prefixLength});
        }
        adapters.push_back(std::move(record));
    }
    return adapters;
}

int32_t TestServerConnection(const QByteArray& host, int32_t port, int32_t timeoutMs)
{
    const platform::ProbeResult result = platform::probeTcpPort(host, port, timeoutMs);
    switch (result.outcome) {
    case platform::ProbeOutcome::Connected:
        return 0;
    case platform::ProbeOutcome::TimedOut:
        return 1;
    case platform::ProbeOutcome::NoServer:
        return 2;
    case platform::ProbeOutcome::Failed:
        break;
    }
    LOCATION_LOG("NetworkServers", "TestServerConnection", QString::fromLatin1(result.failedCall) + QStringLiteral(" failed!"), LOG_ERROR,
                 QStringLiteral("iStatus=%1").arg(result.status), -1);
    return 2;
}

QByteArray ReverseLookupHostName(const QByteArray& address)
{
    QByteArray name = platform::reverseLookupName(address);
    if (name.endsWith(".home"))
        name.chop(5);
    return name;
}
