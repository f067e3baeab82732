#include "foundation/LibGenNetwork.h"

#include "foundation/Logs.h"
#include "platform/FileNames.h"
#include "platform/MountInfo.h"
#include "platform/WinErrors.h"

#include <cerrno>
#include <vector>

namespace {

void LogEnumFailure(const LibGen::TNetEnumLogSite& site, int32_t line, int32_t result)
{
    ZtLogAtLine(QString::fromLatin1(site.Source), line, QString::fromLatin1(site.Function),
                QStringLiteral("WNetServerEnum failed!"), LOG_ERROR, WNetLastErrorText(), result);
}

class TSmbListing : public TNetListing {
public:
    int32_t Open(const QString& url) override { return m_enumeration.open(url); }
    int32_t Read(std::vector<platform::NetResource>& entries) override { return m_enumeration.read(entries); }
    int32_t Close() override { return m_enumeration.close(); }

private:
    platform::NetworkEnumeration m_enumeration;
};

} // namespace

TNetListingFactory SystemNetListings()
{
    return [] { return std::make_unique<TSmbListing>(); };
}

int32_t GetServerEnum(QStringList& list)
{
    ZT_LOG_AT(QStringLiteral("LibGen"), QStringLiteral("GetServerEnum"), QStringLiteral("GetServerEnum"), LOG_VERBOSE);
    LibGen::WNetServerEnum(nullptr, list);
    return 0;
}

int32_t LibGen::WNetServerEnum(const platform::NetResource* container, QStringList& list)
{
    return WNetServerEnum(SystemNetListings(), container, list);
}

int32_t LibGen::WNetServerEnum(const TNetListingFactory& listings, const platform::NetResource* container,
                               QStringList& list, const TNetEnumLogSite& site)
{
    const std::unique_ptr<TNetListing> listing = listings();
    TNetListing& enumeration = *listing;
    if (const int32_t result = enumeration.Open(container ? container->url : platform::networkRootUrl())) {
        // The root of a network where no workgroup answers is "not found":
        // a network without a server, as normal as an empty listing.
        if (!container && result == ENOENT) {
            ZtLogAtLine(QString::fromLatin1(site.Source), __LINE__, QString::fromLatin1(site.Function),
                        QStringLiteral("No server on the network"), LOG_INFO,
                        QStringLiteral("No workgroup or domain answered the listing of ") + platform::networkRootUrl()
                            + QStringLiteral(" | libsmbclient"),
                        result);
            return 1;
        }
        LogEnumFailure(site, __LINE__, result);
        return 0;
    }

    std::vector<platform::NetResource> entries;
    const int32_t readResult = enumeration.Read(entries);
    for (const platform::NetResource& entry : entries) {
        if (entry.kind == platform::NetResourceKind::Server)
            list.append(entry.remoteName);
        if (entry.holdsServers())
            WNetServerEnum(listings, &entry, list, site);
    }
    if (readResult != 0)
        LogEnumFailure(site, __LINE__, readResult);

    if (const int32_t result = enumeration.Close()) {
        LogEnumFailure(site, __LINE__, result);
        return 0;
    }
    return 1;
}

QString WNetLastErrorText()
{
    const int32_t code = platform::lastNetworkError();
    return QStringLiteral("WNet error=") + QString::number(code) + QStringLiteral(". ") + platform::errnoText(code)
           + QStringLiteral(" | libsmbclient");
}

QString GetDriveRemoteName(const QString& path)
{
    std::vector<platform::MountEntry> mounts;
    if (!platform::readMountTable(mounts))
        return {};
    const int index = platform::mountIndexOfPath(mounts, platform::nameToBytes(path));
    if (index < 0 || !platform::isRemoteFileSystem(mounts[size_t(index)].fsType))
        return {};
    return platform::nameFromBytes(mounts[size_t(index)].source);
}
