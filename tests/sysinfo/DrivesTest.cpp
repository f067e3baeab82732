#include "sysinfo/SysinfoDrives.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;

// Kernel file systems are no drives, nor is a second mount of one folder;
// an optical drive without a disc is one.
TEST(Drives, SnapshotDriveRoots)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    EXPECT_EQ(GetLogicalDriveRoots(), QStringList({"/", "/run", "/home", "/data", "/srv/archive", "/tmp", "/mnt/nas",
                                                   "/media/u/STICK", "/dev/sr0"}));
}

TEST(Drives, HiddenAndRepeatedMountsAreLeftOut)
{
    zt::test::SystemTree tree;
    tree.write(QStringLiteral("/proc/self/mountinfo"),
               "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
               "2 1 0:30 / /mnt rw - tmpfs tmpfs rw\n"
               "3 1 8:2 / /mnt rw - ext4 /dev/sda2 rw\n"      // covers the tmpfs
               "4 1 8:2 /sub /srv/sub rw - ext4 /dev/sda2 rw\n" // another folder of sda2
               "5 1 8:2 / /srv/again rw - ext4 /dev/sda2 rw\n"  // sda2 once more
               "6 1 0:31 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw\n");
    SystemRoot root(tree.path());
    EXPECT_EQ(GetLogicalDriveRoots(), QStringList({"/", "/mnt", "/srv/sub"}));
}

} // namespace
