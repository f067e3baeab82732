#include "locations/DiskViewListing.h"
#include "locations/DiskViewRows.h"
#include "platform/FileNames.h"
#include "support/ByteNamedTempDir.h"
#include "support/FileTree.h"
#include "sysinfo/QStringPrinter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using zt::test::makeFile;
using zt::test::makeFolder;

QStringList rowNames(const std::vector<TFileRow>& rows)
{
    QStringList names;
    for (const TFileRow& row : rows)
        names.append(row.Name);
    return names;
}

TEST(DiskViewListing, FilesInCodeUnitOrderFoldersIgnoringCase)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    makeFile(root + "/b.txt", "12345");
    makeFile(root + "/B.txt");
    makeFile(root + "/a.txt");
    makeFolder(root + "/beta");
    makeFolder(root + "/Alpha");
    makeFolder(root + "/gamma");

    TFolderListing listing;
    ASSERT_TRUE(ListFolderContent(root, true, true, {}, listing));
    EXPECT_EQ(rowNames(listing.Files), QStringList({"B.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(listing.Folders, QStringList({"Alpha", "beta", "gamma"}));
    EXPECT_EQ(listing.Files[2].SizeText, "5 B");
    EXPECT_FALSE(listing.Files[2].DateText.isEmpty());

    // Either half alone.
    ASSERT_TRUE(ListFolderContent(root, false, true, {}, listing));
    EXPECT_TRUE(listing.Folders.isEmpty());
    EXPECT_EQ(listing.Files.size(), 3u);
    ASSERT_TRUE(ListFolderContent(root, true, false, {}, listing));
    EXPECT_TRUE(listing.Files.empty());
    EXPECT_EQ(listing.Folders.size(), 3);
}

TEST(DiskViewListing, HiddenFoldersAndLinkedFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    makeFolder(root + "/.hidden");
    makeFile(root + "/.hiddenfile");
    makeFolder(root + "/target");
    ASSERT_EQ(::symlink("target", QFile::encodeName(root + "/link").constData()), 0);

    TFolderListing listing;
    ASSERT_TRUE(ListFolderContent(root, true, true, {}, listing));
    EXPECT_EQ(listing.Folders, QStringList({".hidden", "link", "target"}));

    TFolderListingOptions options;
    options.SkipHiddenFolders = true;
    ASSERT_TRUE(ListFolderContent(root, true, true, options, listing));
    EXPECT_EQ(listing.Folders, QStringList({"link", "target"}));
    EXPECT_EQ(rowNames(listing.Files), QStringList({".hiddenfile"})) << "files are never filtered";

    options = {};
    options.ListLinkedFolders = false;
    ASSERT_TRUE(ListFolderContent(root, true, false, options, listing));
    EXPECT_EQ(listing.Folders, QStringList({".hidden", "target"}));
}

TEST(DiskViewListing, TrashFoldersOnlyAtAMountRoot)
{
    struct Case {
        bool mountRoot;
        const char* name;
        bool skipped;
    } const cases[] = {
        {true, "$Recycle.Bin", true}, {true, "$RECYCLE.BIN", true}, {true, ".Trash", true},
        {true, ".Trash-1000", true},  {true, ".Trash-", false},     {true, ".trash", false},
        {true, "Trash", false},       {false, "$Recycle.Bin", false}, {false, ".Trash-1000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRecycleBinFolder(c.mountRoot, QString::fromUtf8(c.name)), c.skipped) << c.name;

    // A temporary folder is no mount root: its trash-named folders are listed.
    QTemporaryDir dir;
    makeFolder(dir.path() + "/.Trash-1000");
    makeFolder(dir.path() + "/$Recycle.Bin");
    TFolderListing listing;
    ASSERT_TRUE(ListFolderContent(dir.path(), true, false, {}, listing));
    EXPECT_EQ(listing.Folders.size(), 2);
}

TEST(DiskViewListing, NonUtf8NameListsAgain)
{
    zt::test::ByteNamedTempDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::close(::open((folder + "/inner\xff").constData(), O_CREAT | O_WRONLY, 0644)), 0);

    TFolderListing listing;
    ASSERT_TRUE(ListFolderContent(dir.path(), true, false, {}, listing));
    ASSERT_EQ(listing.Folders.size(), 1);
    EXPECT_EQ(platform::displayName(listing.Folders[0]), QString::fromUtf8("caf\xef\xbf\xbd"));

    ASSERT_TRUE(ListFolderContent(dir.path() + u'/' + listing.Folders[0], false, true, {}, listing));
    ASSERT_EQ(listing.Files.size(), 1u);
    EXPECT_EQ(platform::nameToBytes(listing.Files[0].Name), QByteArray("inner\xff"));
}

TEST(DiskViewListing, MissingFolderListsNothing)
{
    QTemporaryDir dir;
    TFolderListing listing;
    EXPECT_FALSE(ListFolderContent(dir.path() + "/gone", true, true, {}, listing));
    EXPECT_TRUE(listing.Folders.isEmpty());
    EXPECT_TRUE(listing.Files.empty());
}

TEST(DiskViewFileList, CaseKeptApartAndShownIgnoringCase)
{
    QStringList list = {"/p/b.jpg", "/p/A.jpg", "/p/a.jpg", "/p/b.jpg", "/p/C.jpg"};
    NormalizeFileList(list);
    EXPECT_EQ(list, QStringList({"/p/A.jpg", "/p/a.jpg", "/p/b.jpg", "/p/C.jpg"}));
}

TEST(DiskViewFileList, VanishedFileShowsEmptyCells)
{
    QTemporaryDir dir;
    makeFile(dir.path() + "/kept", "abc");
    makeFile(dir.path() + "/gone");
    const QStringList list = {dir.path() + "/gone", dir.path() + "/kept"};
    ASSERT_EQ(::unlink(QFile::encodeName(list[0]).constData()), 0);

    const std::vector<TFileRow> rows = FileListRows(list, 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, list[0]);
    EXPECT_TRUE(rows[0].SizeText.isEmpty());
    EXPECT_TRUE(rows[0].DateText.isEmpty());
    EXPECT_EQ(rows[1].SizeText, "3 B");
    EXPECT_FALSE(rows[1].DateText.isEmpty());
}

} // namespace
