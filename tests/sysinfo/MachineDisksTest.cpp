/*
 * Compares the disk list built from this machine's drive roots with what the util-linux tools
 * lsblk and findmnt report, and skips when a tool cannot run. RunTool runs a tool and parses its
 * JSON output. DisksOfMountPoints follows each lsblk entry up through its parent names to a whole
 * disk, so every mount point maps to the device numbers of the disks under it. The first test
 * looks up each drive root in a TDiskList and checks its disk number, removable type and that one
 * disk's volumes share one device. The second test matches GetLogicalDriveRoots against findmnt's
 * targets once kernel file systems are dropped.
 */
#include "sysinfo/SysinfoDisk.h"
#include "sysinfo/SysinfoDiskList.h"
#include "sysinfo/SysinfoDrives.h"

#include "QStringPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using DeviceNumber = std::pair<uint32_t, uint32_t>; // major, minor

// The JSON answer of a util-linux tool, or null when it cannot be run.
QJsonObject RunTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    // A timeout, a crash or a non-zero exit code all give an empty object, which the tests treat
    // as a reason to skip.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
}

// Parses "major:minor" text, so "259:0" gives {259, 0}. A missing part converts to 0.
DeviceNumber NumberOf(const QJsonValue& text)
{
    const QStringList parts = text.toString().split(QLatin1Char(':'));
    return {parts.value(0).toUInt(), parts.value(1).toUInt()};
}

// What lsblk says: mount point -> the whole disks under it, and which disks
// are removable.
std::map<QString, std::set<DeviceNumber>> DisksOfMountPoints(const QJsonArray& devices,
                                                             std::map<DeviceNumber, bool>& removable)
{
    // Entries are indexed by name so that a child's pkname can be followed to its parent's entry.
    std::map<QString, QJsonObject> byName;
    for (const QJsonValue& value : devices)
        byName[value[QStringLiteral("name")].toString()] = value.toObject();

    std::map<QString, std::set<DeviceNumber>> result;
    for (const QJsonValue& value : devices) {
        // Walk up through the parents (a list shows a stacked device once per parent).
        QJsonObject device = value.toObject();
        // The depth limit of 8 keeps the walk finite even if parent names form a loop.
        for (int depth = 0; depth < 8 && !device[QStringLiteral("pkname")].isNull(); ++depth)
            device = byName[device[QStringLiteral("pkname")].toString()];
        const auto disk = NumberOf(device[QStringLiteral("maj:min")]);
        // The rm flag is read from the whole disk the walk reached, not from the partition.
        removable[disk] = device[QStringLiteral("rm")].toBool();
        // A device mounted in several places adds its disk under each mount point. Array entries
        // that are not strings, such as null, are skipped.
        for (const QJsonValue& point : value[QStringLiteral("mountpoints")].toArray())
            if (point.isString())
                result[point.toString()].insert(disk);
    }
    return result;
}

// The disk list of this machine agrees with lsblk: one device per disk, each
// mount point on the device of its disk, removable disks as removable.
TEST(MachineDisks, DiskListAgreesWithLsblk)
{
    ::unsetenv("ZENTROVO_SYSROOT");
    // -J asks for JSON and -l for a flat list, so every device appears at top level with pkname
    // naming its parent.
    const QJsonObject lsblk = RunTool(QStringLiteral("lsblk"), {QStringLiteral("-J"), QStringLiteral("-l"),
                                                                QStringLiteral("-o"),
                                                                QStringLiteral("NAME,MAJ:MIN,PKNAME,RM,MOUNTPOINTS")});
    if (lsblk.isEmpty())
        GTEST_SKIP() << "lsblk cannot be run here";

    // The list is built the same way from every drive root, so the lookups below see the program's
    // own grouping.
    TDiskList list;
    const QStringList roots = GetLogicalDriveRoots();
    for (const QString& root : roots)
        AddLocalVolumeToDiskList(list, SysInfo(root));

    std::map<DeviceNumber, bool> removable;
    const auto disksOf = DisksOfMountPoints(lsblk[QStringLiteral("blockdevices")].toArray(), removable);
    // Holds the first list index seen for each disk, so later volumes of the same disk can be
    // checked against it.
    std::map<DeviceNumber, int32_t> deviceOfDisk;
    for (const auto& [mountPoint, disks] : disksOf) {
        // Only mount points that are also drive roots are compared.
        if (!roots.contains(mountPoint))
            continue; // swap, or covered by a later mount
        SCOPED_TRACE(mountPoint.toStdString());
        const int32_t index = IndexOfDiskOfPath(list, mountPoint);
        ASSERT_GE(index, 0);
        const TDevice& device = DiskListGet(list, index);
        EXPECT_TRUE(device.Roots.contains(mountPoint));
        // A mount point resting on more than one disk must get -1, meaning no single disk number.
        if (disks.size() != 1) {
            EXPECT_EQ(device.DiskNumber, -1) << "spans several disks";
            continue;
        }
        const auto disk = *disks.begin();
        // Optical drives are checked only for their presence in the list, not for disk number or
        // removability.
        if (device.DeviceType == DeviceTypeCdRom)
            continue;
        EXPECT_EQ(device.DiskNumber, DiskNumberOfDevice(disk.first, disk.second));
        EXPECT_EQ(device.DeviceType == DeviceTypeRemovable, removable[disk]);
        // emplace keeps the first index stored for a disk, and any later volume of that disk must
        // report the same index.
        const auto [known, added] = deviceOfDisk.emplace(disk, index);
        EXPECT_EQ(known->second, index) << "the volumes of one disk share one device";
    }
    // The converse check: each device index may belong to only one disk.
    std::set<int32_t> devices;
    for (const auto& [disk, index] : deviceOfDisk)
        EXPECT_TRUE(devices.insert(index).second) << "two disks on one device";
}

// Every mount findmnt shows is a drive root, but the kernel's own file
// systems and further mounts of a folder already listed.
TEST(MachineDisks, DriveRootsAgreeWithFindmnt)
{
    ::unsetenv("ZENTROVO_SYSROOT");
    const QJsonObject findmnt =
        RunTool(QStringLiteral("findmnt"), {QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-o"),
                                            QStringLiteral("TARGET,FSTYPE,MAJ:MIN,FSROOT")});
    if (findmnt.isEmpty())
        GTEST_SKIP() << "findmnt cannot be run here";
    // File system types with no storage device behind them. cgroup types are dropped by prefix
    // below.
    static const QStringList kKernelTypes = {
        "proc",   "sysfs",      "devtmpfs",  "devpts",      "debugfs",  "tracefs",   "securityfs",
        "pstore", "bpf",        "autofs",    "configfs",    "fusectl",  "mqueue",    "hugetlbfs",
        "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs",  "selinuxfs",
    };
    std::set<QString> listed;
    // Roots starting with /dev/sr are left out of the comparison with findmnt.
    for (const QString& root : GetLogicalDriveRoots())
        if (!root.startsWith(QLatin1String("/dev/sr")))
            listed.insert(root);

    std::set<QString> targets;
    // The key "maj:min fsroot" names one folder of one volume, so a bind mount of a listed folder
    // shares the key of the listed mount.
    std::map<QString, QString> volumeOfTarget; // "maj:min fsroot"
    std::set<QString> listedVolumes;
    for (const QJsonValue& mount : findmnt[QStringLiteral("filesystems")].toArray()) {
        const QString type = mount[QStringLiteral("fstype")].toString();
        if (kKernelTypes.contains(type) || type.startsWith(QLatin1String("cgroup")))
            continue;
        const QString target = mount[QStringLiteral("target")].toString();
        const QString volume =
            mount[QStringLiteral("maj:min")].toString() + QLatin1Char(' ') + mount[QStringLiteral("fsroot")].toString();
        targets.insert(target);
        volumeOfTarget[target] = volume;
        if (listed.contains(target))
            listedVolumes.insert(volume);
    }
    for (const QString& root : listed)
        EXPECT_TRUE(targets.contains(root)) << root.toStdString();
    // Every remaining target must be a drive root itself or another mount of a volume folder that
    // is listed.
    for (const auto& [target, volume] : volumeOfTarget)
        EXPECT_TRUE(listed.contains(target) || listedVolumes.contains(volume)) << target.toStdString();
}

} // namespace
