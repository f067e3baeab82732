/*
 * Tests shell-style file operations on a POSIX file system. They cover deleting items to the trash
 * or for good, moving and copying lists of files with a code for each item, single removals with
 * retry, setting times, and building find data from attribute data. Each test runs in a TempHome,
 * and the trash is looked for under its .local/share/Trash folder. Results are read back through
 * readFileFacts and readFile.
 */
#include "foundation/LibGenFileOps.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zt::test::makeFile;
using zt::test::readFile;

// A path counts as existing when readFileFacts returns 0 for it.
bool exists(const QString& path)
{
    platform::FileFacts facts;
    return platform::readFileFacts(path, facts) == 0;
}

TEST(LibGenFileOps, IsUncPath)
{
    // A path is UNC when it starts with two slashes, even when nothing follows them.
    EXPECT_TRUE(IsUncPath("//server/share"));
    EXPECT_TRUE(IsUncPath("//"));
    EXPECT_FALSE(IsUncPath("/home"));
    EXPECT_FALSE(IsUncPath(""));
}

// Several items to the trash: each one lands with its info file; a missing
// one is reported as the first failure and the others are still trashed.
TEST(LibGenFileOps, DeleteItemsToTrashReportsTheFirstFailure)
{
    zt::test::TempHome home;
    makeFile(home.path() + "/a.txt", "a");
    makeFile(home.path() + "/b.txt", "b");
    QList<uint32_t> errors;
    // The second argument asks for the trash. errors gets one code per item in input order, 0 for
    // success, and the result is the first non-zero code.
    const uint32_t result = ShellDeleteItems({home.path() + "/a.txt", home.path() + "/missing", home.path() + "/b.txt"},
                                             true, FOF_SILENT | FOF_NOCONFIRMATION, &errors);
    EXPECT_EQ(result, uint32_t(platform::kErrorFileNotFound));
    EXPECT_EQ(errors, QList<uint32_t>({0, platform::kErrorFileNotFound, 0}));
    const QString trash = home.path() + "/.local/share/Trash";
    EXPECT_EQ(readFile(trash + "/files/a.txt"), "a");
    EXPECT_EQ(readFile(trash + "/files/b.txt"), "b");
    // Each trashed file also gets an info record named after it with ".trashinfo" added.
    EXPECT_TRUE(exists(trash + "/info/a.txt.trashinfo"));
    EXPECT_TRUE(exists(trash + "/info/b.txt.trashinfo"));

    // An empty list succeeds with 0.
    EXPECT_EQ(ShellDeleteItems({}, true, 0), 0u);
}

// FOF_ALLOWUNDO alone asks for the trash too; a trash that cannot be used
// fails without deleting anything.
TEST(LibGenFileOps, DeleteItemsNeverDeletesWhenTheTrashFails)
{
    zt::test::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/.local/share"));
    // A plain file where the Trash folder should be stops the trash from being made.
    makeFile(home.path() + "/.local/share/Trash", "in the way");
    makeFile(home.path() + "/a.txt", "a");
    // The second argument is false, yet FOF_ALLOWUNDO still routes the item to the trash. The
    // trash failure then leaves the file where it was.
    EXPECT_NE(ShellDeleteItems({home.path() + "/a.txt"}, false, FOF_ALLOWUNDO), 0u);
    EXPECT_EQ(readFile(home.path() + "/a.txt"), "a");
}

TEST(LibGenFileOps, DeleteItemsForGood)
{
    zt::test::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/tree/sub"));
    makeFile(home.path() + "/tree/sub/f", "x");
    makeFile(home.path() + "/file", "x", 0444);
    // Deleting for good removes a whole folder tree and a read-only file in one call.
    EXPECT_EQ(ShellDeleteItems({home.path() + "/tree", home.path() + "/file"}, false, FOF_SILENT), 0u);
    EXPECT_FALSE(exists(home.path() + "/tree"));
    EXPECT_FALSE(exists(home.path() + "/file"));
    EXPECT_FALSE(exists(home.path() + "/.local/share/Trash")) << "nothing went to the trash";
}

// A move never overwrites; a read-only source is left where it is and the
// answer says so; target folders are made; the other pairs still move.
TEST(LibGenFileOps, MoveNeverOverwritesAndReportsSkips)
{
    zt::test::TempHome home;
    const QString src = home.path() + "/src";
    const QString dst = home.path() + "/dst";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(QDir().mkpath(dst));
    makeFile(src + "/free.txt", "free");
    makeFile(src + "/taken.txt", "new");
    makeFile(dst + "/taken.txt", "old");
    makeFile(src + "/readonly.txt", "ro", 0444);

    TFileOpOutcome outcome;
    // FOF_MULTIDESTFILES pairs each source with the target at the same index. With
    // FOF_NOCONFIRMMKDIR the missing "new" folder is made.
    const uint32_t result = ShellMoveOrCopyFiles(
        false, {src + "/readonly.txt", src + "/taken.txt", src + "/free.txt"},
        {dst + "/readonly.txt", dst + "/taken.txt", dst + "/new/free.txt"}, FOF_MULTIDESTFILES | FOF_NOCONFIRMMKDIR,
        &outcome);
    // The result is 1 when any pair is skipped, while FirstError and Errors carry the codes:
    // access denied for the read-only source, already-exists for the taken name, and 0 for the
    // moved file.
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(outcome.FirstError, uint32_t(platform::kErrorAccessDenied));
    EXPECT_EQ(outcome.Errors, QList<uint32_t>({platform::kErrorAccessDenied, platform::kErrorAlreadyExists, 0}));
    EXPECT_EQ(readFile(src + "/readonly.txt"), "ro");
    // Neither copy of taken.txt changes.
    EXPECT_EQ(readFile(dst + "/taken.txt"), "old");
    EXPECT_EQ(readFile(src + "/taken.txt"), "new");
    EXPECT_EQ(readFile(dst + "/new/free.txt"), "free");

    // Only read-only sources: nothing moves, and that is not a success.
    EXPECT_EQ(ShellMoveOrCopyFiles(false, {src + "/readonly.txt"}, {dst + "/readonly.txt"}, 0), 1u);
    // Empty lists succeed. A source with no target is rejected as an invalid parameter.
    EXPECT_EQ(ShellMoveOrCopyFiles(false, {}, {}, 0), 0u);
    EXPECT_EQ(ShellMoveOrCopyFiles(false, {src + "/taken.txt"}, {}, 0, &outcome), 1u);
    EXPECT_EQ(outcome.FirstError, uint32_t(platform::kErrorInvalidParameter));
}

// A collision takes the next free "name (k).ext" when asked, and the outcome
// tells which name each file got.
TEST(LibGenFileOps, CopyRenamesOnCollisionWhenAsked)
{
    zt::test::TempHome home;
    makeFile(home.path() + "/a.jpg", "new");
    ASSERT_TRUE(QDir().mkpath(home.path() + "/out"));
    makeFile(home.path() + "/out/a.jpg", "old");
    // A folder already named "a (2).jpg" counts as taken, so the next free name is "a (3).jpg".
    ASSERT_TRUE(QDir().mkpath(home.path() + "/out/a (2).jpg"));

    TFileOpOutcome outcome;
    // Without FOF_RENAMEONCOLLISION, copying onto an existing file fails with file-exists, which
    // is a different code from the move's already-exists, and the old file stays.
    EXPECT_EQ(ShellMoveOrCopyFiles(true, {home.path() + "/a.jpg"}, {home.path() + "/out/a.jpg"}, FOF_MULTIDESTFILES,
                                   &outcome),
              1u);
    EXPECT_EQ(outcome.FirstError, uint32_t(platform::kErrorFileExists));
    EXPECT_EQ(readFile(home.path() + "/out/a.jpg"), "old");

    EXPECT_EQ(ShellMoveOrCopyFiles(true, {home.path() + "/a.jpg"}, {home.path() + "/out/a.jpg"},
                                   FOF_MULTIDESTFILES | FOF_RENAMEONCOLLISION, &outcome),
              0u);
    // Targets holds the name each file actually got.
    EXPECT_EQ(outcome.Targets, QStringList({home.path() + "/out/a (3).jpg"}));
    EXPECT_EQ(readFile(home.path() + "/out/a (3).jpg"), "new");
    EXPECT_EQ(readFile(home.path() + "/a.jpg"), "new") << "a copy keeps its source";
}

// /dev/shm is a tmpfs on most machines; where it is not, the test says so.
TEST(LibGenFileOps, MoveAcrossFileSystemsKeepsTimesAndMode)
{
    zt::test::TempHome home;
    platform::FileFacts shm, dest;
    // The test is skipped when /dev/shm cannot be read or is on the same device as the temporary
    // home.
    if (platform::readFileFacts("/dev/shm", shm, true) != 0 || platform::readFileFacts(home.path(), dest) != 0
        || shm.device == dest.device)
        GTEST_SKIP() << "no second file system to move across";
    // The process id in the name keeps concurrent runs from sharing a file.
    const QString source = QStringLiteral("/dev/shm/zentrovo-listmove-%1").arg(::getpid());
    makeFile(source, "moved", 0600);
    // utimensat takes the access time first and then the modification time; only the modification
    // time is checked after the move.
    struct timespec times[2] = {{1200000000, 0}, {1300000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, platform::nameToBytes(source).constData(), times, 0), 0);

    const uint32_t result = ShellMoveOrCopyFiles(false, {source}, {home.path() + "/in/moved"}, FOF_NOCONFIRMMKDIR);
    ::unlink(platform::nameToBytes(source).constData());
    ASSERT_EQ(result, 0u);
    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(home.path() + "/in/moved", facts), 0u);
    // The permission bits must survive the move between file systems.
    EXPECT_EQ(facts.mode & 07777, 0600u);
    EXPECT_EQ(facts.lastWriteTime, platform::fileTimeFromUnix(1300000000, 0));
    EXPECT_FALSE(exists(source));
}

TEST(LibGenFileOps, SingleFileRemovals)
{
    zt::test::TempHome home;
    makeFile(home.path() + "/ro", "x", 0444);
    // A read-only file is deleted, and a second call finds nothing.
    EXPECT_EQ(DeleteFileLong(home.path() + "/ro"), 0u) << "read-only files are deleted too";
    EXPECT_EQ(DeleteFileLong(home.path() + "/ro"), uint32_t(platform::kErrorFileNotFound));

    makeFile(home.path() + "/f", "x");
    // The second argument is a retry count and the third a pause. With a count of 0 the call fails
    // at once, even with a long pause.
    EXPECT_EQ(DeleteFileRetry(home.path() + "/f", 2, 1), 0u);
    EXPECT_EQ(DeleteFileRetry(home.path() + "/f", 0, 100000), uint32_t(platform::kErrorFileNotFound))
        << "no retry, so no sleep";
    EXPECT_EQ(DeleteFileRetry(home.path() + "/f", 2, 1), uint32_t(platform::kErrorFileNotFound));

    ASSERT_TRUE(QDir().mkpath(home.path() + "/d"));
    // An empty folder and a removed one both count as empty or missing.
    EXPECT_TRUE(IsFolderEmptyOrMissing(home.path() + "/d"));
    EXPECT_EQ(RemoveDirLong(home.path() + "/d"), 0u);
    EXPECT_TRUE(IsFolderEmptyOrMissing(home.path() + "/d"));
}

TEST(LibGenFileOps, SetFileTimesIgnoresTheCreationTime)
{
    zt::test::TempHome home;
    makeFile(home.path() + "/f", "x");
    const platform::FileTime when = platform::fileTimeFromUnix(1400000000, 0);
    // std::nullopt leaves a time unset. A missing file gives file-not-found even when times are
    // given.
    EXPECT_EQ(SetFileTimes(home.path() + "/f", when, std::nullopt, when), 0u);
    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(home.path() + "/f", facts), 0u);
    EXPECT_EQ(facts.lastWriteTime, when);
    EXPECT_EQ(SetFileTimes(home.path() + "/none", std::nullopt, when, when), uint32_t(platform::kErrorFileNotFound));
}

TEST(LibGenFileOps, FindDataFromAttributeData)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    data.dwFileAttributes = platform::kAttrReadOnly;
    data.ftCreationTime = 1;
    data.ftLastAccessTime = 2;
    data.ftLastWriteTime = 3;
    data.nFileSizeHigh = 4;
    data.nFileSizeLow = 5;
    WIN32_FIND_DATAW find;
    // Stale values set beforehand must be cleared by the call.
    find.dwReserved0 = 7;
    find.cAlternateFileName = "OLD~1";
    // A 255-character name must be copied whole.
    const QString longName(255, u'n');
    FindDataFromAttributeData(find, data, longName);
    EXPECT_EQ(find.dwFileAttributes, uint32_t(platform::kAttrReadOnly));
    EXPECT_EQ(find.ftCreationTime, 1u);
    EXPECT_EQ(find.ftLastAccessTime, 2u);
    EXPECT_EQ(find.ftLastWriteTime, 3u);
    EXPECT_EQ(find.nFileSizeHigh, 4u);
    EXPECT_EQ(find.nFileSizeLow, 5u);
    EXPECT_EQ(find.dwReserved0, 0u);
    EXPECT_EQ(find.cFileName, longName);
    EXPECT_TRUE(find.cAlternateFileName.isEmpty());
    // Without a name argument cFileName ends up empty, replacing the earlier long name.
    FindDataFromAttributeData(find, data);
    EXPECT_TRUE(find.cFileName.isEmpty());
}

} // namespace
