/*
 * Tests the search for installed copies of the program and the report built from them. Each test
 * points the system root at a snapshot or a built tree, then checks what FindInstalledCopies reads
 * from the dpkg database. It also checks the exact CRLF layout of GetInstalledPackagesText and
 * InstalledCopiesText: a count line, then one block per copy with the package label, version,
 * name, location and folder content. NamesOf turns a folder listing into a set, so the order of
 * entries does not matter.
 */
#include "sysinfo/SysinfoInstalledCopies.h"

#include "QStringPrinter.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

// Splits a listing such as "x, y, " into the parts "x", "y" and "", and returns {x, y}. The empty
// last part comes from the trailing separator; it is checked and then left out.
std::set<QString> NamesOf(const QString& folderContent)
{
    std::set<QString> names;
    const QStringList parts = folderContent.split(QStringLiteral(", "));
    EXPECT_TRUE(parts.last().isEmpty()) << "every name is followed by \", \"";
    // The bound i + 1 < size stops before the empty last part. An empty input splits into one
    // empty part, so it gives no names.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        names.insert(parts[i]);
    return names;
}

// Only the program's own present packages count: not a removed one that left
// its configuration, not another package whose name merely holds the
// program's. The location is the folder of the program's file, not of the
// link to it.
TEST(InstalledCopies, SnapshotPackageDatabase)
{
    SystemRoot root(zt::test::testDataPath(QStringLiteral("sysroot-debian12")));
    const std::vector<InstalledCopy> copies = FindInstalledCopies();
    ASSERT_EQ(copies.size(), 1u);
    const InstalledCopy& copy = copies[0];
    // Kind 1 is reported as "Package: INNO" further down, and Kind 0 as "MSS" in ReportText.
    EXPECT_EQ(copy.Kind, 1);
    EXPECT_EQ(copy.KeyName, QStringLiteral("zentrovo"));
    EXPECT_EQ(copy.Version, QStringLiteral("13.0.4-1"));
    EXPECT_EQ(copy.Name, QStringLiteral("zentrovo"));
    EXPECT_EQ(copy.Location, QStringLiteral("/opt/zentrovo"));
    const std::set<QString> expected = {"Lang", "Misc1.lib", "Themes.lib", "installed.marker", "zentrovo"};
    EXPECT_EQ(NamesOf(copy.FolderContent), expected) << "what the folder holds, its sub-folders not entered";

    // The text starts non-empty to show that GetInstalledPackagesText replaces it rather than
    // appending to it.
    QString text = QStringLiteral("replaced");
    GetInstalledPackagesText(text);
    EXPECT_EQ(text, QStringLiteral("1 ZTV installs détected:\r\n\r\n"
                                   "Package: INNO\r\n"
                                   "Version: 13.0.4-1\r\n"
                                   "Name: zentrovo\r\n"
                                   "InstallLocation: /opt/zentrovo\r\n"
                                   "InstallDirContent: ")
                        + copy.FolderContent + QStringLiteral("\r\n\r\n"));
}

TEST(InstalledCopies, ReportText)
{
    // An empty list still gives the count line and the blank line after it.
    EXPECT_EQ(InstalledCopiesText({}), QStringLiteral("0 ZTV installs détected:\r\n\r\n"));

    InstalledCopy installer;
    installer.Version = QStringLiteral("13.0.4-1");
    installer.Name = QStringLiteral("zentrovo");
    installer.Location = QStringLiteral("/opt/zentrovo");
    installer.FolderContent = QStringLiteral("a.txt, b.dll, ");
    // A copy with only Kind set still prints every label, each followed by an empty value.
    InstalledCopy store;
    store.Kind = 0;
    EXPECT_EQ(InstalledCopiesText({installer, store}),
              QStringLiteral("2 ZTV installs détected:\r\n\r\n"
                             "Package: INNO\r\nVersion: 13.0.4-1\r\nName: zentrovo\r\nInstallLocation: /opt/zentrovo\r\n"
                             "InstallDirContent: a.txt, b.dll, \r\n\r\n"
                             "Package: MSS\r\nVersion: \r\nName: \r\nInstallLocation: \r\nInstallDirContent: \r\n\r\n"));
}

// A package whose file list is missing or names no program file gets no
// location, and no folder is listed for it (not the root, as an empty
// location would). A foreign architecture keeps its list as "name:arch".
TEST(InstalledCopies, LocationFromTheFileList)
{
    SystemTree tree;
    tree.write(QStringLiteral("/var/lib/dpkg/status"),
               "Package: zentrovo\nStatus: install ok installed\nArchitecture: i386\nVersion: 13.0.4-1\n\n"
               "Package: zentrovo-beta\nStatus: install ok unpacked\nVersion: 13.1.0\n\n"
               "Package: zentrovo-docs\nStatus: install ok installed\nVersion: 13.0.4-1\n");
    // The list file carries the ":i386" suffix, which matches the Architecture field of its status
    // entry.
    tree.write(QStringLiteral("/var/lib/dpkg/info/zentrovo:i386.list"), "/opt\n/opt/ztv\n/opt/ztv/zentrovo\n");
    tree.write(QStringLiteral("/opt/ztv/zentrovo"), "ELF");
    tree.write(QStringLiteral("/var/lib/dpkg/info/zentrovo-docs.list"), "/usr/share/doc/zentrovo-docs/README\n");
    tree.write(QStringLiteral("/usr/share/doc/zentrovo-docs/README"), "read me");
    SystemRoot root(tree.path());

    const std::vector<InstalledCopy> copies = FindInstalledCopies();
    // All three status entries come back, the unpacked beta included. Only the first has a list
    // naming an existing program file.
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0].Location, QStringLiteral("/opt/ztv"));
    EXPECT_EQ(copies[0].FolderContent, QStringLiteral("zentrovo, "));
    for (size_t i = 1; i < copies.size(); ++i) {
        SCOPED_TRACE(copies[i].KeyName.toStdString());
        EXPECT_EQ(copies[i].Location, QString());
        EXPECT_EQ(copies[i].FolderContent, QString());
    }
    // Index 1 is zentrovo-beta, so the test relies on the copies keeping the order of the status
    // file.
    EXPECT_EQ(copies[1].Version, QStringLiteral("13.1.0"));
}

TEST(InstalledCopies, NoPackageDatabase)
{
    SystemTree tree;
    SystemRoot root(tree.path());
    QString text;
    // With no dpkg status file, the report holds only the zero count line.
    GetInstalledPackagesText(text);
    EXPECT_EQ(text, QStringLiteral("0 ZTV installs détected:\r\n\r\n"));
}

} // namespace
