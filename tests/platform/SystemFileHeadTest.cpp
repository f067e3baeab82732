/*
 * Tests the system file readers against a snapshot tree set as the system root: readSystemFileHead
 * stops at its bound and at a NUL, empties its output on failure and tells a missing file from a
 * missing folder; resolveSystemLink, systemPathExists and listSystemFolder keep links inside the
 * snapshot; and with no root set, links of the running machine resolve.
 */
#include "platform/SystemFiles.h"

#include "platform/WinErrors.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using zt::test::SystemRoot;
using zt::test::SystemTree;

// Device attribute texts come from files the program does not control: a
// reader must stop at its bound and at a NUL, never run past either.
TEST(SystemFileHead, StopsAtTheBoundAndAtANul)
{
    SystemTree tree;
    tree.write(QStringLiteral("/sys/model"), QByteArray(100000, 'A'));
    // The length is given so that the NUL and the bytes after it are written too.
    tree.write(QStringLiteral("/sys/serial"), QByteArray("ABC\0DEF\n", 8));
    tree.write(QStringLiteral("/sys/empty"), QByteArray());
    SystemRoot root(tree.path());

    QByteArray value;
    EXPECT_EQ(platform::readSystemFileHead(QStringLiteral("/sys/model"), value, 256), 0u);
    // The 100000-byte file is cut to the bound of 256.
    EXPECT_EQ(value, QByteArray(256, 'A'));
    EXPECT_EQ(platform::readSystemFileHead(QStringLiteral("/sys/serial"), value, 256), 0u);
    EXPECT_EQ(value, "ABC");
    EXPECT_EQ(platform::readSystemFileHead(QStringLiteral("/sys/empty"), value, 256), 0u);
    EXPECT_TRUE(value.isEmpty());

    // A stale value shows that a failed read empties the output.
    value = "stale";
    EXPECT_EQ(platform::readSystemFileHead(QStringLiteral("/sys/missing"), value),
              uint32_t(platform::kErrorFileNotFound));
    EXPECT_TRUE(value.isEmpty());
    // A missing folder above the file gives path-not-found, not file-not-found.
    EXPECT_EQ(platform::readSystemFileHead(QStringLiteral("/nowhere/missing"), value),
              uint32_t(platform::kErrorPathNotFound));
}

TEST(SystemFileHead, LinksResolveInsideTheRootOnly)
{
    SystemTree tree;
    tree.write(QStringLiteral("/sys/devices/pci0/block/sda/dev"), "8:0\n");
    tree.link(QStringLiteral("/sys/dev/block/8:0"), QStringLiteral("../../devices/pci0/block/sda"));
    tree.link(QStringLiteral("/sys/dev/block/8:9"), QStringLiteral("../../devices/gone"));
    tree.link(QStringLiteral("/sys/dev/block/8:7"), QStringLiteral("/etc"));
    // The root is given with a trailing slash, which must still resolve the same paths.
    SystemRoot root(tree.path() + QStringLiteral("/"));

    EXPECT_EQ(platform::resolveSystemLink(QStringLiteral("/sys/dev/block/8:0")),
              QStringLiteral("/sys/devices/pci0/block/sda"));
    EXPECT_EQ(platform::resolveSystemLink(QStringLiteral("/sys/dev/block/8:9")), QString()) << "dangling";
    // An absolute target is not followed out onto the real machine.
    EXPECT_EQ(platform::resolveSystemLink(QStringLiteral("/sys/dev/block/8:7")), QString())
        << "a link out of the snapshot tree leads nowhere";
    EXPECT_TRUE(platform::systemPathExists(QStringLiteral("/sys/dev/block/8:0/dev")));
    EXPECT_FALSE(platform::systemPathExists(QStringLiteral("/sys/dev/block/8:9")));

    // Names come back sorted, not in the order the links were made, and the dangling link is
    // listed too.
    EXPECT_EQ(platform::listSystemFolder(QStringLiteral("/sys/dev/block")),
              QStringList({QStringLiteral("8:0"), QStringLiteral("8:7"), QStringLiteral("8:9")}));
    EXPECT_TRUE(platform::listSystemFolder(QStringLiteral("/sys/none")).isEmpty());
}

TEST(SystemFileHead, LinksOfTheMachineItself)
{
    ::unsetenv("ZENTROVO_SYSROOT");
    // With no root, /proc/self resolves to this process's own pid folder.
    EXPECT_EQ(platform::resolveSystemLink(QStringLiteral("/proc/self")), QStringLiteral("/proc/%1").arg(::getpid()));
}

} // namespace
