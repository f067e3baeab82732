/*
 * Lists the roots that stand for the machine's drives. It reads the mount table once, keeps real,
 * uncovered and first-seen mounts in table order, and then adds unmounted optical drives by their
 * device path.
 */
#include "sysinfo/SysinfoDrives.h"

#include "platform/BlockDevices.h"
#include "platform/FileNames.h"
#include "platform/MountInfo.h"

#include <set>
#include <tuple>

QStringList GetLogicalDriveRoots()
{
    std::vector<platform::MountEntry> mounts;
    platform::readMountTable(mounts);

    QStringList roots;
    // The key is device major and minor numbers plus the folder within the file system, so a
    // second bind mount of the same folder is dropped and the first one wins.
    std::set<std::tuple<uint32_t, uint32_t, QByteArray>> seen;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const platform::MountEntry& entry = mounts[i];
        // Skipping happens before the key is recorded, so a hidden or virtual mount cannot block a
        // later visible one.
        if (platform::isVirtualFileSystem(entry.fsType) || platform::isCoveredMount(mounts, i))
            continue;
        if (!seen.emplace(entry.major, entry.minor, entry.root).second)
            continue;
        roots.append(platform::nameFromBytes(entry.mountPoint));
    }

    for (const platform::BlockDevice& device : platform::listBlockDevices()) {
        // Only "sr" block devices, the kernel's names for optical drives, are considered.
        if (!device.name.startsWith(QLatin1String("sr")))
            continue;
        const QByteArray source = platform::nameToBytes(QStringLiteral("/dev/") + device.name);
        bool mounted = false;
        // A drive counts as mounted when any entry has its device numbers or names its /dev path
        // as the source.
        for (const platform::MountEntry& entry : mounts)
            mounted = mounted || (entry.major == device.major && entry.minor == device.minor)
                      || entry.source == source;
        if (!mounted)
            roots.append(QStringLiteral("/dev/") + device.name);
    }
    return roots;
}
