#include "locations/DiskViewLocalDisks.h"
#include "support/SystemRoot.h"
#include "sysinfo/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

QString described(const std::vector<TLocalDisk>& disks)
{
    QStringList lines;
    for (const TLocalDisk& disk : disks)
        lines.append(QString::number(disk.Kind) + u' ' + disk.Name + u' ' + disk.Caption);
    return lines.join(u'\n');
}

// Each mount table gives This PC's nodes: their kinds, names and captions.
TEST(DiskViewLocalDisks, MountTables)
{
    struct Case {
        const char* what;
        QByteArray mountinfo;
        QStringList nodes;
    } const cases[] = {
        {"system, fixed, network and optical volumes",
         "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
         "3 1 0:55 / /mnt/nas rw - cifs //nas/photos rw\n"
         "4 1 0:56 / /mnt/nfs rw - nfs4 srv:/x rw\n"
         "5 1 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n",
         {"3 / / (/)", "4 /data data (/data)", "6 /mnt/nas nas (/mnt/nas)", "6 /mnt/nfs nfs (/mnt/nfs)",
          "7 /media/u/DISC DISC (/media/u/DISC)"}},
        {"boot, snap, gvfs and kernel mounts are left out",
         "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "2 1 8:3 / /boot rw - ext4 /dev/sda3 rw\n"
         "3 2 8:4 / /boot/efi rw - vfat /dev/sda4 rw\n"
         "4 1 7:1 / /snap/core/42 ro - squashfs /dev/loop1 ro\n"
         "5 1 0:60 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
         "6 1 0:20 / /proc rw - proc proc rw\n"
         "7 1 0:21 / /sys rw - sysfs sysfs rw\n",
         {"3 / / (/)"}},
        {"a second mount of one folder and a covered mount show once",
         "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
         "2 1 8:2 / /data rw - ext4 /dev/sda2 rw\n"
         "3 1 8:2 / /mnt/again rw - ext4 /dev/sda2 rw\n"
         "4 1 0:30 / /mnt/x rw - tmpfs tmpfs rw\n"
         "5 1 8:5 / /mnt/x rw - ext4 /dev/sda5 rw\n",
         {"3 / / (/)", "4 /data data (/data)", "4 /mnt/x x (/mnt/x)"}},
        {"the system's own places and memory file systems are left out",
         "1 0 0:40 / / rw - overlay overlay rw\n"
         "2 1 0:22 / /dev/shm rw - tmpfs tmpfs rw\n"
         "3 1 0:23 / /run rw - tmpfs tmpfs rw\n"
         "4 1 0:24 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
         "5 4 0:25 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw\n"
         "6 1 0:26 / /tmp rw - tmpfs tmpfs rw\n"
         "7 1 0:27 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
         "8 1 0:28 / /dev/pts rw - devpts devpts rw\n"
         "9 1 8:17 / /run/media/u/USB rw - ext4 /dev/sdb1 rw\n"
         "10 1 8:18 / /runner rw - ext4 /dev/sdb2 rw\n",
         {"3 / / (/)", "4 /run/media/u/USB USB (/run/media/u/USB)", "4 /runner runner (/runner)"}},
    };
    for (const Case& c : cases) {
        zt::test::SystemTree tree;
        tree.write(QStringLiteral("/proc/self/mountinfo"), c.mountinfo);
        zt::test::SystemRoot root(tree.path());
        EXPECT_EQ(described(LocalDisks()), c.nodes.join(u'\n')) << c.what;
    }
}

TEST(DiskViewLocalDisks, SnapshotEachVolumeOnce)
{
    zt::test::SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    const std::vector<TLocalDisk> disks = LocalDisks();
    QStringList names;
    for (const TLocalDisk& disk : disks)
        names.append(disk.Name);
    ASSERT_EQ(names, QStringList({"/", "/home", "/data", "/srv/archive", "/mnt/nas", "/media/u/STICK"}));
    EXPECT_EQ(disks.front().Kind, 3);
    EXPECT_EQ(disks[4].Kind, 6);
    EXPECT_EQ(disks[5].Kind, 5) << "the USB stick";
}

} // namespace
