#include "platform/NetworkAdapters.h"

#include "platform/SystemFiles.h"

#include <algorithm>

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

} // namespace platform
