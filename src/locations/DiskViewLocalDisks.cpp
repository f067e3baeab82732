#include "locations/DiskViewLocalDisks.h"

#include "platform/BlockDevices.h"
#include "platform/FileNames.h"
#include "platform/MountInfo.h"
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoVolumeSource.h"

#include <set>
#include <tuple>

namespace {

// Kinds as the tree's icon list numbers them.
constexpr int32_t kSystemDrive = 3;
constexpr int32_t kFixedDrive = 4;
constexpr int32_t kRemovableDrive = 5;
constexpr int32_t kNetworkDrive = 6;
constexpr int32_t kOpticalDrive = 7;

// True for `point` itself or a place below it.
bool isAtOrUnder(const QByteArray& point, const char* place)
{
    const QByteArray root(place);
    return point == root || (point.startsWith(root) && point.size() > root.size() && point[root.size()] == '/');
}

bool isLeftOut(const platform::MountEntry& entry)
{
    const QByteArray& point = entry.mountPoint;
    if (isAtOrUnder(point, "/boot"))
        return true;
    // The system's own places hold no files of the user's; the desktop
    // mounts removable drives under /run/media.
    if (isAtOrUnder(point, "/proc") || isAtOrUnder(point, "/sys") || isAtOrUnder(point, "/dev"))
        return true;
    if (isAtOrUnder(point, "/run") && !isAtOrUnder(point, "/run/media"))
        return true;
    // Memory-backed scratch space vanishes at the next start.
    if (entry.fsType == "tmpfs" || entry.fsType == "ramfs")
        return true;
    // A container's layered root is the whole system; elsewhere it is an
    // image's private view.
    if (entry.fsType == "overlay" && point != "/")
        return true;
    if (entry.fsType == "squashfs" && (point.startsWith("/snap/") || entry.source.startsWith("/dev/loop")))
        return true;
    return entry.fsType == "fuse.gvfsd-fuse" || point.endsWith("/gvfs");
}

bool isRemovable(const platform::BlockDevice& device)
{
    for (const platform::BlockDevice& disk : platform::wholeDisksUnder(device)) {
        QByteArray removable;
        platform::readBlockAttribute(disk, QStringLiteral("removable"), removable, 8);
        if (removable.trimmed() == "1" || BusTypeOfDisk(disk) == BusTypeUsb)
            return true;
    }
    return false;
}

} // namespace

std::vector<TLocalDisk> LocalDisks()
{
    std::vector<platform::MountEntry> mounts;
    platform::readMountTable(mounts);

    std::vector<TLocalDisk> disks;
    std::set<std::tuple<uint32_t, uint32_t, QByteArray>> seen;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const platform::MountEntry& entry = mounts[i];
        if (platform::isVirtualFileSystem(entry.fsType) || platform::isCoveredMount(mounts, i) || isLeftOut(entry))
            continue;
        if (!seen.emplace(entry.major, entry.minor, entry.root).second)
            continue;

        TLocalDisk disk;
        disk.Name = platform::nameFromBytes(entry.mountPoint);
        platform::BlockDevice device;
        const bool hasDevice = entry.major != 0 && platform::blockDeviceByNumber(entry.major, entry.minor, device);
        if (entry.mountPoint == "/")
            disk.Kind = kSystemDrive;
        else if (platform::isRemoteFileSystem(entry.fsType))
            disk.Kind = kNetworkDrive;
        else if (entry.fsType == "iso9660" || entry.fsType == "udf" || (hasDevice && device.name.startsWith(u"sr")))
            disk.Kind = kOpticalDrive;
        else if (hasDevice && isRemovable(device))
            disk.Kind = kRemovableDrive;
        else
            disk.Kind = kFixedDrive;

        QString label = hasDevice ? FileSystemLabel(device) : QString();
        if (label.isEmpty())
            label = disk.Name == u"/" ? disk.Name : disk.Name.mid(disk.Name.lastIndexOf(u'/') + 1);
        disk.Caption = platform::displayName(label) + QStringLiteral(" (") + platform::displayName(disk.Name) + u')';
        disks.push_back(std::move(disk));
    }
    return disks;
}
