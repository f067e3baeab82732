/*
 * Tests platform::FolderListing. A listing is opened as a root or as a child, the child either
 * from a parent's shared OpenFolder or by its whole path. next() then steps through the entries,
 * each with a name and facts. A VisitedFolders passed to every opening refuses a folder already
 * entered, whichever path reaches it. share() hands out the open folder behind a shared_ptr that
 * can outlive the listing. FolderDescriptorBudget::taken() counts the descriptors held, so the
 * tests can see when the last holder gives one back.
 */
#include "platform/FolderListing.h"

#include "platform/DirWalker.h"
#include "platform/FileNames.h"
#include "platform/OpenFileLimit.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace zt::test;
using platform::FolderListing;

// Reads the listing from where it stands to its end, converting each name from bytes. The listing
// is left exhausted.
QStringList listAll(FolderListing& listing)
{
    QStringList names;
    while (listing.next())
        names.append(platform::nameFromBytes(listing.name()));
    return names;
}

// Long names spread the folder over several reads of the listing; the
// entries come in the order a walk by DirWalker meets them, with their own
// facts, links told apart from what they point to.
TEST(FolderListing, ListsInTheWalkersOrderWithEachEntrysFacts)
{
    TempHome home;
    const QString root = home.path() + "/root";
    const QString longName = QString(120, u'n');
    // Gives 400 names of 121 to 123 characters, each file holding i % 7 bytes, so a name's number
    // alone gives its expected size.
    for (int i = 0; i < 400; ++i)
        makeFile(root + QStringLiteral("/%1%2").arg(longName).arg(i), QByteArray(i % 7, 'x'));
    makeFile(root + "/sub/inner");
    makeLink(root + "/sub", root + "/to-sub");
    makeLink(root + "/missing", root + "/dangling");
    const QString odd = platform::nameFromBytes(QByteArray("caf\xE9"));
    // Made through POSIX calls on the name's raw bytes, so the entry on disk carries exactly those
    // bytes. The five bytes written are checked as its size below.
    const int fd = ::open(platform::nameToBytes(root + "/" + odd).constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);

    QStringList walked;
    // The walk's order is taken as the order the listing must reproduce.
    platform::DirWalker walker(root, platform::DirWalker::RootLink::Follow);
    while (walker.next() == platform::DirWalker::Event::Entry)
        walked.append(platform::nameFromBytes(walker.name()));

    platform::VisitedFolders visited;
    FolderListing listing;
    ASSERT_EQ(listing.openRoot(root, visited), 0u);
    QStringList listed;
    while (listing.next()) {
        const QString name = platform::nameFromBytes(listing.name());
        listed.append(name);
        SCOPED_TRACE(name.toStdString());
        if (name == "sub") {
            EXPECT_TRUE(listing.isFolder());
            EXPECT_FALSE(listing.isReparsePoint());
        } else if (name == "to-sub") {
            EXPECT_TRUE(listing.isFolder());
            EXPECT_TRUE(listing.facts().isSymlink);
            EXPECT_TRUE(listing.isReparsePoint());
        } else if (name == "dangling") {
            EXPECT_FALSE(listing.isFolder());
            EXPECT_TRUE(listing.facts().isSymlink);
        } else if (name == odd) {
            EXPECT_EQ(listing.facts().size, 5);
            EXPECT_TRUE(listing.facts().isRegular);
        } else {
            // For example, the entry ending in "13" gives mid() "13", and 13 % 7 = 6, the six
            // bytes written for i = 13.
            EXPECT_EQ(listing.facts().size, name.mid(longName.size()).toInt() % 7);
        }
    }
    // That is 400 files plus sub, to-sub, dangling and the odd name; "inner" lies inside sub and
    // is not listed.
    EXPECT_EQ(listed.size(), 404);
    EXPECT_EQ(listed, walked);
    EXPECT_TRUE(listing.takeProblems().empty());
}

TEST(FolderListing, OpeningAnswers)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(root + "/sub/file");
    makeLink(root + "/sub", root + "/to-sub");
    makeLink(root, home.path() + "/root-link");

    struct Case {
        const char* what;
        QString path;
        uint32_t error;
    };
    // All three cases share visitedRoots. The first enters root through root-link, so the third,
    // opening root directly, is refused as a folder already entered.
    const Case roots[] = {
        {"a root that is a link is followed", home.path() + "/root-link", 0},
        {"a missing root", home.path() + "/none", platform::kErrorPathNotFound},
        {"the same folder by another path", root, platform::kErrorCantResolveFilename},
    };
    platform::VisitedFolders visitedRoots;
    for (const Case& c : roots) {
        SCOPED_TRACE(c.what);
        FolderListing listing;
        EXPECT_EQ(listing.openRoot(c.path, visitedRoots), c.error);
    }

    // The order matters: sub is first entered, then refused on a second try, and to-sub reaches
    // that same folder and is refused too.
    const Case children[] = {
        {"a subfolder", root + "/sub", 0},
        {"a subfolder entered before", root + "/sub", platform::kErrorCantResolveFilename},
        {"a link to a subfolder", root + "/to-sub", platform::kErrorCantResolveFilename},
        {"a missing subfolder", root + "/gone", platform::kErrorPathNotFound},
    };
    // From the open parent, and by the whole path when the parent could not
    // be kept open.
    for (const bool byPath : {false, true}) {
        // A fresh VisitedFolders for each pass, so the by-path pass starts with only root entered.
        platform::VisitedFolders visited;
        FolderListing parent;
        ASSERT_EQ(parent.openRoot(root, visited), 0u);
        // A null parent makes openChild work from c.path instead of from the open parent.
        const std::shared_ptr<const platform::OpenFolder> open = byPath ? nullptr : parent.share();
        for (const Case& c : children) {
            SCOPED_TRACE(std::string(c.what) + (byPath ? " (by path)" : ""));
            FolderListing listing;
            // The child's name is the last path component; for example, root + "/to-sub" gives
            // "to-sub".
            const QByteArray name = platform::nameToBytes(c.path.mid(c.path.lastIndexOf(u'/') + 1));
            EXPECT_EQ(listing.openChild(open.get(), name, c.path, visited), c.error);
        }
    }
}

// A subfolder is opened from the folder it was met in, which its holders
// keep open after the listing has ended and after the folder was renamed;
// the last holder gives the descriptor back.
TEST(FolderListing, SharedFolderOutlivesItsListing)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(root + "/sub/file");
    // A baseline, so descriptors held elsewhere in the process do not affect the counts.
    const int64_t takenBefore = platform::FolderDescriptorBudget::taken();
    std::shared_ptr<const platform::OpenFolder> shared;
    platform::VisitedFolders visited;
    {
        FolderListing listing;
        ASSERT_EQ(listing.openRoot(root, visited), 0u);
        EXPECT_EQ(listAll(listing), QStringList{"sub"});
        shared = listing.share();
        ASSERT_NE(shared, nullptr);
        // A second share() returns the same pointer, so one descriptor serves every holder.
        EXPECT_EQ(listing.share(), shared);
    }
    // The listing is gone, but the shared folder still holds one descriptor.
    EXPECT_EQ(platform::FolderDescriptorBudget::taken(), takenBefore + 1);
    // After the rename, root + "/sub" no longer exists as a path. The child opening below succeeds
    // only by name from the shared descriptor.
    ASSERT_EQ(std::rename(platform::nameToBytes(root).constData(),
                          platform::nameToBytes(home.path() + "/moved").constData()),
              0);
    FolderListing child;
    ASSERT_EQ(child.openChild(shared.get(), "sub", root + "/sub", visited), 0u);
    EXPECT_EQ(listAll(child), QStringList{"file"});
    shared.reset();
    // Dropping the last holder returns the count to the baseline.
    EXPECT_EQ(platform::FolderDescriptorBudget::taken(), takenBefore);
}

} // namespace
