#include "locations/NetworkDiscoveryThreads.h"

#include "locations/DiskViewHostNames.h"
#include "locations/LocationLog.h"
#include "settings/Settings.h"

#include <algorithm>

namespace {

int32_t elapsedSince(int64_t start)
{
    return int32_t(std::min<int64_t>(DiscoveryTickMs() - start, 0x7FFFFFFF));
}

} // namespace

bool TakeHostName(const QString& name, const char* origin)
{
    if (IsAcceptableHostName(name))
        return true;
    LOCATION_LOG("NetworkServers", origin, QStringLiteral("Host name dropped"), LOG_VERBOSE,
                 QStringLiteral("Name=") + name.left(300), -1);
    return false;
}

TNetworkNetEnumTh::TNetworkNetEnumTh(std::shared_ptr<TNetwork> network)
    : m_network(std::move(network))
{
}

void TNetworkNetEnumTh::Execute()
{
    const int64_t start = DiscoveryTickMs();
    for (const QString& remoteName : m_network->Context()->Methods->BrowseServers()) {
        const QString name = remoteName.startsWith(QStringLiteral("//")) ? remoteName.mid(2) : remoteName;
        if (TakeHostName(name, "Run"))
            m_network->AddServer(QByteArray(), name);
    }
    if (!Terminated() || ReadSetting(Settings.EnumNetWaitFor) != 0)
        m_network->ThreadEnded(this, elapsedSince(start));
}

TNetworkIpScanEnumTh::TNetworkIpScanEnumTh(std::shared_ptr<TNetwork> network, int32_t timeoutMs,
                                           const TAddressStride& addresses)
    : m_network(std::move(network))
    , m_addresses(addresses)
    , m_timeoutMs(timeoutMs)
{
}

void TNetworkIpScanEnumTh::Execute()
{
    const int64_t start = DiscoveryTickMs();
    ScanAddresses();
    if (!Terminated() || ReadSetting(Settings.EnumIpScanWaitFor) != 0)
        m_network->ThreadEnded(this, elapsedSince(start));
}

void TNetworkIpScanEnumTh::ScanAddresses()
{
    const TDiscoveryContext& context = *m_network->Context();
    TDiscoveryMethods& methods = *context.Methods;
    const int64_t count = m_addresses.Count();
    for (int64_t i = 0; i < count && !Terminated(); ++i) {
        const QByteArray text = IpToText(m_addresses.At(i), 4);
        if (methods.TestServerConnection(text, context.Settings.Port, m_timeoutMs) != 0)
            continue;
        const QString name = QString::fromLocal8Bit(context.HostNames->Lookup(
            text, false, [&methods](const QByteArray& address) { return methods.ReverseLookupHostName(address); }));
        if (context.Settings.bSet && (name.isEmpty() || name == QString::fromLatin1(text)))
            continue;
        if (TakeHostName(name, "ScanAddresses"))
            m_network->AddServer(text, name);
    }
}
