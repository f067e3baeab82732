#include "platform/BlockDevices.h"

#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using platform::BlockDevice;
using zt::test::SystemRoot;
using zt::test::SystemTree;

QStringList namesOf(const std::vector<BlockDevice>& devices)
{
    QStringList names;
    for (const BlockDevice& device : devices)
        names.append(device.name);
    return names;
}

TEST(BlockDevices, SnapshotDevicesByNumberAndName)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));

    BlockDevice partition;
    ASSERT_TRUE(platform::blockDeviceByNumber(259, 2, partition));
    EXPECT_EQ(partition.name, QStringLiteral("nvme0n1p2"));
    EXPECT_TRUE(partition.isPartition);
    EXPECT_EQ(namesOf(platform::wholeDisksUnder(partition)), QStringList{QStringLiteral("nvme0n1")});

    BlockDevice optical;
    ASSERT_TRUE(platform::blockDeviceByName(QStringLiteral("sr0"), optical));
    EXPECT_EQ(optical.major, 11u);
    EXPECT_FALSE(optical.isPartition);
    EXPECT_EQ(namesOf(platform::wholeDisksUnder(optical)), QStringList{QStringLiteral("sr0")});

    QByteArray model;
    EXPECT_EQ(platform::readBlockAttribute(optical, QStringLiteral("device/model"), model), 0u);
    EXPECT_EQ(model, "DVDRAM GH24NSD1 \n");

    BlockDevice none;
    EXPECT_FALSE(platform::blockDeviceByNumber(8, 99, none));
    EXPECT_FALSE(platform::blockDeviceByName(QStringLiteral("../block"), none));
    EXPECT_FALSE(platform::blockDeviceByName(QString(), none));

    const auto udev = platform::readUdevProperties(partition);
    ASSERT_TRUE(udev.contains("ID_FS_LABEL"));
    EXPECT_EQ(udev.at("ID_FS_LABEL"), "home");
    EXPECT_TRUE(platform::readUdevProperties(optical).empty());

    QStringList all = namesOf(platform::listBlockDevices());
    EXPECT_EQ(all, QStringList({"nvme0n1", "nvme0n1p1", "nvme0n1p2", "sda", "sda1", "sdb", "sdb1", "sdc", "sdc1",
                                "sr0"}));
}

// Encrypted and logical volumes stack devices on partitions; a mirror spans
// disks. The disks under them decide which physical device a volume is on.
TEST(BlockDevices, StackedDevicesLeadToTheirDisks)
{
    SystemTree tree;
    const auto device = [&](const QString& path, const QByteArray& number) {
        tree.write(path + QStringLiteral("/dev"), number + "\n");
        tree.link(QStringLiteral("/sys/class/block/") + path.section(QLatin1Char('/'), -1),
                  QStringLiteral("../..") + path.mid(4));
    };
    device(QStringLiteral("/sys/devices/pci/block/sdx"), "8:0");
    device(QStringLiteral("/sys/devices/pci/block/sdx/sdx3"), "8:3");
    tree.write(QStringLiteral("/sys/devices/pci/block/sdx/sdx3/partition"), "3\n");
    device(QStringLiteral("/sys/devices/pci/block/sdy"), "8:16");
    device(QStringLiteral("/sys/devices/virtual/block/dm-0"), "254:0"); // crypt on sdx3
    tree.link(QStringLiteral("/sys/devices/virtual/block/dm-0/slaves/sdx3"),
              QStringLiteral("../../../pci/block/sdx/sdx3"));
    device(QStringLiteral("/sys/devices/virtual/block/dm-1"), "254:1"); // volume in the crypt
    tree.folder(QStringLiteral("/sys/devices/virtual/block/dm-1/slaves/dm-0"));
    device(QStringLiteral("/sys/devices/virtual/block/md0"), "9:0"); // mirror of both disks
    tree.folder(QStringLiteral("/sys/devices/virtual/block/md0/slaves/sdx"));
    tree.folder(QStringLiteral("/sys/devices/virtual/block/md0/slaves/sdy"));
    device(QStringLiteral("/sys/devices/virtual/block/dm-9"), "254:9"); // made of a device that is gone
    tree.folder(QStringLiteral("/sys/devices/virtual/block/dm-9/slaves/sdz"));
    SystemRoot root(tree.path());

    const struct {
        const char* name;
        QStringList disks;
    } cases[] = {
        {"dm-1", {"sdx"}},
        {"dm-0", {"sdx"}},
        {"md0", {"sdx", "sdy"}},
        {"dm-9", {}},
    };
    for (const auto& c : cases) {
        BlockDevice top;
        ASSERT_TRUE(platform::blockDeviceByName(QLatin1String(c.name), top)) << c.name;
        EXPECT_EQ(namesOf(platform::wholeDisksUnder(top)), c.disks) << c.name;
    }
}

} // namespace
