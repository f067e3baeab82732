/*
 * Checks AnalyseDisks, which appends one line ended by CR LF per drive root, in a short form or a
 * detailed form that also writes a log summary. On the snapshot, sizes come from folders of the
 * test machine, so MaskedSizes blanks them before comparing. The last test runs on the real
 * machine and checks only the shape of each line.
 */
#include "sysinfo/SysinfoDriveAnalysis.h"

#include "QStringPrinter.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using zt::test::LogCapture;
using zt::test::SystemRoot;

// The snapshot's mount points are folders of the test machine, so their
// sizes are the test machine's: they are masked as "#".
QString MaskedSizes(QString text)
{
    // Matches a number, a space and an optional size letter before B, e.g. 0 KB or 512 GB; each
    // match becomes #.
    static const QRegularExpression sizes(QStringLiteral(R"(\d+ [KMGTP]?B\b)"));
    static const QRegularExpression cluster(QStringLiteral(R"(\[Cluster size=\d+ bytes\])"));
    // Cluster size is masked on its own, because its lower-case unit bytes is not matched by the
    // size pattern.
    return text.replace(sizes, QStringLiteral("#")).replace(cluster, QStringLiteral("[Cluster size=#]"));
}

TEST(DriveAnalysis, SnapshotShortForm)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    // AnalyseDisks appends, so the heading given here stays in front.
    QString text = QStringLiteral("Disks:\r\n");
    AnalyseDisks(text, true);
    // Each line gives the root, then its type with the share for a remote drive, the SSD verdict,
    // a size and vendor|product|revision|serial.
    EXPECT_EQ(MaskedSizes(text),
              QStringLiteral("Disks:\r\n"
                             "/: FIXED[SSD][#][|Samsung SSD 980 PRO 1TB|5B2QGXA7|S5GXNF0R123456A]\r\n"
                             "/run: RAMDISK[No SSD][#][|||]\r\n"
                             "/home: FIXED[SSD][#][|Samsung SSD 980 PRO 1TB|5B2QGXA7|S5GXNF0R123456A]\r\n"
                             "/data: FIXED[SSD][#][ATA|Samsung SSD 870|2B6Q|S6PUNX0R123456A]\r\n"
                             "/srv/archive: FIXED[No SSD][#][ATA|WDC WD40EFRX-68N|0A82|]\r\n"
                             "/tmp: RAMDISK[No SSD][#][|||]\r\n"
                             "/mnt/nas: REMOTE(//nas/photos)[SSD undefined][#][|||]\r\n"
                             "/media/u/STICK: REMOVABLE[No SSD][#][SanDisk|Ultra|1.00|4C530001230101112345]\r\n"
                             "/dev/sr0: CDROM[No SSD][#][HL-DT-ST|DVDRAM GH24NSD1|LG00|]\r\n"));
}

TEST(DriveAnalysis, SnapshotDetailedFormAndItsLogLine)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    LogCapture log;
    QString text;
    AnalyseDisks(text, false);
    const QString tabs = QStringLiteral("\t\t\t\t");
    // The detailed form prints a disk number as major shifted left by 8 and OR-ed with minor:
    // 259:0 gives 66304, and /data's 8:0 gives 2048.
    const QString nvme = QString::number((259 << 8) | 0);
    // Detailed lines add the disk number, NCQ where queueing is on, the bus text, the mount state
    // with its file system, space and cluster size, then four tabs before the ids.
    const QStringList expected = {
        "/: FIXED[DiskNumber=" + nvme + "][SSD][NCQ][Nvme bus][Mounted-ext4][HD space=#/#][Cluster size=#]" + tabs
            + "[|Samsung SSD 980 PRO 1TB|5B2QGXA7|S5GXNF0R123456A]",
        "/run: RAMDISK[DiskNumber=-1][No SSD][Unknown bus][Mounted-tmpfs][HD space=#/#][Cluster size=#]" + tabs
            + "[|||]",
        "/home: FIXED[DiskNumber=" + nvme + "][SSD][NCQ][Nvme bus][Mounted-ext4][HD space=#/#][Cluster size=#]" + tabs
            + "[|Samsung SSD 980 PRO 1TB|5B2QGXA7|S5GXNF0R123456A]",
        "/data: FIXED[DiskNumber=2048][SSD][NCQ][SATA bus][Mounted-ext4][HD space=#/#][Cluster size=#]" + tabs
            + "[ATA|Samsung SSD 870|2B6Q|S6PUNX0R123456A]",
        "/srv/archive: FIXED[DiskNumber=2064][No SSD][NCQ][SATA bus][Mounted-xfs][HD space=#/#][Cluster size=#]"
            + tabs + "[ATA|WDC WD40EFRX-68N|0A82|]",
        "/tmp: RAMDISK[DiskNumber=-1][No SSD][Unknown bus][Mounted-tmpfs][HD space=#/#][Cluster size=#]" + tabs
            + "[|||]",
        // a network mount: its share, no disk, no device
        "/mnt/nas: REMOTE(//nas/photos)[DiskNumber=-1][SSD undefined][Unknown bus][Mounted-][HD space=#/#]"
        "[Cluster size=#]"
            + tabs + "[|||]",
        "/media/u/STICK: REMOVABLE[DiskNumber=2080][No SSD][USB bus][Mounted-vfat][HD space=#/#][Cluster size=#]"
            + tabs + "[SanDisk|Ultra|1.00|4C530001230101112345]",
        // an empty optical drive
        "/dev/sr0: CDROM[DiskNumber=-1][No SSD][SATA bus][Not_Mounted][HD space=#/#][Cluster size=#]" + tabs
            + "[HL-DT-ST|DVDRAM GH24NSD1|LG00|]",
    };
    EXPECT_EQ(MaskedSizes(text), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Checked on the unmasked text, since masking would hide these zeros.
    EXPECT_TRUE(text.contains(QStringLiteral("[HD space=0 KB/0 KB][Cluster size=0 bytes]")))
        << "drives without a volume show zero sizes";

    EXPECT_EQ(log.count(QStringLiteral("Local drives")), 1);
    // Each root in the log line is followed by one space, the last one included.
    EXPECT_EQ(log.count(QStringLiteral("# drives=9 Drives=/ /run /home /data /srv/archive /tmp /mnt/nas "
                                       "/media/u/STICK /dev/sr0 ")),
              1)
        << log.text().toStdString();
}

// On this machine: one line per drive root, in both forms.
TEST(DriveAnalysis, ThisMachineHasALinePerDrive)
{
    ::unsetenv("ZENTROVO_SYSROOT");
    // This machine's drives are not known in advance, so only the shape is checked: a leading /, a
    // closing ] and three | between the four ids. The empty last piece shows the trailing CR LF.
    for (const bool shortForm : {true, false}) {
        QString text;
        AnalyseDisks(text, shortForm);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].startsWith(QLatin1Char('/'))) << lines[i].toStdString();
            EXPECT_TRUE(lines[i].endsWith(QLatin1Char(']'))) << lines[i].toStdString();
            EXPECT_EQ(lines[i].count(QLatin1Char('|')), 3) << lines[i].toStdString();
        }
    }
}

} // namespace
