/*
 * Finds, for a path or a "/dev/<name>" node, the mount that holds it and the block device and
 * whole disks behind that mount. Each entry point reads the mount table afresh. A device path is
 * matched to its last mount by device number, or by source name when the table gives major 0, and
 * any other path is matched by its mount point. AddDevice then picks the one disk whose descriptor
 * speaks for the volume.
 */
#include "sysinfo/SysinfoVolumeSource.h"

#include "platform/FileNames.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoText.h"

#include <QByteArray>

namespace {

const QLatin1StringView kDevFolder("/dev/");

// The block device named by "/dev/<name>"; false for any other path.
bool DeviceOfDevicePath(const QString& path, platform::BlockDevice& device)
{
    return path.startsWith(kDevFolder) && platform::blockDeviceByName(path.mid(kDevFolder.size()), device);
}

// The last (uncovered) mount of the device, -1 when it is not mounted.
int MountIndexOfDevice(const std::vector<platform::MountEntry>& mounts, const platform::BlockDevice& device)
{
    const QByteArray devicePath = platform::nameToBytes(kDevFolder + device.name);
    int found = -1;
    // Later entries win, so with /dev/sdb1 mounted first at /mnt and then at /media, the index of
    // the /media line is returned.
    for (size_t i = 0; i < mounts.size(); ++i) {
        const platform::MountEntry& entry = mounts[i];
        // The source path is compared only when the table gives major 0, since then the mount's
        // number does not name a real device.
        const bool sameNumber = entry.major != 0 && entry.major == device.major && entry.minor == device.minor;
        if (sameNumber || (entry.major == 0 && entry.source == devicePath))
            found = int(i);
    }
    return found;
}

// The node a mount's file system is on: by the number the mount table gives,
// else (file systems that report an anonymous number, such as btrfs) by the
// name of the source.
bool DeviceOfMount(const platform::MountEntry& mount, platform::BlockDevice& device)
{
    if (mount.major != 0)
        return platform::blockDeviceByNumber(mount.major, mount.minor, device);
    const QString source = platform::nameFromBytes(mount.source);
    return DeviceOfDevicePath(source, device);
}

void AddDevice(VolumeSource& source, const platform::BlockDevice& device)
{
    source.hasDevice = true;
    source.device = device;
    source.disks = platform::wholeDisksUnder(device);
    // A partition on one disk, or a mapper device over one disk, yields that disk; a device over
    // two or more disks, or over none that wholeDisksUnder reports, falls through to the code
    // below.
    if (source.disks.size() == 1) {
        source.descriptorDisk = source.disks.front();
        return;
    }
    // Made of several disks, or unknown: the device's own disk speaks for it.
    source.descriptorDisk = device;
    if (device.isPartition) {
        platform::BlockDevice disk;
        // The second-to-last segment of the sysfs path names the parent, so a path ending
        // ".../sda/sda1" gives "sda".
        if (platform::blockDeviceByName(device.sysfsPath.section(QLatin1Char('/'), -2, -2), disk))
            source.descriptorDisk = disk;
    }
}

QByteArray DecodedUdevText(const QByteArray& encoded)
{
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        // i + 3 must be an index, so all four bytes of "\xHH" exist; "My\x20Disk" becomes "My
        // Disk", while a backslash whose next two bytes do not parse as hex is copied as it
        // stands.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x') {
            bool ok = false;
            const int byte = encoded.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                i += 3;
                continue;
            }
        }
        out.append(encoded[i]);
    }
    return out;
}

} // namespace

QString VolumeRootOfPath(const QString& path)
{
    std::vector<platform::MountEntry> mounts;
    platform::readMountTable(mounts);
    platform::BlockDevice device;
    // A device node resolves to where it is mounted, or to its own /dev path when it is not
    // mounted; every other path goes to mountIndexOfPath.
    if (DeviceOfDevicePath(path, device)) {
        const int index = MountIndexOfDevice(mounts, device);
        return index < 0 ? kDevFolder + device.name : platform::nameFromBytes(mounts[size_t(index)].mountPoint);
    }
    const int index = platform::mountIndexOfPath(mounts, platform::nameToBytes(path));
    return index < 0 ? QString() : platform::nameFromBytes(mounts[size_t(index)].mountPoint);
}

VolumeSource LocateVolume(const QString& root)
{
    VolumeSource source;
    std::vector<platform::MountEntry> mounts;
    platform::readMountTable(mounts);

    platform::BlockDevice device;
    // A device root yields its device even when nothing mounts it; hasMount then stays false.
    if (DeviceOfDevicePath(root, device)) {
        const int index = MountIndexOfDevice(mounts, device);
        if (index >= 0) {
            source.hasMount = true;
            source.mount = mounts[size_t(index)];
        }
        AddDevice(source, device);
        return source;
    }

    const QByteArray rootBytes = platform::nameToBytes(root);
    // There is no break: when the same mount point appears more than once, the last entry is kept.
    for (const platform::MountEntry& entry : mounts) {
        if (entry.mountPoint == rootBytes) {
            source.hasMount = true;
            source.mount = entry;
        }
    }
    // When no entry has this mount point, or its source resolves to no block device, hasDevice
    // stays false and disks stays empty.
    if (source.hasMount && DeviceOfMount(source.mount, device))
        AddDevice(source, device);
    return source;
}

bool IsRemoteFileSystem(const QByteArray& fsType)
{
    return platform::isRemoteFileSystem(fsType);
}

int32_t BusTypeOfDisk(const platform::BlockDevice& disk)
{
    const QString& path = disk.sysfsPath;
    // A bridge decides the bus, whatever drive sits behind it.
    if (path.contains(QLatin1String("/usb")))
        return BusTypeUsb;
    // The USB test above comes first, so a drive in a USB enclosure reports USB, not NVMe or SATA.
    if (disk.name.startsWith(QLatin1String("nvme")) || path.contains(QLatin1String("/nvme/")))
        return BusTypeNvme;
    if (disk.name.startsWith(QLatin1String("mmcblk"))) {
        QByteArray type;
        platform::readBlockAttribute(disk, QStringLiteral("device/type"), type, 16);
        // Any other type, including one that could not be read, counts as SD.
        return type.trimmed() == "MMC" ? BusTypeMmc : BusTypeSd;
    }
    if (path.contains(QLatin1String("/ata")))
        return BusTypeSata;
    if (path.contains(QLatin1String("/virtio")))
        return BusTypeVirtual;
    return BusTypeUnknown;
}

QString FileSystemLabel(const platform::BlockDevice& device)
{
    const std::map<QByteArray, QByteArray> properties = platform::readUdevProperties(device);
    // The encoded form is preferred, with its \xHH escapes decoded; the plain label is only the
    // fallback.
    if (const auto encoded = properties.find("ID_FS_LABEL_ENC"); encoded != properties.end())
        return SystemValueText(DecodedUdevText(encoded->second));
    if (const auto label = properties.find("ID_FS_LABEL"); label != properties.end())
        return SystemValueText(label->second);
    return {};
}
