#include "locations/LocationSources.h"

#include "locations/CloudFolders.h"
#include "locations/NetworkServers.h"
#include "locations/WpdDeviceSource.h"
#include "platform/NetworkShares.h"

namespace {

class TProcessDiscovery : public TServerDiscovery {
public:
    TProcessDiscovery(std::function<platform::WindowHandle()> window, uint32_t message)
        : m_window(std::move(window))
        , m_message(message)
    {
    }

    int32_t GetStatus() const override
    {
        const std::shared_ptr<TNetworkServers> servers = NetworkServers();
        return servers ? servers->GetStatus() : 0;
    }

    bool Scan(bool enumNetEnabled, bool ipScanEnabled) override
    {
        const std::shared_ptr<TNetworkServers> servers = NetworkServers();
        return servers && servers->Scan(m_window ? m_window() : 0, m_message, enumNetEnabled, ipScanEnabled);
    }

    QStringList GetServers() const override
    {
        QStringList names;
        if (const std::shared_ptr<TNetworkServers> servers = NetworkServers())
            servers->GetServers(names, false);
        return names;
    }

private:
    std::function<platform::WindowHandle()> m_window;
    uint32_t m_message;
};

class TSmbShareSource : public TShareSource {
public:
    int32_t ListShares(const QString& host, std::vector<TShareEntry>& shares) override
    {
        platform::NetworkEnumeration listing;
        if (const int32_t error = listing.open(platform::serverUrl(host)))
            return error;
        std::vector<platform::NetResource> entries;
        const int32_t readError = listing.read(entries);
        listing.close();
        for (const platform::NetResource& entry : entries)
            if (entry.kind == platform::NetResourceKind::Share)
                shares.push_back({entry.name, 0});
        return readError;
    }

    bool ShareAnswers(const QString& host, const QString& share) override
    {
        return platform::statNetworkPath(platform::shareUrl(host, share)) == 0;
    }
};

} // namespace

std::unique_ptr<TShareSource> MakeSmbShareSource()
{
    return std::make_unique<TSmbShareSource>();
}

std::unique_ptr<TServerDiscovery> MakeProcessDiscovery(std::function<platform::WindowHandle()> window,
                                                       uint32_t message)
{
    return std::make_unique<TProcessDiscovery>(std::move(window), message);
}

TLocationSources DefaultLocationSources()
{
    TLocationSources sources;
    sources.Discovery = MakeProcessDiscovery({}, 0);
    sources.Shares = MakeSmbShareSource();
    sources.MakeDevices = [] { return MakeWpdDeviceSource(); };
    sources.Clouds = MakeCloudRowsSource([] {
        std::vector<TCloudRowText> rows;
        for (const TCloudDefault& cloud : DefaultClouds())
            rows.push_back({cloud.Name, cloud.Folder});
        return rows;
    });
    sources.ShowHiddenShares = [] { return false; };
    sources.CloudCheckVolumeName = [] { return false; };
    return sources;
}
