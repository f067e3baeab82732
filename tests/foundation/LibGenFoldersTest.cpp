/*
 * Checks the folder helpers ListFolder, FolderSize, DeleteEmptySubfolders, ForceFolder and
 * CopyFileForcingFolder on trees built in a temporary home. ListFolder fills caller-owned lists
 * for files and folders, either of which may be null, with full paths; the fixture's helpers strip
 * the root and sort them so expectations can be written as short relative names. The trees include
 * links to files, to folders and to nowhere, to show which are counted, listed or entered. Error
 * answers are compared with the platform error codes.
 */
#include "foundation/LibGenFolders.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using namespace zt::test;

// Cuts the folder and its following slash off each path, so "root/plugins/x.dll" becomes
// "plugins/x.dll", then sorts so that results do not depend on listing order.
QStringList relative(const QStringList& paths, const QString& folder)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(path.mid(folder.size() + 1));
    result.sort();
    return result;
}

// root/
//   a.dll  B.DLL  README  .hidden  notes.txt
//   plugins/ x.dll  deep/ y.dll  deep/z/ w.dll
//   skip/ s.dll
//   dirlink -> outside/   filelink -> outside/o.dll   dangling -> nowhere
// outside/ o.dll  inner/
class ListFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = home.path() + "/root";
        outside = home.path() + "/outside";
        // Names differ in case and dots to exercise pattern matching, and plugins nests three
        // levels deep for the depth tests.
        for (const char* file : {"a.dll", "B.DLL", "README", ".hidden", "notes.txt", "plugins/x.dll",
                                 "plugins/deep/y.dll", "plugins/deep/z/w.dll", "skip/s.dll"})
            makeFile(root + "/" + file);
        makeFile(outside + "/o.dll");
        makeFolder(outside + "/inner");
        makeLink(outside, root + "/dirlink");
        makeLink(outside + "/o.dll", root + "/filelink");
        makeLink(home.path() + "/nowhere", root + "/dangling");
    }

    // Files only: the folder list is passed as null.
    QStringList files(int depth, const QString& pattern = "*.*", const QStringList* excluded = nullptr)
    {
        QStringList list;
        ListFolder(root, &list, nullptr, depth, pattern, excluded);
        return relative(list, root);
    }

    // Folders only: the file list is passed as null.
    QStringList folders(int depth, const QString& pattern = "*.*", const QStringList* excluded = nullptr)
    {
        QStringList list;
        ListFolder(root, nullptr, &list, depth, pattern, excluded);
        return relative(list, root);
    }

    TempHome home;
    QString root;
    QString outside;
};

TEST_F(ListFolderTest, DepthLimitsTheLevels)
{
    // Sorting is by character code, so ".hidden" comes before "B.DLL", which comes before "a.dll";
    // the dangling link and the file link count as files.
    const QStringList top = {".hidden", "B.DLL", "README", "a.dll", "dangling", "filelink", "notes.txt"};
    EXPECT_EQ(files(0), top);
    EXPECT_EQ(folders(0), QStringList({"plugins", "skip"}));
    // Depth 1 adds one level: plugins/x.dll and skip/s.dll, but not plugins/deep/y.dll.
    EXPECT_EQ(files(1), top + QStringList({"plugins/x.dll", "skip/s.dll"}));
    EXPECT_EQ(folders(1), QStringList({"plugins", "plugins/deep", "skip"}));
    const QStringList all = top + QStringList({"plugins/deep/y.dll", "plugins/deep/z/w.dll", "plugins/x.dll",
                                               "skip/s.dll"});
    EXPECT_EQ(files(-1), all);
    // Both -1 and the largest int reach every level.
    EXPECT_EQ(files(0x7FFFFFFF), all);
    EXPECT_EQ(folders(-1), QStringList({"plugins", "plugins/deep", "plugins/deep/z", "skip"}));
}

// The pattern applies to folders too: a folder whose name does not match is
// neither listed nor entered. Case is ignored; "*.*" takes names without a dot.
TEST_F(ListFolderTest, PatternAppliesToFilesAndFolders)
{
    // Matching ignores case, so "B.DLL" passes "*.dll"; files inside plugins never match because
    // plugins itself fails the pattern and is not entered.
    EXPECT_EQ(files(-1, "*.dll"), QStringList({"B.DLL", "a.dll"}));
    EXPECT_EQ(folders(-1, "*.dll"), QStringList());
    EXPECT_EQ(files(-1, "?.dll"), QStringList({"B.DLL", "a.dll"}));
    EXPECT_EQ(files(0, "README"), QStringList({"README"}));
    EXPECT_EQ(files(0, "*"), files(0, "*.*"));
    // plugins matches "p*" and is entered, but nothing inside it matches, so no file is listed.
    EXPECT_EQ(files(-1, "p*"), QStringList());
    EXPECT_EQ(folders(-1, "p*"), QStringList({"plugins"}));
}

TEST_F(ListFolderTest, AnExcludedFolderIsListedButNotEntered)
{
    // Excluded folders are given as full paths.
    const QStringList excluded = {root + "/plugins/deep", root + "/skip"};
    EXPECT_EQ(folders(-1, "*.*", &excluded), QStringList({"plugins", "plugins/deep", "skip"}));
    EXPECT_EQ(files(-1, "*.*", &excluded), QStringList({".hidden", "B.DLL", "README", "a.dll", "dangling", "filelink",
                                                       "notes.txt", "plugins/x.dll"}));
    const QStringList otherCase = {root + "/Skip"};
    // "Skip" does not exclude "skip", so skip/s.dll is still listed.
    EXPECT_TRUE(files(-1, "*.*", &otherCase).contains("skip/s.dll")) << "paths compare with case";
}

// Links to files are files; a link to a folder is neither listed nor entered.
TEST_F(ListFolderTest, LinksToFoldersAreNeverEntered)
{
    const QStringList all = files(-1);
    EXPECT_TRUE(all.contains("filelink"));
    EXPECT_TRUE(all.contains("dangling"));
    // dirlink shows up in neither list, and the loop below checks that nothing under it is listed
    // either.
    EXPECT_FALSE(folders(-1).contains("dirlink"));
    for (const QString& path : all)
        EXPECT_FALSE(path.startsWith("dirlink")) << path.toStdString();
}

// One list for both: every folder comes before what it holds, and paths are
// whole; a folder that cannot be listed adds nothing.
TEST_F(ListFolderTest, FoldersComeBeforeTheirContent)
{
    QStringList list;
    // The same list gets both files and folders, so the order between them can be checked.
    ListFolder(root, &list, &list, -1, "*.*");
    // 7 top-level files, 4 folders (plugins, plugins/deep, plugins/deep/z, skip) and 4 files under
    // them.
    ASSERT_EQ(list.size(), 7 + 4 + 4);
    for (const QString& path : list) {
        ASSERT_TRUE(path.startsWith(root + "/"));
        const QString parent = path.left(path.lastIndexOf(u'/'));
        if (parent != root) {
            EXPECT_LT(list.indexOf(parent), list.indexOf(path)) << path.toStdString();
        }
    }
    QStringList none;
    ListFolder(home.path() + "/missing", &none, &none, -1, "*.*");
    EXPECT_TRUE(none.isEmpty());
    // The root itself may be a link: a listing goes where it points.
    QStringList viaLink;
    // Only o.dll is listed: inner is a folder and no folder list is given.
    ListFolder(root + "/dirlink", &viaLink, nullptr, -1, "*.*");
    EXPECT_EQ(relative(viaLink, root + "/dirlink"), QStringList({"o.dll"}));
}

TEST(LibGenFolders, FolderSizeAddsFilesNotLinks)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(root + "/a", QByteArray(1000, 'a'));
    makeFile(root + "/sub/b", QByteArray(200, 'b'));
    makeFile(root + "/sub/deeper/c", QByteArray(30, 'c'));
    makeFile(home.path() + "/big", QByteArray(50000, 'x'));
    makeLink(home.path() + "/big", root + "/bigLink");
    makeFolder(home.path() + "/elsewhere");
    makeFile(home.path() + "/elsewhere/d", QByteArray(7000, 'd'));
    makeLink(home.path() + "/elsewhere", root + "/sub/folderLink");

    // Without recursion only root/a counts, 1000 bytes; bigLink's 50000 bytes are not counted.
    EXPECT_EQ(FolderSize(root, false), 1000);
    // 1000 + 200 + 30 = 1230; the 7000 bytes behind folderLink are not counted.
    EXPECT_EQ(FolderSize(root, true), 1230);
    EXPECT_EQ(FolderSize(home.path() + "/missing", true), 0);
}

TEST(LibGenFolders, DeleteEmptySubfoldersRemovesChainsAndKeepsTheFolder)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFolder(root + "/a/b/c");
    // c, then b, then a become empty in turn, giving 3; root itself is kept even though it ends
    // empty.
    EXPECT_EQ(DeleteEmptySubfolders(root, true), 3);
    EXPECT_TRUE(entryExists(root));
    EXPECT_EQ(treeOf(root), QStringList());

    makeFolder(root + "/empty");
    makeFolder(root + "/kept/emptied/x");
    makeFile(root + "/kept/file");
    makeFolder(root + "/full/sub");
    makeFile(root + "/full/sub/file");
    EXPECT_EQ(DeleteEmptySubfolders(root, true), 3); // empty, kept/emptied/x, kept/emptied
    EXPECT_EQ(treeOf(root), QStringList({"full", "full/sub", "full/sub/file", "kept", "kept/file"}));
    // A second run finds nothing left to remove and answers 0; a missing folder answers -1.
    EXPECT_EQ(DeleteEmptySubfolders(root, true), 0);
    EXPECT_EQ(DeleteEmptySubfolders(home.path() + "/missing", true), -1);
}

// A link is neither entered nor removed: empty folders behind it, outside
// the tree, stay.
TEST(LibGenFolders, DeleteEmptySubfoldersSkipsLinks)
{
    TempHome home;
    const QString root = home.path() + "/root";
    const QString outside = home.path() + "/outside";
    makeFolder(outside + "/empty1");
    makeFolder(outside + "/nested/empty2");
    makeFolder(home.path() + "/emptyTarget");
    makeFolder(root + "/gone");
    makeLink(outside, root + "/link");
    makeLink(home.path() + "/emptyTarget", root + "/linkToEmpty");

    // Only gone is removed; linkToEmpty stays although the folder it names is empty.
    EXPECT_EQ(DeleteEmptySubfolders(root, true), 1);
    EXPECT_EQ(treeOf(root), QStringList({"link", "linkToEmpty"}));
    EXPECT_EQ(treeOf(outside), QStringList({"empty1", "nested", "nested/empty2"}));
    EXPECT_TRUE(entryExists(home.path() + "/emptyTarget"));
}

TEST(LibGenFolders, DeleteEmptySubfoldersStopsAtAFolderItCannotList)
{
    TempHome home;
    const QString root = home.path() + "/root";
    makeFile(root + "/locked/file");
    // Mode 0 makes locked impossible to list, so the walk fails with -1 rather than reporting a
    // count.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/locked").constData(), 0), 0);
    EXPECT_EQ(withoutPrivileges(home.path(), [&] { return DeleteEmptySubfolders(root, true) == -1 ? 1 : 0; }), 1);
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0755);
}

TEST(LibGenFolders, ForceFolderAndCopyIntoMissingFolders)
{
    TempHome home;
    // Creates every missing level; a second call on the existing folder still answers 0.
    EXPECT_EQ(ForceFolder(home.path() + "/x/y/z"), 0u);
    EXPECT_EQ(ForceFolder(home.path() + "/x/y/z"), 0u);
    makeFile(home.path() + "/file");
    // A file already standing at the path answers kErrorAlreadyExists, and an empty path answers
    // kErrorPathNotFound.
    EXPECT_EQ(ForceFolder(home.path() + "/file"), uint32_t(platform::kErrorAlreadyExists));
    EXPECT_EQ(ForceFolder(""), uint32_t(platform::kErrorPathNotFound));

    const QString source = home.path() + "/source";
    makeFile(source, "new content");
    const QString target = home.path() + "/one/two/target";
    // one/two does not exist yet; the copy creates it before copying.
    EXPECT_EQ(CopyFileForcingFolder(source, target, true), 0u);
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "new content");
    copy.close();

    const QString taken = home.path() + "/taken";
    makeFile(taken, "old");
    // The third argument true refuses an existing target: the answer is kErrorFileExists and the
    // old content stays.
    EXPECT_EQ(CopyFileForcingFolder(source, taken, true), uint32_t(platform::kErrorFileExists));
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();

    // With the third argument false the existing target is overwritten.
    EXPECT_EQ(CopyFileForcingFolder(source, taken, false), 0u);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new content");

    // A missing source answers kErrorFileNotFound.
    EXPECT_EQ(CopyFileForcingFolder(home.path() + "/none", home.path() + "/t", true),
              uint32_t(platform::kErrorFileNotFound));
}

} // namespace
