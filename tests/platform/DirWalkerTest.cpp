/*
 * Checks the walker's pull-driven events on small trees: each next() gives one entry, or a Leave
 * for a folder that was entered, until End. Between calls the caller reads the current entry
 * through name, path, facts, isFolder and isReparsePoint, and may enter it or remove it. An
 * entered folder's content follows at once, then its Leave. Links are never entered, and a root
 * link is refused or followed as asked.
 */
#include "platform/DirWalker.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using namespace zt::test;
using platform::DirWalker;

// Walks the whole tree, entering every folder it may, and writes down each
// event as "+name" (entry), "-name" (folder left) with the depth.
QStringList walkAll(DirWalker& walker)
{
    QStringList events;
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        // Depth counts folders below the root, so the root's own entries are at 0. A Leave carries
        // the left folder's name and the depth its entry had.
        const QString name = platform::nameFromBytes(walker.name());
        if (event == DirWalker::Event::Leave) {
            events.append(QStringLiteral("-%1@%2").arg(name).arg(walker.depth()));
            continue;
        }
        events.append(QStringLiteral("+%1@%2").arg(name).arg(walker.depth()));
        // Links are skipped because enter() refuses them. Any other folder that fails to enter
        // fails the test, but the walk goes on.
        if (walker.isFolder() && !walker.isReparsePoint()) {
            EXPECT_EQ(walker.enter(), 0u) << name.toStdString();
        }
    }
    return events;
}

TEST(DirWalker, WalksDepthFirstAndLeavesEachFolderAfterItsContent)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(root + "/a/b/file");
    DirWalker walker(root, DirWalker::RootLink::Refuse);
    ASSERT_EQ(walker.openError(), 0u);
    // Each Leave follows the last entry of its folder, so the leaves run in reverse order: b is
    // left before a.
    EXPECT_EQ(walkAll(walker), QStringList({"+a@0", "+b@1", "+file@2", "-b@1", "-a@0"}));
    EXPECT_EQ(walker.next(), DirWalker::Event::End);
}

TEST(DirWalker, PathsFactsAndNamesThatAreNotUtf8)
{
    TempHome home;
    const QString root = home.path() + "/root/";
    const QString odd = platform::nameFromBytes(QByteArray("caf\xE9"));
    ASSERT_EQ(::mkdir(platform::nameToBytes(home.path() + "/root").constData(), 0755), 0);
    const QByteArray oddPath = platform::nameToBytes(home.path() + "/root/" + odd);
    const int fd = ::open(oddPath.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);

    DirWalker walker(root, DirWalker::RootLink::Follow);
    ASSERT_EQ(walker.next(), DirWalker::Event::Entry);
    // name() gives the stored bytes, while path() gives the escaped QString form. The root's
    // trailing slash is not doubled in the path.
    EXPECT_EQ(walker.name(), QByteArray("caf\xE9"));
    EXPECT_EQ(walker.path(), home.path() + "/root/" + odd);
    EXPECT_EQ(walker.facts().size, 5);
    EXPECT_FALSE(walker.isFolder());
    EXPECT_EQ(walker.remove(), 0u);
    EXPECT_FALSE(entryExists(platform::nameFromBytes(oddPath)));
}

// A link is met as an entry (a folder when it points to one) but never
// entered; removing it leaves its target.
TEST(DirWalker, LinksAreNeverEntered)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(home.path() + "/outside/keep");
    makeFolder(root);
    makeLink(home.path() + "/outside", root + "/link");
    makeLink(root, root + "/loop");

    DirWalker walker(root, DirWalker::RootLink::Refuse);
    int links = 0;
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        ASSERT_EQ(event, DirWalker::Event::Entry);
        // Both links point to folders, one of them back to the root itself, so both count as
        // folders. enter() refuses them, which keeps the loop link from walking the root again.
        EXPECT_TRUE(walker.isFolder());
        EXPECT_TRUE(walker.isReparsePoint());
        EXPECT_TRUE(walker.facts().isSymlink);
        EXPECT_EQ(walker.enter(), uint32_t(platform::kErrorCantResolveFilename));
        EXPECT_FALSE(walker.isEmptyFolder());
        EXPECT_EQ(walker.remove(), 0u);
        ++links;
    }
    // Nothing was entered, so no Leave event came.
    EXPECT_EQ(links, 2);
    EXPECT_TRUE(entryExists(home.path() + "/outside/keep"));
    EXPECT_EQ(treeOf(root), QStringList());
}

TEST(DirWalker, TheRootLink)
{
    TempHome home;
    makeFile(home.path() + "/target/file");
    makeLink(home.path() + "/target", home.path() + "/link");
    DirWalker refused(home.path() + "/link", DirWalker::RootLink::Refuse);
    // With Refuse, a root that is a link fails to open and the walk ends at once.
    EXPECT_EQ(refused.openError(), uint32_t(platform::kErrorCantResolveFilename));
    EXPECT_EQ(refused.next(), DirWalker::Event::End);
    DirWalker followed(home.path() + "/link", DirWalker::RootLink::Follow);
    EXPECT_EQ(followed.openError(), 0u);
    EXPECT_EQ(walkAll(followed), QStringList({"+file@0"}));
}

TEST(DirWalker, RootsThatCannotBeOpened)
{
    TempHome home;
    makeFile(home.path() + "/file");
    EXPECT_EQ(DirWalker(home.path() + "/missing", DirWalker::RootLink::Follow).openError(),
              uint32_t(platform::kErrorPathNotFound));
    // A file as root gives the same code as a missing path, and so does the empty path.
    EXPECT_EQ(DirWalker(home.path() + "/file", DirWalker::RootLink::Follow).openError(),
              uint32_t(platform::kErrorPathNotFound));
    EXPECT_EQ(DirWalker("", DirWalker::RootLink::Follow).openError(), uint32_t(platform::kErrorPathNotFound));
}

// Folders are removed once empty, from the folder that holds them, also
// after they have been left.
TEST(DirWalker, RemovesFoldersOnceEmpty)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(root + "/full/file");
    makeFolder(root + "/empty");
    DirWalker walker(root, DirWalker::RootLink::Refuse);
    // The root's two entries can come in either order. Each branch handles one of them, and the
    // file inside full falls to the last branch.
    for (DirWalker::Event event = walker.next(); event != DirWalker::Event::End; event = walker.next()) {
        const QByteArray name = walker.name();
        if (event == DirWalker::Event::Leave) {
            EXPECT_EQ(name, "full");
            // By its Leave, full has lost its only file, so it is empty and is removed from its
            // parent.
            EXPECT_TRUE(walker.isEmptyFolder());
            EXPECT_EQ(walker.remove(), 0u);
        } else if (name == "full") {
            EXPECT_FALSE(walker.isEmptyFolder());
            // A failed remove leaves the entry in place, so it can still be entered right after.
            EXPECT_EQ(walker.remove(), uint32_t(platform::kErrorDirNotEmpty));
            EXPECT_EQ(walker.enter(), 0u);
        } else if (name == "empty") {
            EXPECT_TRUE(walker.isEmptyFolder());
            EXPECT_EQ(walker.remove(), 0u);
        } else {
            EXPECT_EQ(walker.remove(), 0u);
        }
    }
    EXPECT_EQ(treeOf(root), QStringList());
    EXPECT_TRUE(entryExists(root));
}

} // namespace
