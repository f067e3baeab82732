/*
 * Checks SysInfo, the record kept for one volume, against the sysroot-debian12 snapshot, and
 * checks a few helpers that read no machine. Each test that reads the machine first builds a
 * SystemRoot over the snapshot, so every SysInfo made while it lives describes the snapshot's
 * volumes. One loop runs the field checks for each row of a volume table. Other tests check single
 * facts, which steps log and which are skipped, the negation of huge free-space answers, the SSD
 * guess and the drive and bus type texts.
 */
#include "sysinfo/SysinfoDisk.h"

#include "QStringPrinter.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using zt::test::LogCapture;
using zt::test::SystemRoot;

// Folder of the sysroot-debian12 test data, used by every test here that reads the machine.
QString snapshot()
{
    return zt::test::testDataPath(QStringLiteral("sysroot-debian12"));
}

// One volume of the snapshot machine and what the record must say of it.
struct Volume {
    // Any path on the volume; the record's Drive is the mount point holding it, e.g.
    // /home/u/Photos/a.jpg gives /home.
    const char* path;
    const char* drive;
    uint32_t driveType;
    int32_t busType;
    bool removable;
    bool remote;
    // trim and ssd use -1 for unknown: the network mount has both at -1, the RAM disk only trim.
    int32_t trim;
    int32_t ssd;
    bool mounted;
    // Chooses the checks at the loop's end: a real size with the free space inside it, or zeros
    // for the network mount and the empty optical drive.
    bool hasSize;
    // -1 where no disk backs the volume, as for the RAM disk, and 0 for the network mount.
    int32_t diskNumber;
    const char* fileSystem;
    const char* volumeName;
    const char* vendor;
    const char* product;
    const char* revision;
    const char* serial;
};

TEST(DiskInfo, SnapshotVolumes)
{
    SystemRoot root(snapshot());
    // Both NVMe partitions expect this one number, as both lie on the same disk.
    const int32_t nvme = DiskNumberOfDevice(259, 0);
    const Volume volumes[] = {
        // NVMe disk, two partitions
        {"/", "/", DRIVE_FIXED, BusTypeNvme, false, false, 1, 1, true, true, nvme, "ext4", "", "",
         "Samsung SSD 980 PRO 1TB", "5B2QGXA7", "S5GXNF0R123456A"},
        {"/home/u/Photos/a.jpg", "/home", DRIVE_FIXED, BusTypeNvme, false, false, 1, 1, true, true, nvme, "ext4",
         "home", "", "Samsung SSD 980 PRO 1TB", "5B2QGXA7", "S5GXNF0R123456A"},
        // SATA SSD: serial from udev, label with an escaped blank
        {"/data/x", "/data", DRIVE_FIXED, BusTypeSata, false, false, 1, 1, true, true, DiskNumberOfDevice(8, 0),
         "ext4", "my data", "ATA", "Samsung SSD 870", "2B6Q", "S6PUNX0R123456A"},
        // rotating disk, mounted read-only
        {"/srv/archive", "/srv/archive", DRIVE_FIXED, BusTypeSata, false, false, 0, 0, true, true,
         DiskNumberOfDevice(8, 16), "xfs", "", "ATA", "WDC WD40EFRX-68N", "0A82", ""},
        // USB stick
        {"/media/u/STICK/DCIM", "/media/u/STICK", DRIVE_REMOVABLE, BusTypeUsb, true, false, 0, 0, true, true,
         DiskNumberOfDevice(8, 32), "vfat", "STICK", "SanDisk", "Ultra", "1.00", "4C530001230101112345"},
        // network mount: its type and what it mounts, nothing asked of it
        {"/mnt/nas/2020", "/mnt/nas", DRIVE_REMOTE, 0, false, true, -1, -1, true, false, 0, "", "//nas/photos", "",
         "", "", ""},
        // RAM disk
        {"/tmp/x", "/tmp", DRIVE_RAMDISK, 0, false, false, -1, 0, true, true, -1, "tmpfs", "", "", "", "", ""},
        // empty optical drive: the device is known, the volume is not
        {"/dev/sr0", "/dev/sr0", DRIVE_CDROM, BusTypeSata, true, false, -1, 0, false, false, DiskNumberOfDevice(11, 0),
         "", "", "HL-DT-ST", "DVDRAM GH24NSD1", "LG00", ""},
    };
    for (const Volume& v : volumes) {
        SCOPED_TRACE(v.path);
        // The constructor fills the record from the path alone; the trace above tags each failure
        // below with that path.
        const SysInfo info{QString::fromUtf8(v.path)};
        EXPECT_EQ(info.Drive, QString::fromUtf8(v.drive));
        EXPECT_EQ(info.DriveType, v.driveType);
        EXPECT_EQ(info.BusType, v.busType);
        EXPECT_EQ(info.bRemovableMedia, v.removable);
        // remote is no field of the record: it is derived from the drive type.
        EXPECT_EQ(info.DriveType == DRIVE_REMOTE, v.remote);
        EXPECT_EQ(info.TrimState, v.trim);
        EXPECT_EQ(info.IsSSD(), v.ssd);
        EXPECT_EQ(info.bMounted, v.mounted);
        EXPECT_EQ(info.DiskNumber, v.diskNumber);
        EXPECT_EQ(info.FileSystemName, QString::fromUtf8(v.fileSystem));
        EXPECT_EQ(info.VolumeName, QString::fromUtf8(v.volumeName));
        EXPECT_EQ(info.VendorId, QString::fromUtf8(v.vendor));
        EXPECT_EQ(info.ProductId, QString::fromUtf8(v.product));
        EXPECT_EQ(info.ProductRevision, QString::fromUtf8(v.revision));
        EXPECT_EQ(info.SerialNumber, QString::fromUtf8(v.serial));
        if (v.hasSize) {
            EXPECT_GT(info.TotalBytes, 0);
            EXPECT_GE(info.TotalFreeBytes, 0);
            EXPECT_LE(info.TotalFreeBytes, info.TotalBytes);
            // Widened to int64 before multiplying, so the cluster size product cannot wrap in 32
            // bits.
            EXPECT_GT(int64_t(info.SectorsPerCluster) * info.BytesPerSector, 0);
            EXPECT_GT(info.TotalNumberOfClusters, 0u);
        } else {
            // With no volume to ask, both totals stay at zero.
            EXPECT_EQ(info.TotalBytes, 0);
            EXPECT_EQ(info.TotalFreeBytes, 0);
        }
    }
}

TEST(DiskInfo, VolumeFacts)
{
    SystemRoot root(snapshot());
    // In the snapshot /srv/archive is mounted read-only and /data is not.
    EXPECT_TRUE(SysInfo(QStringLiteral("/srv/archive")).bReadOnlyVolume);
    EXPECT_FALSE(SysInfo(QStringLiteral("/data")).bReadOnlyVolume);
    // The volume serial of /data is the device number of its partition, 8:1, not that of the whole
    // disk, 8:0.
    EXPECT_EQ(SysInfo(QStringLiteral("/data")).VolumeSerialNumber, uint32_t(DiskNumberOfDevice(8, 1)));
    EXPECT_TRUE(SysInfo(QStringLiteral("/data")).bCommandQueueing);
    EXPECT_TRUE(SysInfo(QStringLiteral("/")).bCommandQueueing) << "NVMe queues by design";
    EXPECT_FALSE(SysInfo(QStringLiteral("/media/u/STICK")).bCommandQueueing);
    // A mounted device path resolves to the mount that uses it, so /dev/sdc1 reports the stick's
    // mount point.
    EXPECT_EQ(SysInfo(QStringLiteral("/dev/sdc1")).Drive, QStringLiteral("/media/u/STICK"))
        << "a mounted device stands for its mount";
    // Mount points match whole folder names: /srv/archive2 is not under /srv/archive, so it falls
    // back to /.
    EXPECT_EQ(SysInfo(QStringLiteral("/srv/archive2")).Drive, QStringLiteral("/")) << "whole folder names";
    EXPECT_EQ(SysInfo(QStringLiteral("relative/path")).DriveType, DRIVE_NO_ROOT_DIR);
}

TEST(DiskInfo, EachFailingStepIsLoggedAndTheRestKept)
{
    SystemRoot root(snapshot());
    LogCapture log;

    SysInfo network(QStringLiteral("/mnt/nas"));
    // The network mount is only typed, so no step logged under File:"SysInfo" runs.
    EXPECT_EQ(log.count(QStringLiteral("File:\"SysInfo\"")), 0) << "nothing is asked of a network mount";

    SysInfo ram(QStringLiteral("/tmp"));
    // The RAM disk's disk query fails and is logged once, with the volume in the dump; the record
    // is still built.
    EXPECT_EQ(log.count(QStringLiteral("Fct:\"RetrieveData\"\r\nDesc: Error Getting Disk Info.\r\n")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Dump: [Volume=/tmp]")), 1);

    SysInfo optical(QStringLiteral("/dev/sr0"));
    // Construction already ran the queries once; this explicit call returns 21, which the message
    // names not ready, and logs the volume step again, so the count below is 2.
    EXPECT_EQ(optical.RetrieveData(), 21u) << "not ready";
    EXPECT_EQ(log.count(QStringLiteral("Fct:\"RetrieveVolumeInformation\"\r\nDesc: Error Getting Disk Info.\r\n")), 2);
    // No TRIM step is logged for the optical drive, yet the drive type and product read before the
    // failure are kept.
    EXPECT_EQ(log.count(QStringLiteral("RetriveTrim")), 0) << "no TRIM question for an optical drive";
    EXPECT_EQ(optical.DriveType, DRIVE_CDROM);
    EXPECT_EQ(optical.ProductId, QStringLiteral("DVDRAM GH24NSD1"));
}

TEST(DiskInfo, HugeFreeSpaceAnswersAreNegated)
{
    LogCapture log;
    // Values up to the largest int64 pass through unchanged and nothing is logged.
    for (const uint64_t fine : {uint64_t(0), uint64_t(4096), uint64_t(std::numeric_limits<int64_t>::max())})
        EXPECT_EQ(WorkaroundISSUE20250124(fine), int64_t(fine));
    EXPECT_EQ(log.count(QStringLiteral("ISSUE20250124")), 0);

    // The largest uint64 minus 4095 is 18446744073709547520; read as int64 that is -4096, which is
    // negated to 4096 and logged as one DebugRel entry holding the raw and returned values.
    EXPECT_EQ(WorkaroundISSUE20250124(std::numeric_limits<uint64_t>::max() - 4095), 4096);
    EXPECT_EQ(log.count(QStringLiteral("[DebugRel]")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Fct:\"WorkaroundISSUE20250124\"\r\nDesc: ISSUE20250124\r\n")), 1);
    EXPECT_EQ(log.count(QStringLiteral("WorkaroundISSUE2025012418446744073709547520=>4096")), 1);
}

TEST(DiskInfo, SolidStateGuess)
{
    // Builds a blank record, sets only the inputs IsSSD reads and returns its answer: 1 yes, 0 no,
    // -1 unknown.
    const auto guess = [](uint32_t type, bool mounted, int32_t rotational, int32_t trim, const char* product) {
        SysInfo info;
        info.DriveType = type;
        info.bMounted = mounted;
        info.Rotational = rotational;
        info.TrimState = trim;
        info.ProductId = QString::fromUtf8(product);
        return info.IsSSD();
    };
    EXPECT_EQ(guess(DRIVE_FIXED, true, 0, 0, ""), 1) << "no seek penalty";
    // With rotation 1, TRIM decides: 0 gives no SSD even when the name says SSD, and 1 gives SSD.
    // Only when both are unknown does the product name decide, and an unmatched name stays -1.
    EXPECT_EQ(guess(DRIVE_FIXED, true, 1, 0, "Some SSD"), 0) << "TRIM off decides before the name";
    EXPECT_EQ(guess(DRIVE_FIXED, true, 1, 1, ""), 1);
    EXPECT_EQ(guess(DRIVE_FIXED, true, -1, -1, "kingston a400"), 1) << "names compare upper-cased";
    EXPECT_EQ(guess(DRIVE_FIXED, true, -1, -1, "WDC WD40EFRX"), -1);
    // Unmounted, optical and RAM drives answer 0 whatever the other inputs say.
    EXPECT_EQ(guess(DRIVE_FIXED, false, 0, 1, "SSD"), 0) << "unmounted";
    EXPECT_EQ(guess(DRIVE_CDROM, true, 0, 1, "SSD"), 0);
    EXPECT_EQ(guess(DRIVE_RAMDISK, true, 0, 1, "SSD"), 0);
}

TEST(DiskInfo, TypeAndBusTexts)
{
    // A known code gives its name; 0 shows its number, while 7 shows a question mark.
    EXPECT_EQ(DriveTypeText(0), QStringLiteral("??? (Type 0)"));
    EXPECT_EQ(DriveTypeText(2), QStringLiteral("REMOVABLE"));
    EXPECT_EQ(DriveTypeText(6), QStringLiteral("RAMDISK"));
    EXPECT_EQ(DriveTypeText(7), QStringLiteral("??? (Type ?)"));
    EXPECT_EQ(BusTypeText(7), QStringLiteral("USB bus"));
    EXPECT_EQ(BusTypeText(15), QStringLiteral("File Backed Virtual bus"));
    EXPECT_EQ(BusTypeText(17), QStringLiteral("Nvme bus"));
    EXPECT_EQ(BusTypeText(21), QStringLiteral("Max bus"));
    // 0, the gap from 18 to 20, 22 and negatives all give Unknown bus.
    for (const int32_t unknown : {0, 18, 19, 20, 22, -1})
        EXPECT_EQ(BusTypeText(unknown), QStringLiteral("Unknown bus")) << unknown;
}

} // namespace
