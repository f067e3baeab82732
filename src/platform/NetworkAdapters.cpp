#include "platform/NetworkAdapters.h"

#include "platform/SystemFiles.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>

namespace platform {

namespace {

const QString kNetFolder = QStringLiteral("/sys/class/net/");

// The kernel keeps the interfaces made by software (loopback, bridges,
// tunnels, container links) below its virtual device tree; the others below
// the bus of their device.
bool IsVirtualInterface(const QString& name)
{
    const QString target = resolveSystemLink(kNetFolder + name);
    return target.isEmpty() || target.contains(QLatin1String("/devices/virtual/"));
}

} // namespace

QByteArray parseHardwareAddress(const QByteArray& text)
{
    const QList<QByteArray> parts = text.trimmed().split(':');
    QByteArray bytes;
    for (const QByteArray& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.size() != 2 || value > 0xFF)
            return {};
        bytes.append(char(value));
    }
    return bytes;
}

std::vector<NetworkAdapter> listNetworkAdapters()
{
    std::vector<NetworkAdapter> adapters;
    for (const QString& name : listSystemFolder(kNetFolder)) {
        NetworkAdapter adapter;
        adapter.name = name;
        QByteArray text;
        if (readSystemFileHead(kNetFolder + name + QStringLiteral("/ifindex"), text, 32) == 0)
            adapter.index = text.trimmed().toInt();
        if (readSystemFileHead(kNetFolder + name + QStringLiteral("/address"), text, 128) == 0)
            adapter.address = parseHardwareAddress(text);
        if (readSystemFileHead(kNetFolder + name + QStringLiteral("/addr_len"), text, 32) == 0)
            adapter.addressLength = text.trimmed().toInt();
        adapter.isVirtual = IsVirtualInterface(name);
        adapters.push_back(std::move(adapter));
    }
    std::sort(adapters.begin(), adapters.end(), [](const NetworkAdapter& a, const NetworkAdapter& b) {
        const bool aKnown = a.index > 0;
        const bool bKnown = b.index > 0;
        if (aKnown != bKnown)
            return aKnown;
        if (aKnown && a.index != b.index)
            return a.index < b.index;
        return a.name < b.name;
    });
    return adapters;
}

namespace {

int32_t prefixOfMask(const sockaddr* mask)
{
    if (!mask)
        return 0;
    const auto* bytes = mask->sa_family == AF_INET
                            ? reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr)
                            : reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr);
    const int count = mask->sa_family == AF_INET ? 4 : 16;
    int32_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits += std::popcount(bytes[i]);
    return bits;
}

} // namespace

std::vector<InterfaceAddress> listInterfaceAddresses()
{
    std::vector<InterfaceAddress> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6))
            continue;
        InterfaceAddress address;
        address.interfaceName = QString::fromUtf8(entry->ifa_name);
        address.family = entry->ifa_addr->sa_family;
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw = address.family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
        if (!::inet_ntop(address.family, raw, text, sizeof text))
            continue;
        address.text = text;
        if (entry->ifa_netmask && entry->ifa_netmask->sa_family == entry->ifa_addr->sa_family)
            address.prefixLength = prefixOfMask(entry->ifa_netmask);
        else
            address.prefixLength = prefixOfMask(nullptr);
        addresses.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    return addresses;
}

} // namespace platform
