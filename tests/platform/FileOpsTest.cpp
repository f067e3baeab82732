/*
 * Checks the file operations that answer 0 or a Windows-style code. copyFileNoReplace and
 * copyFolderContent copy without replacing or truncating a file that exists, and they keep mode
 * and times. deleteTree and deleteEntry remove links without following them, and removeFolder
 * removes only empty folders. isFolderEmptyOrMissing, createFolders and setFileTimes are checked
 * on present, missing and wrong-kind paths, and results are read back through readFileFacts and
 * the test helpers.
 */
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zt::test::makeFile;
using zt::test::readFile;
using platform::FileFacts;

// The write time gets 250,000,000 ns, a quarter second, so the copy's time check also covers the
// fraction.
void setTimes(const QString& path, time_t access, time_t write)
{
    struct timespec times[2] = {{access, 0}, {write, 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, platform::nameToBytes(path).constData(), times, 0), 0);
}

TEST(FileOps, CopyKeepsModeAndTimesAndNeverTouchesATakenName)
{
    zt::test::TempHome home;
    const QString source = home.path() + "/source.bin";
    makeFile(source, QByteArray(300000, 'x'), 0640);
    setTimes(source, 1100000000, 1200000000);

    const QString copy = home.path() + "/copy.bin";
    ASSERT_EQ(platform::copyFileNoReplace(source, copy), 0u);
    EXPECT_EQ(readFile(copy), QByteArray(300000, 'x'));
    FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(copy, facts), 0u);
    EXPECT_EQ(facts.mode & 07777, 0640u);
    EXPECT_EQ(facts.lastWriteTime, platform::fileTimeFromUnix(1200000000, 250000000));

    const QString taken = home.path() + "/taken.bin";
    makeFile(taken, "keep me");
    // A taken target gives kErrorFileExists here, where moveNoReplace answers kErrorAlreadyExists.
    EXPECT_EQ(platform::copyFileNoReplace(source, taken), uint32_t(platform::kErrorFileExists));
    EXPECT_EQ(readFile(taken), "keep me") << "an existing file is never truncated";

    EXPECT_EQ(platform::copyFileNoReplace(home.path() + "/none", home.path() + "/x"),
              uint32_t(platform::kErrorFileNotFound));
    EXPECT_EQ(platform::copyFileNoReplace(source, home.path() + "/no/such/x"),
              uint32_t(platform::kErrorPathNotFound));
    // A folder as source is refused with access-denied.
    EXPECT_EQ(platform::copyFileNoReplace(home.path(), home.path() + "/dircopy"),
              uint32_t(platform::kErrorAccessDenied));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // show. None of the failed copies above may leave anything.
    const QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({"copy.bin", "source.bin", "taken.bin"})) << "no temporary file is left behind";
}

// Deleting a tree removes links, never what they point to.
TEST(FileOps, DeleteTreeNeverFollowsLinks)
{
    zt::test::TempHome home;
    const QString outside = home.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    makeFile(outside + "/precious", "precious");
    const QString tree = home.path() + "/tree";
    ASSERT_TRUE(QDir().mkpath(tree + "/a/b"));
    // The file inside is read-only, which does not keep it from being deleted with the tree.
    makeFile(tree + "/a/b/file", "x", 0444);
    const QByteArray link = platform::nameToBytes(tree + "/a/link");
    // The link inside the tree points by absolute path at a folder outside it.
    ASSERT_EQ(::symlink(platform::nameToBytes(outside).constData(), link.constData()), 0);

    EXPECT_EQ(platform::deleteTree(tree), 0u);
    FileFacts facts;
    EXPECT_EQ(platform::readFileFacts(tree, facts), uint32_t(platform::kErrorFileNotFound));
    EXPECT_EQ(readFile(outside + "/precious"), "precious");
    // A tree that is already gone gives file-not-found.
    EXPECT_EQ(platform::deleteTree(tree), uint32_t(platform::kErrorFileNotFound));
}

TEST(FileOps, DeleteEntryAndRemoveFolder)
{
    zt::test::TempHome home;
    const QString folder = home.path() + "/folder";
    ASSERT_TRUE(QDir().mkpath(folder));
    makeFile(folder + "/inner", "x");
    const QString link = home.path() + "/link";
    ASSERT_EQ(::symlink(platform::nameToBytes(folder).constData(), platform::nameToBytes(link).constData()), 0);

    // deleteEntry refuses a folder but removes a link to one, leaving the folder and its content.
    EXPECT_EQ(platform::deleteEntry(folder), uint32_t(platform::kErrorAccessDenied)) << "a folder is not a file";
    EXPECT_EQ(platform::deleteEntry(link), 0u);
    EXPECT_EQ(readFile(folder + "/inner"), "x") << "the link went, not its target";
    // removeFolder fails while the folder still holds a file.
    EXPECT_EQ(platform::removeFolder(folder), uint32_t(platform::kErrorDirNotEmpty));

    const QString readOnly = folder + "/inner";
    ASSERT_EQ(::chmod(platform::nameToBytes(readOnly).constData(), 0444), 0);
    // A read-only file is still deleted.
    EXPECT_EQ(platform::deleteEntry(readOnly), 0u);
    EXPECT_EQ(platform::removeFolder(folder), 0u);
    // With its folder gone, the same path now gives path-not-found instead of file-not-found.
    EXPECT_EQ(platform::deleteEntry(readOnly), uint32_t(platform::kErrorPathNotFound));
}

TEST(FileOps, FolderEmptyOrMissing)
{
    zt::test::TempHome home;
    const QString empty = home.path() + "/empty";
    const QString full = home.path() + "/full";
    ASSERT_TRUE(QDir().mkpath(empty));
    ASSERT_TRUE(QDir().mkpath(full));
    makeFile(full + "/.hidden", "x");
    // toEmpty is a relative link to the empty folder; the check below shows that it is followed.
    ASSERT_EQ(::symlink("empty", platform::nameToBytes(home.path() + "/toEmpty").constData()), 0);

    EXPECT_TRUE(platform::isFolderEmptyOrMissing(empty));
    EXPECT_TRUE(platform::isFolderEmptyOrMissing(home.path() + "/missing"));
    EXPECT_TRUE(platform::isFolderEmptyOrMissing(home.path() + "/toEmpty"));
    EXPECT_FALSE(platform::isFolderEmptyOrMissing(full)) << "hidden entries count";
}

TEST(FileOps, CreateFolders)
{
    zt::test::TempHome home;
    // Missing parents are made as well.
    EXPECT_EQ(platform::createFolders(home.path() + "/a/b/c"), 0u);
    EXPECT_TRUE(QDir(home.path() + "/a/b/c").exists());
    EXPECT_EQ(platform::createFolders(home.path() + "/a/b/c/"), 0u) << "an existing folder is success";
    makeFile(home.path() + "/file", "x");
    // A file standing at the path gives already-exists, not success.
    EXPECT_EQ(platform::createFolders(home.path() + "/file"), uint32_t(platform::kErrorAlreadyExists));
}

TEST(FileOps, SetFileTimesChangesOnlyWhatIsGiven)
{
    zt::test::TempHome home;
    const QString path = home.path() + "/f";
    makeFile(path, "x");
    setTimes(path, 1000000000, 1100000000);

    const platform::FileTime written = platform::fileTimeFromUnix(1300000000, 123456700);
    // std::nullopt leaves the access time as set above, which the next checks confirm.
    ASSERT_EQ(platform::setFileTimes(path, std::nullopt, written), 0u);
    FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(path, facts), 0u);
    EXPECT_EQ(facts.lastWriteTime, written);
    EXPECT_EQ(facts.lastAccessTime, platform::fileTimeFromUnix(1000000000, 0));

    EXPECT_EQ(platform::setFileTimes(home.path() + "/none", std::nullopt, written),
              uint32_t(platform::kErrorFileNotFound));
    // A missing file gives file-not-found even when there is nothing to change.
    EXPECT_EQ(platform::setFileTimes(home.path() + "/none", std::nullopt, std::nullopt),
              uint32_t(platform::kErrorFileNotFound));
}

} // namespace

// A folder's files and sub-folders are copied into another; links are
// neither followed nor copied, and a file already there is never replaced.
TEST(FileOps, CopyFolderContentCopiesTheTreeAndReplacesNothing)
{
    zt::test::TempHome home;
    const QString source = home.path() + "/source";
    makeFile(source + "/Thumbnail.jpg", "thumb", 0600);
    makeFile(source + "/Stripe/S0000001A.jpg", "frame");
    zt::test::makeFolder(home.path() + "/outside");
    makeFile(home.path() + "/outside/secret", "secret");
    // One link points to a folder and one to a file, both outside the source.
    zt::test::makeLink(home.path() + "/outside", source + "/folder link");
    zt::test::makeLink(home.path() + "/outside/secret", source + "/file link");

    const QString target = home.path() + "/new/target";
    // The target's parent "new" does not exist yet; the copy makes it.
    ASSERT_EQ(platform::copyFolderContent(source, target), 0u);
    // The expected tree is the source's tree with every line that mentions "link" dropped by the
    // negative lookahead.
    EXPECT_EQ(zt::test::treeOf(target), zt::test::treeOf(source).filter(QRegularExpression("^(?!.*link)")));
    EXPECT_EQ(readFile(target + "/Stripe/S0000001A.jpg"), "frame");
    FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(target + "/Thumbnail.jpg", facts), 0u);
    // The copy keeps the source file's mode, 0600.
    EXPECT_EQ(facts.mode & 07777, 0600u);

    // Copying again meets files already there: refused, and they stay.
    ASSERT_TRUE(QFile::remove(target + "/Thumbnail.jpg"));
    // The copied thumbnail is swapped for another file with the same name, so the second copy
    // meets it.
    makeFile(target + "/Thumbnail.jpg", "kept");
    EXPECT_EQ(platform::copyFolderContent(source, target), uint32_t(platform::kErrorFileExists));
    EXPECT_EQ(readFile(target + "/Thumbnail.jpg"), "kept");

    // A missing source gives file-not-found, and a file given as the source gives path-not-found.
    EXPECT_EQ(platform::copyFolderContent(home.path() + "/none", target), uint32_t(platform::kErrorFileNotFound));
    EXPECT_EQ(platform::copyFolderContent(source + "/Thumbnail.jpg", target),
              uint32_t(platform::kErrorPathNotFound));
}
