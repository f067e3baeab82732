/*
 * Checks the edition texts: Windows version names from a numeric code, the Linux system line read
 * from os-release and the kernel release, and the install date taken from the birth time of the
 * system root.
 */
#include "sysinfo/SysinfoEdition.h"

#include "QStringPrinter.h"
#include "foundation/LibclassDates.h"
#include "support/SystemRoot.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

TEST(Edition, WindowsVersionNames)
{
    const std::tuple<int32_t, bool, const char*> cases[] = {
        {256, false, "Windows XP"},         {259, false, "Windows XP SP3"},   {514, false, "Windows Vista SP2"},
        {1025, false, "Windows 7 SP1"},     {2049, false, "Windows 8.1"},     {4096, false, "Windows 10"},
        {4096, true, "Windows 10 (Server)"}, {8192, false, "Windows 11"},     {16384, false, "Windows 12"},
        {3, false, "Windows ???"},          {0, true, "Windows ??? (Server)"},
    };
    for (const auto& [code, server, name] : cases)
        EXPECT_EQ(WindowsVersionName(code, server), QLatin1String(name)) << code;
}

TEST(Edition, SystemLine)
{
    {
        SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
        QString text = QStringLiteral("replaced");
        // The text is replaced, not appended to.
        GetWindowsEditionText(text);
        // The fields are pretty name, kernel release, variant, an empty field and the bitness.
        EXPECT_EQ(text, QStringLiteral("Debian GNU/Linux 12 (bookworm)|6.1.0-18-amd64|||64 bits"));
    }
    {
        SystemTree tree;
        tree.write(QStringLiteral("/etc/os-release"),
                   "NAME=\"Fedora Linux\"\nPRETTY_NAME=\"Fedora Linux 39 (Workstation Edition)\"\n"
                   "VARIANT=\"Workstation Edition\"\n");
        // The newline ending the kernel release file is not kept.
        tree.write(QStringLiteral("/proc/sys/kernel/osrelease"), "6.5.6-300.fc39.x86_64\n");
        SystemRoot root(tree.path());
        QString text;
        GetWindowsEditionText(text);
        EXPECT_EQ(text, QStringLiteral("Fedora Linux 39 (Workstation Edition)|6.5.6-300.fc39.x86_64|"
                                       "Workstation Edition||64 bits"));
    }
    // Nothing readable: every field keeps its place.
    SystemTree tree;
    SystemRoot root(tree.path());
    QString text;
    GetWindowsEditionText(text);
    // With nothing readable, the name falls back to Linux and the other fields stay empty.
    EXPECT_EQ(text, QStringLiteral("Linux||||64 bits"));
}

// The system's install date is when its root folder was made: a system root
// made by the test was installed just now.
TEST(Edition, InstallDateIsTheBirthOfTheRoot)
{
    SystemTree tree;
    SystemRoot root(tree.path());
    QString text = QStringLiteral("old");
    const int64_t installed = GetWindowsInstallDate(&text);
    // 0 means no birth time is kept; the text is then cleared and the rest of the test is skipped.
    if (installed == 0) {
        EXPECT_EQ(text, QString()) << "no birth time kept: no date";
        GTEST_SKIP() << "this file system keeps no birth time";
    }
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    EXPECT_LE(installed, now);
    // The tree was just made, so its birth lies within the last 600 seconds.
    EXPECT_GT(installed, now - 600);
    const uint32_t seconds = uint32_t(installed);
    EXPECT_EQ(text, UnixTimeText(&seconds, 1, false));
    // The text is the UTC date as yyyy/MM/dd, the same text UnixTimeText gives for these seconds.
    EXPECT_EQ(text, QDateTime::fromSecsSinceEpoch(installed, Qt::UTC).toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(GetWindowsInstallDate(), installed) << "the text is optional";
}

} // namespace
