/*
 * Tests BuildSupportSummary, the CRLF-separated report of product, run counters, machine
 * identifiers, system, computer name, motherboard and disks. CountersSource installs a
 * RunCountersSource for one scope and clears it afterwards, so the counter lines come from a
 * lambda: fixed numbers, a throwing source, or none at all. The tests check the snapshot machine's
 * exact head and that a failing or missing source empties only its three fields. They also check
 * that an empty root still keeps every label in order.
 */
#include "sysinfo/SysinfoSupportSummary.h"

#include "QStringPrinter.h"
#include "foundation/ExceptionEx.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"
#include "sysinfo/SysinfoProduct.h"
#include "sysinfo/SysinfoUser.h"

#include <gtest/gtest.h>

namespace {

using zt::test::LogCapture;
using zt::test::SystemRoot;

// Hands the summary a counters source for the life of the object.
class CountersSource {
public:
    // The destructor installs an empty source, so code running after this scope sees no source.
    // Copying is deleted so that only one object clears what it installed.
    explicit CountersSource(RunCountersSource source) { SetRunCountersSource(std::move(source)); }
    ~CountersSource() { SetRunCountersSource({}); }
    CountersSource(const CountersSource&) = delete;
    CountersSource& operator=(const CountersSource&) = delete;
};

TEST(SupportSummary, SnapshotSummary)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    // The three values fill Num Starts, Num appli crash and Num thread crash in that order; -1 is
    // printed as it is.
    CountersSource counters([] { return RunCounters{7, 0, -1}; });
    const QString summary = BuildSupportSummary();
    // The product line is built with the same call the summary makes, so this test does not pin
    // down its text.
    const QString head = QStringLiteral("ZTV:") + GetProductText(1, true, QStringLiteral(" "), 3, true)
                         + QStringLiteral("\r\n"
                                          "Num Starts:7\r\n"
                                          "Num appli crash:0\r\n"
                                          "Num thread crash:-1\r\n"
                                          "MAC - IDS - WTG - MAC2 - MBSN: 559CC1074331 - B9C5EE6D0D076942 -  - "
                                          "44E52709FC20 - 9BA242AAC8B4E82D\r\n"
                                          "Win:Debian GNU/Linux 12 (bookworm)|6.1.0-18-amd64|||64 bits\r\n"
                                          "ComputerName:")
                         + GetComputerNameText()
                         + QStringLiteral("\r\n"
                                          "MB:(UEFI);MB=[ASUSTeK COMPUTER INC.;Z170-A;Rev 1.xx;]BIOS=[03/15/2018;3802]\r\n"
                                          "Disks:\r\n");
    ASSERT_TRUE(summary.startsWith(head)) << summary.toStdString();
    // The disk part is checked only by its line count and its two ends, since the middle depends
    // on the snapshot's disks.
    const QString disks = summary.mid(head.size());
    EXPECT_EQ(disks.count(QStringLiteral("\r\n")), 9) << "the short form, and no line break of its own after it";
    EXPECT_TRUE(disks.startsWith(QStringLiteral("/: FIXED[SSD][")));
    EXPECT_TRUE(disks.endsWith(QStringLiteral("/dev/sr0: CDROM[No SSD][0 KB][HL-DT-ST|DVDRAM GH24NSD1|LG00|]\r\n")));
}

// A failing source costs its own fields only: the summary goes with crash
// events, which must never go without it.
TEST(SupportSummary, FailingCountersLeaveTheirFieldsEmpty)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    LogCapture log;
    const QString failure = QStringLiteral("counters unreadable");
    // The source throws ExceptionEx. The summary must still produce every later line and log the
    // failure.
    CountersSource counters([&failure]() -> RunCounters {
        throw ExceptionEx(QStringLiteral("Test"), 1, QStringLiteral("Counters"), failure, 4, QString(), -1);
    });
    const QString summary = BuildSupportSummary();
    EXPECT_TRUE(summary.contains(QStringLiteral("\r\nNum Starts:\r\nNum appli crash:\r\nNum thread crash:\r\nMAC - IDS")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\r\nMB:(UEFI);MB=[")));
    EXPECT_TRUE(summary.contains(QStringLiteral("\r\nDisks:\r\n/: FIXED")));
    // LogCapture collects the log for this scope, so the failure text can be counted.
    EXPECT_EQ(log.count(failure), 1) << "the failure is logged";
}

TEST(SupportSummary, WithoutCountersSourceTheirFieldsAreEmpty)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    // No source is installed in this test, so the three counter fields must be empty.
    EXPECT_TRUE(BuildSupportSummary().contains(
        QStringLiteral("\r\nNum Starts:\r\nNum appli crash:\r\nNum thread crash:\r\n")));
}

// A machine that tells nothing still gets every label, in order.
TEST(SupportSummary, NothingReadableKeepsEveryLabel)
{
    zt::test::SystemTree tree;
    SystemRoot root(tree.path());
    CountersSource counters([] { return RunCounters{0, 0, 0}; });
    const QString summary = BuildSupportSummary();
    // Splitting on CRLF gives the nine label lines plus an empty part after the final line break.
    const QStringList lines = summary.split(QStringLiteral("\r\n"));
    const char* const labels[] = {"ZTV:ZTV v",         "Num Starts:0",  "Num appli crash:0",
                                  "Num thread crash:0", "MAC - IDS - WTG - MAC2 - MBSN: ", "Win:Linux||||",
                                  "ComputerName:",      "MB:(BIOS);MB=[;;;]BIOS=[;]",     "Disks:"};
    // Nine labels plus that empty part; any extra line would mean a drive was listed.
    ASSERT_EQ(lines.size(), qsizetype(std::size(labels)) + 1) << summary.toStdString();
    for (size_t i = 0; i < std::size(labels); ++i)
        EXPECT_TRUE(lines[qsizetype(i)].startsWith(QLatin1String(labels[i]))) << lines[qsizetype(i)].toStdString();
    EXPECT_EQ(lines.last(), QString()) << "no drives";
}

} // namespace
