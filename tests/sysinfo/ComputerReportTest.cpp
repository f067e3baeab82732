/*
 * Checks the computer report against the debian12 system snapshot and against an empty tree, using
 * SystemRoot to point the system root at each. The CPU line is matched by pattern, because its
 * core counts come from the running machine. The lines after it are compared exactly. The Disks
 * and summary tail is rebuilt from AnalyseDisks and BuildSupportSummary, with sizes masked. Other
 * cases make one source throw, read the report back from the log, and check that every label
 * survives when nothing can be read.
 */
#include "sysinfo/SysinfoComputerReport.h"

#include "QStringPrinter.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenPaths.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"
#include "sysinfo/SysinfoDriveAnalysis.h"
#include "sysinfo/SysinfoLanguage.h"
#include "sysinfo/SysinfoSupportSummary.h"
#include "sysinfo/SysinfoUser.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using zt::test::LogCapture;
using zt::test::SystemRoot;

QString snapshot()
{
    return zt::test::testDataPath(QStringLiteral("sysroot-debian12"));
}

// The snapshot's sizes are the test machine's, and may move between two calls.
QString MaskedSizes(QString text)
{
    // Masks a number followed by a byte unit: "120 GB" becomes "#", but "8 GBytes." is left alone
    // because no word boundary follows its B.
    static const QRegularExpression sizes(QStringLiteral(R"(\d+ [KMGTP]?B\b)"));
    return text.replace(sizes, QStringLiteral("#"));
}

TEST(ComputerReport, SnapshotReport)
{
    SystemRoot root(snapshot());
    // The preset text must be gone afterwards, since the first line is matched from its very
    // start.
    QString report = QStringLiteral("replaced");
    GetComputerReport(report);
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 20);

    // The counts are the run's, computed once on whatever machine came first.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Intel\(R\) Core\(TM\) i7-6700 CPU @ 3\.40GHz, 3\.40 GHz, )"
                                                  R"(\d+/\d+ cores \(Physical/Logical\)$)"))
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    // This line depends on the user running the test, so it is built at run time instead of being
    // fixed.
    const QString account = QLatin1Char('"') + GetUserAccountName() + QLatin1Char('"')
                            + (IsUserAnAdmin() ? QStringLiteral(" is an administrator or run as administrator.")
                                               : QStringLiteral(" is an user."));
    const QStringList head = {
        QStringLiteral("RAM: available 8 GBytes. / 16 GBytes."),
        QStringLiteral("Computer name:") + GetComputerNameText(),
        QStringLiteral("MAC:559CC1074331"),
        QStringLiteral("IDS:B9C5EE6D0D076942"),
        QStringLiteral("WTG:"),
        QStringLiteral("MAC2:44E52709FC20"),
        QStringLiteral("MBSN:9BA242AAC8B4E82D"),
        account,
        QStringLiteral("ExeName:") + GetExeFileName(),
        QStringLiteral("Win:Debian GNU/Linux 12 (bookworm)|6.1.0-18-amd64|||64 bits"),
        QStringLiteral("Motherboard:(UEFI);MB=[ASUSTeK COMPUTER INC.;Z170-A;Rev 1.xx;]BIOS=[03/15/2018;3802]"),
        QStringLiteral("Primary/Sub language Identifier:") + GetUILanguageText(),
        QString(),
        QStringLiteral("Disks"),
        QStringLiteral("====="),
    };
    // These are the lines after the CPU line, compared one for one with head.
    EXPECT_EQ(lines.mid(1, head.size()), head);

    QString disks;
    AnalyseDisks(disks, false);
    // The tail overlaps head's last three lines, so the disk list must follow that heading
    // directly and the report must end with the summary and a single CRLF.
    const QString tail = QStringLiteral("\r\n\r\nDisks\r\n=====\r\n") + disks
                         + QStringLiteral("\r\n\r\nComputer Summary\r\n================\r\n") + BuildSupportSummary()
                         + QStringLiteral("\r\n");
    EXPECT_TRUE(MaskedSizes(report).endsWith(MaskedSizes(tail))) << report.toStdString();
}

TEST(ComputerReport, PhysicalMemoryText)
{
    SystemRoot root(snapshot());
    EXPECT_EQ(GetPhysicalMemoryText(), QStringLiteral("8 GBytes. / 16 GBytes."));
    zt::test::SystemTree tree;
    // In an empty tree no memory figures can be read, and both come back as zero.
    SystemRoot nothing(tree.path());
    EXPECT_EQ(GetPhysicalMemoryText(), QStringLiteral("0 KBytes. / 0 KBytes."));
}

// One failing source costs its own field: the report stays whole to its end.
TEST(ComputerReport, FailingSourceLeavesTheRestOfTheReport)
{
    SystemRoot root(snapshot());
    LogCapture log;
    // The run counters source is replaced by one that throws, and it is reset right after the
    // report so later tests do not get the throwing source.
    SetRunCountersSource([]() -> RunCounters {
        throw ExceptionEx(QStringLiteral("Test"), 1, QStringLiteral("Counters"), QStringLiteral("no counters"), 4,
                          QString(), -1);
    });
    QString report;
    GetComputerReport(report);
    SetRunCountersSource({});
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nComputer Summary\r\n================\r\nZTV:")));
    // The counters' field keeps its label with an empty value, and its error is logged only once.
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nNum Starts:\r\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("[HL-DT-ST|DVDRAM GH24NSD1|LG00|]\r\n\r\n"))) << report.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("no counters")), 1);
}

// The log of a run carries the report as the detail of its "Computer" line.
TEST(ComputerReport, LogCarriesTheReport)
{
    SystemRoot root(snapshot());
    LogCapture log;
    LogComputerReport();
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("Computer"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nMAC:559CC1074331\r\nIDS:B9C5EE6D0D076942\r\nWTG:\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\nComputer Summary\r\n================\r\n")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Local drives"))) << "the drive list of the detailed form";
}

TEST(ComputerReport, NothingReadableKeepsEveryLabel)
{
    zt::test::SystemTree tree;
    SystemRoot root(tree.path());
    QString report;
    GetComputerReport(report);
    // With nothing readable, each label stays in place with an empty or zeroed value, and the
    // Disks section is empty with the summary right after it.
    for (const char* label : {"\r\nRAM: available 0 KBytes. / 0 KBytes.", "\r\nComputer name:", "\r\nMAC:", "\r\nIDS:",
                              "\r\nWTG:\r\nMAC2:", "\r\nMBSN:", "\r\nExeName:", "\r\nWin:Linux||||",
                              "\r\nMotherboard:(BIOS);MB=[;;;]BIOS=[;]", "\r\nPrimary/Sub language Identifier:0x",
                              "\r\n\r\nDisks\r\n=====\r\n\r\n\r\nComputer Summary\r\n================\r\nZTV:"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(label))) << label;
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\nDisks:\r\n\r\n")));
}

} // namespace
