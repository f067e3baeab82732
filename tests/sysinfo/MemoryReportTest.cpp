/*
 * Tests the memory status report. FormatMemoryStatusText turns MemoryFigures into eleven
 * CRLF-ended lines, each a label, '=', tabs, a value and a unit. GetMemoryStatusText reads those
 * figures from system files under the root named by ZENTROVO_SYSROOT. The tests cover unit
 * conversion and rounding from fixed figures, a snapshot machine, an empty root that gives zeros,
 * and the live machine.
 */
#include "sysinfo/SysinfoMemory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Splits on CRLF; the final line break leaves an empty last part, which is checked and removed.
QStringList reportLines(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString()) << "the report ends with a line break";
    return lines;
}

// Lines joined for a readable failure message.
std::string shown(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Points the system root somewhere else for the life of the object.
class SystemRoot {
public:
    // setenv overwrites any value already set, and the destructor unsets the variable rather than
    // restoring an earlier value.
    explicit SystemRoot(const QString& root) { ::setenv("ZENTROVO_SYSROOT", root.toUtf8().constData(), 1); }
    ~SystemRoot() { ::unsetenv("ZENTROVO_SYSROOT"); }
};

QString testData(const char* name)
{
    // The data folder comes from ZENTROVO_TEST_DATA; if that is unset, the path becomes "/name".
    return qEnvironmentVariable("ZENTROVO_TEST_DATA") + QLatin1Char('/') + QLatin1String(name);
}

TEST(MemoryReport, LabelsUnitsAndRounding)
{
    MemoryFigures f;
    f.PageSize = 4096;
    f.CommitTotal = 1023;          // under 1024 pages shows as 0
    f.CommitLimit = 1025;          // rounds down to a whole page multiple
    f.CommitPeak = 0;
    f.PhysicalTotal = 4194304;     // 16 GiB in 4 KiB pages
    f.PhysicalAvailable = 2048;
    f.MemoryLoad = 37;
    f.TotalPhys = 17179869184;
    f.AvailPhys = 1023;            // below a kilobyte
    f.TotalPageFile = 2049;        // rounds down
    f.AvailPageFile = 0;
    // PagefileUsage is in bytes: 123456789 / 1024 = 120563.3, shown as 120563. Its line alone has
    // no tabs after the '='.
    f.PagefileUsage = 123456789;

    // Physical page counts are scaled by PageSize: 4194304 pages × 4 kB gives 16777216 kB.
    // TotalPhys is in bytes, and 17179869184 / 1024 gives the same figure.
    const QString text = FormatMemoryStatusText(f);
    const QStringList expected = {
        "CommitTotal=\t\t0 kB",
        "CommitLimit=\t\t4096 kB",
        "CommitPeak=\t\t\t0 kB",
        "PhysicalTotal=\t\t16777216 kB",
        "PhysicalAvailable=\t8192 kB",
        "MemoryLoad=\t\t\t37 %",
        "TotalPhys=\t\t\t16777216 kB",
        "AvailPhys=\t\t\t0 kB",
        "TotalPageFile=\t\t2 kB",
        "AvailPageFile=\t\t0 kB",
        "PagefileUsage=120563 kB",
    };
    EXPECT_EQ(shown(reportLines(text)), shown(expected));
}

TEST(MemoryReport, FromSystemSnapshot)
{
    SystemRoot root(testData("sysroot-debian12"));
    // The snapshot's block 1 figures are whole multiples of 64 MiB, so they
    // read the same at any page size.
    const QStringList expected = {
        "CommitTotal=\t\t5242880 kB",
        "CommitLimit=\t\t10485760 kB",
        "CommitPeak=\t\t\t0 kB",
        "PhysicalTotal=\t\t16777216 kB",
        "PhysicalAvailable=\t8388608 kB",
        "MemoryLoad=\t\t\t50 %",
        "TotalPhys=\t\t\t16777216 kB",
        "AvailPhys=\t\t\t8388608 kB",
        "TotalPageFile=\t\t2097152 kB",
        "AvailPageFile=\t\t2000001 kB",
        "PagefileUsage=182345 kB",
    };
    EXPECT_EQ(shown(reportLines(GetMemoryStatusText())), shown(expected));
}

TEST(MemoryReport, UnreadableFilesGiveZeros)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    SystemRoot root(empty.path());
    const QStringList lines = reportLines(GetMemoryStatusText());
    // Even when nothing can be read, all eleven lines are still written.
    ASSERT_EQ(lines.size(), 11);
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral("=0 ")) || line.contains(QStringLiteral("\t0 "))) << line.toStdString();
}

TEST(MemoryReport, ThisMachine)
{
    const QStringList lines = reportLines(GetMemoryStatusText());
    ASSERT_EQ(lines.size(), 11);
    EXPECT_FALSE(lines[3].startsWith(QStringLiteral("PhysicalTotal=\t\t0 "))) << lines[3].toStdString();
    // Only non-zero values are checked, since the live figures change from run to run.
    EXPECT_FALSE(lines[10].startsWith(QStringLiteral("PagefileUsage=0 "))) << "a running process has committed memory";
}

} // namespace
