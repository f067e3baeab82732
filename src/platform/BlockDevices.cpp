#include "platform/BlockDevices.h"

#include "platform/SystemFiles.h"

#include <QList>
#include <QStringList>

namespace platform {

namespace {

constexpr int kMaxStackDepth = 8; // devices made of devices made of ...

QString numberText(uint32_t major, uint32_t minor)
{
    return QString::number(major) + QLatin1Char(':') + QString::number(minor);
}

bool parseNumber(const QByteArray& text, uint32_t& major, uint32_t& minor)
{
    const QList<QByteArray> parts = text.trimmed().split(':');
    bool majorOk = false;
    bool minorOk = false;
    if (parts.size() == 2) {
        major = parts[0].toUInt(&majorOk);
        minor = parts[1].toUInt(&minorOk);
    }
    return majorOk && minorOk;
}

bool loadDevice(const QString& sysfsPath, BlockDevice& device)
{
    if (sysfsPath.isEmpty())
        return false;
    BlockDevice found;
    found.sysfsPath = sysfsPath;
    found.name = sysfsPath.section(QLatin1Char('/'), -1);
    QByteArray number;
    if (readSystemFileHead(sysfsPath + QStringLiteral("/dev"), number, 64) != 0
        || !parseNumber(number, found.major, found.minor))
        return false;
    found.isPartition = systemPathExists(sysfsPath + QStringLiteral("/partition"));
    device = std::move(found);
    return true;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool collectDisks(const BlockDevice& device, int depth, std::vector<BlockDevice>& disks)
{
    if (depth > kMaxStackDepth)
        return false;
    BlockDevice disk = device;
    if (device.isPartition && !loadDevice(device.sysfsPath.section(QLatin1Char('/'), 0, -2), disk))
        return false;
    const QStringList parts = listSystemFolder(disk.sysfsPath + QStringLiteral("/slaves"));
    if (parts.isEmpty()) {
        for (const BlockDevice& known : disks)
            if (known.sysfsPath == disk.sysfsPath)
                return true;
        disks.push_back(disk);
        return true;
    }
    for (const QString& name : parts) {
        BlockDevice member;
        if (!blockDeviceByName(name, member) || !collectDisks(member, depth + 1, disks))
            return false;
    }
    return true;
}

} // namespace

bool blockDeviceByNumber(uint32_t major, uint32_t minor, BlockDevice& device)
{
    return loadDevice(resolveSystemLink(QStringLiteral("/sys/dev/block/") + numberText(major, minor)), device);
}

bool blockDeviceByName(const QString& name, BlockDevice& device)
{
    return isPlainName(name) && loadDevice(resolveSystemLink(QStringLiteral("/sys/class/block/") + name), device);
}

std::vector<BlockDevice> listBlockDevices()
{
    std::vector<BlockDevice> devices;
    for (const QString& name : listSystemFolder(QStringLiteral("/sys/class/block"))) {
        BlockDevice device;
        if (blockDeviceByName(name, device))
            devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<BlockDevice> wholeDisksUnder(const BlockDevice& device)
{
    std::vector<BlockDevice> disks;
    if (!collectDisks(device, 0, disks))
        disks.clear();
    return disks;
}

uint32_t readBlockAttribute(const BlockDevice& device, const QString& relative, QByteArray& value,
                            qsizetype maxBytes)
{
    return readSystemFileHead(device.sysfsPath + QLatin1Char('/') + relative, value, maxBytes);
}

std::map<QByteArray, QByteArray> readUdevProperties(const BlockDevice& device)
{
    std::map<QByteArray, QByteArray> properties;
    QByteArray content;
    const QString path = QStringLiteral("/run/udev/data/b") + numberText(device.major, device.minor);
    if (readSystemFileHead(path, content, 64 * 1024) != 0)
        return properties;
    for (const QByteArray& line : content.split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals > 2)
            properties[line.mid(2, equals - 2)] = line.mid(equals + 1);
    }
    return properties;
}

} // namespace platform
