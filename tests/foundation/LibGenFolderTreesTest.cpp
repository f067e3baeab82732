/*
 * Checks the deleting helpers DeleteFolderTree, DeleteDirContent and DeleteFilesFromDir against
 * real folders made in a temporary home. Each fixture builds its tree in SetUp, including links
 * that point outside the tree, and most tests end by checking that those outside targets are
 * unchanged. Failure cases lock a folder with chmod, run the call inside withoutPrivileges, and
 * put write permission back before the fixture's home goes away. DeleteFolderTree answers 0 or an
 * error code, DeleteDirContent answers false on success, and DeleteFilesFromDir answers 0 or 1.
 */
#include "foundation/LibGenFolderTrees.h"
#include "platform/FileFacts.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cstdint>
#include <limits>
#include <sys/stat.h>

namespace {

using namespace zt::test;

// Passed as the size limit so that no file is large enough to be picked by size, leaving age as
// the only test.
constexpr int64_t kNoSizeLimit = std::numeric_limits<int64_t>::max();

// A tree with links that point out of it, and what they point to.
class FolderTreeTest : public ::testing::Test {
protected:
    // Builds root with a hidden file, a read-only file (mode 0444) and two levels of sub-folders,
    // plus three links: one to the outside folder, one to a file outside, and one to a path that
    // never exists.
    void SetUp() override
    {
        root = home.path() + "/root";
        outside = home.path() + "/outside";
        makeFile(outside + "/precious.txt", "keep");
        makeFile(outside + "/sub/deep.txt", "keep too");
        makeFile(root + "/a.txt");
        makeFile(root + "/.hidden");
        makeFile(root + "/readonly.txt", "ro", 0444);
        makeFile(root + "/sub/b.txt");
        makeFile(root + "/sub/subsub/c.txt");
        makeLink(outside, root + "/sub/folderLink");
        makeLink(outside + "/precious.txt", root + "/fileLink");
        makeLink(home.path() + "/nowhere", root + "/dangling");
    }

    // treeOf gives sorted paths relative to the folder, folders included, so "sub" comes before
    // "sub/deep.txt".
    void expectOutsideUntouched()
    {
        EXPECT_EQ(treeOf(outside), QStringList({"precious.txt", "sub", "sub/deep.txt"}));
    }

    TempHome home;
    QString root;
    QString outside;
};

TEST_F(FolderTreeTest, DeleteFolderTreeRemovesLinksNotTheirTargets)
{
    // The second argument false removes for good; the answer is 0 on success, and the read-only
    // file and all three links go with the rest.
    EXPECT_EQ(DeleteFolderTree(root, false), 0u);
    EXPECT_FALSE(entryExists(root));
    expectOutsideUntouched();
}

TEST_F(FolderTreeTest, DeleteFolderTreeOfALinkRemovesOnlyTheLink)
{
    // The link itself is the folder handed over, so only the link is removed and the folder it
    // names keeps both files.
    makeLink(outside, home.path() + "/rootLink");
    EXPECT_EQ(DeleteFolderTree(home.path() + "/rootLink", false), 0u);
    EXPECT_FALSE(entryExists(home.path() + "/rootLink"));
    expectOutsideUntouched();
}

TEST_F(FolderTreeTest, DeleteFolderTreeMissingOrEmpty)
{
    // A missing path answers kErrorPathNotFound whether or not the trash is used, even when its
    // parent is missing too.
    EXPECT_EQ(DeleteFolderTree(home.path() + "/missing", false), uint32_t(platform::kErrorPathNotFound));
    EXPECT_EQ(DeleteFolderTree(home.path() + "/missing/deeper", true), uint32_t(platform::kErrorPathNotFound));
    makeFolder(home.path() + "/empty");
    EXPECT_EQ(DeleteFolderTree(home.path() + "/empty", false), 0u);
    EXPECT_FALSE(entryExists(home.path() + "/empty"));
}

// Files go to the trash, each with its record; folders are removed for good,
// and links to folders too.
TEST_F(FolderTreeTest, DeleteFolderTreeToTheTrash)
{
    // Files from every level land flat in trash/files under their own names; these seven names are
    // all different, so none is renamed.
    EXPECT_EQ(DeleteFolderTree(root, true), 0u);
    EXPECT_FALSE(entryExists(root));
    expectOutsideUntouched();
    const QString trash = home.path() + "/.local/share/Trash";
    const QStringList trashed = {".hidden", "a.txt", "b.txt", "c.txt", "dangling", "fileLink", "readonly.txt"};
    EXPECT_EQ(treeOf(trash + "/files"), trashed);
    QStringList records;
    for (const QString& name : trashed)
        records.append(name + ".trashinfo");
    // Each trashed entry has a matching name.trashinfo record in trash/info, in the same sorted
    // order.
    EXPECT_EQ(treeOf(trash + "/info"), records);
}

TEST_F(FolderTreeTest, DeleteFolderTreeStopsAtTheFirstFailure)
{
    // Mode 0555 on subsub keeps c.txt from being unlinked, so the walk fails there.
    const QByteArray locked = QFile::encodeName(root + "/sub/subsub");
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    EXPECT_EQ(withoutPrivileges(home.path(),
                                [&] {
                                    // The answer is cast to int to compare with
                                    // kErrorAccessDenied; write permission comes back before the
                                    // checks, so the folder can be removed later whatever they
                                    // find.
                                    const int answer = int(DeleteFolderTree(root, false));
                                    ::chmod(locked.constData(), 0755);
                                    EXPECT_TRUE(entryExists(root + "/sub/subsub/c.txt"));
                                    // sub stays because its child subsub could not be emptied;
                                    // nothing outside is touched.
                                    EXPECT_TRUE(entryExists(root + "/sub"));
                                    expectOutsideUntouched();
                                    return answerUnlessFailed(answer);
                                }),
              int(platform::kErrorAccessDenied));
}

TEST_F(FolderTreeTest, DeleteDirContentKeepsTheFolder)
{
    // The second argument decides sub-folders and the third the files directly in root: with
    // (false, true) the top-level files and links go while sub and everything in it stay.
    EXPECT_FALSE(DeleteDirContent(root, false, true));
    EXPECT_EQ(treeOf(root), QStringList({"sub", "sub/b.txt", "sub/folderLink", "sub/subsub", "sub/subsub/c.txt"}));
    expectOutsideUntouched();

    makeFile(root + "/new.txt");
    // With (true, false) every sub-folder goes as a whole, while new.txt, a top-level file, stays.
    EXPECT_FALSE(DeleteDirContent(root, true, false));
    EXPECT_EQ(treeOf(root), QStringList({"new.txt"}));
    expectOutsideUntouched();

    // A folder that does not exist answers true, the failure value.
    EXPECT_TRUE(DeleteDirContent(home.path() + "/missing", true, true));
}

// A link to a folder met as a sub-folder goes itself; its target stays.
TEST_F(FolderTreeTest, DeleteDirContentNeverFollowsALinkedSubfolder)
{
    // topLink sits directly in root, so it is removed as an entry like folderLink deeper down.
    makeLink(outside, root + "/topLink");
    EXPECT_FALSE(DeleteDirContent(root, true, true));
    EXPECT_EQ(treeOf(root), QStringList());
    expectOutsideUntouched();
    makeLink(outside, home.path() + "/rootLink");
    // Handed a link as the folder itself, the call fails and leaves the target's content in place.
    EXPECT_TRUE(DeleteDirContent(home.path() + "/rootLink", true, true)) << "a link is not listed as a folder";
    expectOutsideUntouched();
}

TEST_F(FolderTreeTest, DeleteDirContentGoesOnAfterAFailure)
{
    const QByteArray locked = QFile::encodeName(root + "/sub/subsub");
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    EXPECT_EQ(withoutPrivileges(home.path(),
                                [&] {
                                    // true, the failure answer, becomes 1 for the comparison
                                    // below.
                                    const int answer = int(DeleteDirContent(root, true, true));
                                    ::chmod(locked.constData(), 0755);
                                    // The sub-folder's tree stopped at its failure; everything else went.
                                    const QStringList left = treeOf(root);
                                    EXPECT_TRUE(left.contains("sub/subsub/c.txt"));
                                    // The pattern keeps only names without a slash, that is the
                                    // entries directly in root; only sub remains.
                                    EXPECT_TRUE(left.filter(QRegularExpression("^[^/]+$")) == QStringList({"sub"}));
                                    expectOutsideUntouched();
                                    return answerUnlessFailed(answer);
                                }),
              1);
}

// A cache folder whose files have chosen sizes and write times around kLimit, plus a linked folder
// holding an even older file.
class DeleteFilesFromDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = home.path() + "/cache";
        const struct {
            const char* name;
            int size;
            time_t written;
        } files[] = {
            {"old.bin", 10, kLimit - 100}, {"exact.bin", 100, kLimit}, {"new.bin", 1000, kLimit + 100},
            {"sub/old.bin", 20, kLimit - 1}, {"sub/new.bin", 2000, kLimit + 1},
        };
        for (const auto& f : files) {
            makeFile(root + "/" + f.name, QByteArray(f.size, 'x'));
            setWriteTime(root + "/" + f.name, f.written);
        }
        makeFile(home.path() + "/elsewhere/old.bin", QByteArray(5, 'x'));
        // Far older than the limit, so only the rule of not entering linked folders keeps it.
        setWriteTime(home.path() + "/elsewhere/old.bin", kLimit - 1000);
        makeLink(home.path() + "/elsewhere", root + "/linkedFolder");
    }

    // The limit as a platform FileTime, built from kLimit seconds since the Unix epoch.
    static platform::FileTime limit() { return platform::fileTimeFromUnix(kLimit, 0); }

    static constexpr time_t kLimit = 1600000000;
    TempHome home;
    QString root;
};

// Age alone: no size passes the largest limit; a file written exactly at the
// limit stays; a linked folder is not entered.
TEST_F(DeleteFilesFromDirTest, ByAge)
{
    // Arguments are size limit, time limit, then three flags; with (false, true, true) old.bin and
    // sub/old.bin go, and exact.bin, written at the limit itself, is not older than it.
    EXPECT_EQ(DeleteFilesFromDir(root, kNoSizeLimit, limit(), false, true, true), 0);
    EXPECT_EQ(treeOf(root), QStringList({"exact.bin", "linkedFolder", "new.bin", "sub", "sub/new.bin"}));
    EXPECT_TRUE(entryExists(home.path() + "/elsewhere/old.bin"));

    // The fifth argument false turns the age test round: new.bin, written after the limit, goes
    // while exact.bin still stays; the sixth false keeps sub/new.bin, since sub is not entered.
    EXPECT_EQ(DeleteFilesFromDir(root, kNoSizeLimit, limit(), false, false, false), 0);
    EXPECT_EQ(treeOf(root), QStringList({"exact.bin", "linkedFolder", "sub", "sub/new.bin"}));
}

TEST_F(DeleteFilesFromDirTest, BySizeOrElseByAge)
{
    // Bigger than 50 bytes, or else written before the limit.
    EXPECT_EQ(DeleteFilesFromDir(root, 50, limit(), false, true, true), 0);
    // Size picks exact.bin (100), new.bin (1000) and sub/new.bin (2000); age picks old.bin and
    // sub/old.bin, so every file goes.
    EXPECT_EQ(treeOf(root), QStringList({"linkedFolder", "sub"}));
    EXPECT_TRUE(entryExists(home.path() + "/elsewhere/old.bin"));
}

TEST_F(DeleteFilesFromDirTest, BelowSizeWithoutRecursion)
{
    // The fourth argument true picks files below the size: only old.bin (10 bytes) goes, and
    // exact.bin at exactly 100 stays; a time limit of 0 picks nothing by age, and sub is not
    // entered.
    EXPECT_EQ(DeleteFilesFromDir(root, 100, 0, true, true, false), 0);
    EXPECT_EQ(treeOf(root), QStringList({"exact.bin", "linkedFolder", "new.bin", "sub", "sub/new.bin", "sub/old.bin"}));
}

// Only a file directly in the folder that stays makes the answer 1.
TEST_F(DeleteFilesFromDirTest, FailuresBelowTheFolderLeaveTheAnswer)
{
    // A folder that does not exist answers 1.
    EXPECT_EQ(DeleteFilesFromDir(home.path() + "/missing", kNoSizeLimit, limit(), false, true, true), 1);
    const QByteArray sub = QFile::encodeName(root + "/sub");
    // Locking sub makes sub/old.bin impossible to remove, but the answer stays 0 because the
    // failure is below the folder.
    ASSERT_EQ(::chmod(sub.constData(), 0555), 0);
    EXPECT_EQ(withoutPrivileges(home.path(),
                                [&] {
                                    const int answer =
                                        DeleteFilesFromDir(root, kNoSizeLimit, limit(), false, true, true);
                                    EXPECT_TRUE(entryExists(root + "/sub/old.bin"));
                                    EXPECT_FALSE(entryExists(root + "/old.bin"));
                                    return answerUnlessFailed(answer);
                                }),
              0);
    ::chmod(sub.constData(), 0755);

    const QByteArray top = QFile::encodeName(root);
    ASSERT_EQ(::chmod(top.constData(), 0555), 0);
    // Later than exact.bin's write time, so exact.bin becomes old enough to delete, and it sits
    // directly in the locked root.
    const platform::FileTime later = platform::fileTimeFromUnix(kLimit + 50, 0);
    EXPECT_EQ(withoutPrivileges(home.path(),
                                [&] {
                                    const int answer =
                                        DeleteFilesFromDir(root, kNoSizeLimit, later, false, true, false);
                                    ::chmod(top.constData(), 0755);
                                    // exact.bin stays because root is locked, and that failure at
                                    // the top level is what makes the answer 1.
                                    EXPECT_TRUE(entryExists(root + "/exact.bin"));
                                    return answerUnlessFailed(answer);
                                }),
              1);
    ::chmod(top.constData(), 0755);
}

} // namespace
