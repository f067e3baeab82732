/*
 * Checks the mount table parser and lookups. parseMountTable reads lines in the mountinfo format
 * into MountEntry records, and mountIndexOfPath picks the mount that holds a path. isCoveredMount
 * tells whether a later mount on the same point hides an entry, and readMountTable reads the table
 * under a SystemRoot snapshot.
 */
#include "platform/MountInfo.h"

#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using platform::MountEntry;

TEST(MountInfo, ParsesFieldsEscapesAndReadOnly)
{
    const QByteArray table =
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
        "45 27 8:33 / /media/u/MY\\040STICK rw,nosuid master:3 propagate_from:1 - vfat /dev/sdc1 rw\n"
        "46 27 8:17 /sub\\134dir /srv/ro rw,relatime - xfs /dev/sdb1 ro,attr2\n"
        "47 27 0:55 / /mnt/nas ro - cifs //nas/photos rw\n"
        "garbage line\n"
        "48 27 x:1 / /bad rw - ext4 /dev/x rw\n"
        "49 27 0:1 / relative rw - ext4 /dev/x rw\n"
        "\n";
    const std::vector<MountEntry> entries = platform::parseMountTable(table);
    // Only four of the eight lines parse. The garbage line, the non-numeric device number x:1, the
    // relative mount point and the empty line are all dropped.
    ASSERT_EQ(entries.size(), 4u);

    EXPECT_EQ(entries[0].major, 254u);
    EXPECT_EQ(entries[0].minor, 0u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fsType, "ext4");
    EXPECT_FALSE(entries[0].readOnly);

    // The octal escapes \040 and \134 become a space and a backslash. Optional fields such as
    // master:3 and propagate_from:1, ending at the "-", can vary in number.
    EXPECT_EQ(entries[1].mountPoint, "/media/u/MY STICK") << "optional fields and escapes";
    EXPECT_EQ(entries[1].source, "/dev/sdc1");

    EXPECT_EQ(entries[2].root, "/sub\\dir");
    EXPECT_TRUE(entries[2].readOnly) << "read-only in the file system's own options";
    EXPECT_TRUE(entries[3].readOnly) << "read-only in the mount's options";
    EXPECT_EQ(entries[3].source, "//nas/photos");
}

TEST(MountInfo, PathGoesToTheLongestMountPointAtAFolderBoundary)
{
    const std::vector<MountEntry> entries = platform::parseMountTable(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:2 / /home rw - ext4 /dev/sda2 rw\n"
        "3 2 8:3 / /home/u/data rw - ext4 /dev/sda3 rw\n"
        "4 1 0:40 / /tmp rw - tmpfs tmpfs rw\n"
        "5 1 0:41 / /tmp rw - tmpfs tmpfs rw\n");

    const struct {
        const char* path;
        int mount;
    } cases[] = {
        {"/", 0},          {"/etc/fstab", 0},  {"/home", 1},     {"/home/", 1},
        {"/homeless", 0},  {"/home/u", 1},     {"/home/u/data/x", 2}, {"/home/u/database", 1},
        {"/tmp/x", 4},     {"relative/x", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::mountIndexOfPath(entries, c.path), c.mount) << c.path;

    EXPECT_TRUE(platform::isCoveredMount(entries, 3)) << "the second tmpfs on /tmp hides the first";
    EXPECT_FALSE(platform::isCoveredMount(entries, 4));
    EXPECT_FALSE(platform::isCoveredMount(entries, 0));
}

TEST(MountInfo, ReadsTheSnapshotTable)
{
    zt::test::SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    std::vector<MountEntry> entries;
    ASSERT_TRUE(platform::readMountTable(entries));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().mountPoint, "/");
    EXPECT_EQ(entries.front().source, "/dev/nvme0n1p1");
}

} // namespace
