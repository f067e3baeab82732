/*
 * Checks the version facts that the sysinfo code reports. Most cases build their own tree of
 * os-release and osrelease files, and a SystemRoot pointed at that tree makes the getters read it,
 * so each case sees only its own files. The Windows-facing getters are checked against fixed
 * values.
 */
#include "sysinfo/SysinfoVersion.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

TEST(Version, EveryWindows10BranchHolds)
{
    // Both the getter and the atomic OSVersionCode give 4096, and the bit width is 64 whatever the
    // machine.
    EXPECT_EQ(GetOSVersionCode(), 4096);
    EXPECT_EQ(OSVersionCode.load(), 4096);
    EXPECT_TRUE(OSVersionCode >= 4096);
    EXPECT_EQ(GetWindowsBits(), 64);
}

TEST(Version, DistributionAndKernelOfTheSnapshot)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    EXPECT_EQ(GetOSVersionName(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(GetOSBuildText(), QStringLiteral("6.1.0-18-amd64"));
    // The kernel release is packed as major<<16 plus minor<<8 plus patch. For 6.1.0 that is 393216
    // + 256 + 0 = 393472.
    EXPECT_EQ(GetWindowsBuildNumber(), (6 << 16) + (1 << 8) + 0);
}

TEST(Version, OsReleaseForms)
{
    // A null entry leaves that file out of the tree. Quoted values lose their single or double
    // quotes, and backslash escapes are decoded. Blanks around a line are ignored, and NAME serves
    // when PRETTY_NAME is absent. The /usr/lib file serves when /etc has none, and with neither a
    // usable name nor any file the result is "Linux".
    const struct {
        const char* etc;   // nullptr: no /etc/os-release
        const char* usrLib;
        const char* name;
    } cases[] = {
        {"NAME=Fedora\nPRETTY_NAME='Fedora Linux 39 (Workstation Edition)'\n", nullptr,
         "Fedora Linux 39 (Workstation Edition)"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$x\"\n", nullptr, "Say \"hi\" \\ $x"},
        {"ID=arch\nNAME=Arch\n", nullptr, "Arch"},
        {"  PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"  \n", nullptr, "Ubuntu 22.04.4 LTS"},
        {nullptr, "PRETTY_NAME=\"openSUSE Tumbleweed\"\n", "openSUSE Tumbleweed"},
        {"ID=x\n", nullptr, "Linux"},
        {nullptr, nullptr, "Linux"},
    };
    for (const auto& c : cases) {
        SystemTree tree;
        if (c.etc)
            tree.write(QStringLiteral("/etc/os-release"), c.etc);
        if (c.usrLib)
            tree.write(QStringLiteral("/usr/lib/os-release"), c.usrLib);
        SystemRoot root(tree.path());
        EXPECT_EQ(GetOSVersionName(), QString::fromUtf8(c.name)) << (c.etc ? c.etc : c.usrLib ? c.usrLib : "none");
    }
}

TEST(Version, KernelReleaseNumbers)
{
    const struct {
        const char* release;
        int32_t number;
    } cases[] = {
        {"6.18.44-fc-v1607", (6 << 16) + (18 << 8) + 44},
        {"5.15.300", (5 << 16) + (15 << 8) + 255},
        {"6.8", (6 << 16) + (8 << 8)},
        {"unknown", 0},
    };
    for (const auto& c : cases) {
        SystemTree tree;
        tree.write(QStringLiteral("/proc/sys/kernel/osrelease"), QByteArray(c.release) + "\n");
        SystemRoot root(tree.path());
        EXPECT_EQ(GetWindowsBuildNumber(), c.number) << c.release;
    }
    // With no osrelease file at all, the number is 0 and the build text is empty.
    SystemTree empty;
    SystemRoot root(empty.path());
    EXPECT_EQ(GetWindowsBuildNumber(), 0);
    EXPECT_EQ(GetOSBuildText(), QString());
}

TEST(Version, ThisMachineNamesItsDistribution)
{
    ::unsetenv("ZENTROVO_SYSROOT");
    QFile osRelease(QStringLiteral("/etc/os-release"));
    if (!osRelease.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no /etc/os-release";
    const QByteArray content = osRelease.readAll();
    const qsizetype at = content.indexOf("PRETTY_NAME=");
    if (at >= 0) {
        const QString name = GetOSVersionName();
        EXPECT_FALSE(name.isEmpty());
        // The reported name must follow PRETTY_NAME= either inside a double quote or bare,
        // whichever way the file wrote it.
        EXPECT_TRUE(content.mid(at).startsWith("PRETTY_NAME=\"" + name.toUtf8()) ||
                    content.mid(at).startsWith("PRETTY_NAME=" + name.toUtf8()));
    }
    EXPECT_GT(GetWindowsBuildNumber(), 0);
}

} // namespace
