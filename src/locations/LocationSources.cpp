#include "locations/LocationSources.h"

#include "locations/CloudFolders.h"
#include "platform/NetworkShares.h"

namespace {

class TIdleDiscovery : public TServerDiscovery {
public:
    int32_t GetStatus() const override { return 0; }
    bool Scan(bool, bool) override { return false; }
    QStringList GetServers() const override { return {}; }
};

class TNoDevices : public TPortableDeviceSource {
public:
    std::vector<TPortableDeviceEntry> Devices() override { return {}; }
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

TLocationSources DefaultLocationSources()
{
    TLocationSources sources;
    sources.Discovery = std::make_unique<TIdleDiscovery>();
    sources.Shares = MakeSmbShareSource();
    sources.MakeDevices = [] { return std::make_unique<TNoDevices>(); };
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
