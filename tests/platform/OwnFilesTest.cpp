/*
 * Tests the helpers that make the program's own folders and output files. createFolders builds a
 * path with its parents and returns Windows-style error codes. OutputFile truncates and writes a
 * file, and it refuses writes once closed. deleteEntry and fileExists report what is at a path.
 * The last test puts each kind of foreign object at an output file's name and checks that create
 * replaces it with a fresh regular file owned by the effective user, leaving whatever it pointed
 * to untouched.
 */
#include "platform/FileOps.h"
#include "platform/OwnFiles.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t modeOf(const QString& path)
{
    struct stat st {};
    // Only the permission bits, masked with 07777, are compared. All ones marks a path that stat
    // could not reach.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFF;
}

TEST(OwnFiles, CreateFolderTreeMakesParentsAndReportsWhatBlocks)
{
    QTemporaryDir dir;
    QFile(dir.path() + "/file").open(QIODevice::WriteOnly);
    const struct {
        const char* path;
        uint32_t code;
    } cases[] = {
        {"/a/b/c", 0},
        {"/a/b/c", 0}, // already there
        {"/a/b/c/", 0},
        {"/file", platform::kErrorAlreadyExists},
        {"/file/sub", platform::kErrorPathNotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::createFolders(dir.path() + c.path, 0700), c.code) << c.path;
    EXPECT_TRUE(QFileInfo(dir.path() + "/a/b/c").isDir());
    // The parents get the given mode too, not only the last folder.
    EXPECT_EQ(modeOf(dir.path() + "/a/b"), 0700u);
}

TEST(OwnFiles, OutputFileStartsAnewAndDeleteReportsMissingFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/out";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old and longer content");
    }
    platform::OutputFile file;
    ASSERT_EQ(file.create(path), 0u);
    EXPECT_TRUE(file.write("new", 3));
    file.close();
    // A write after close fails; it does not reopen the file.
    EXPECT_FALSE(file.write("x", 1));
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Only "new" remains, because create cut away the longer old content.
    EXPECT_EQ(check.readAll(), "new");

    EXPECT_TRUE(platform::fileExists(path));
    // fileExists is false for a folder.
    EXPECT_FALSE(platform::fileExists(dir.path()));
    EXPECT_EQ(platform::deleteEntry(path), 0u);
    EXPECT_FALSE(platform::fileExists(path));
    // A missing last part gives kErrorFileNotFound and a missing parent gives kErrorPathNotFound,
    // the same split that create uses below.
    EXPECT_EQ(platform::deleteEntry(path), platform::kErrorFileNotFound);
    EXPECT_EQ(platform::deleteEntry(dir.path() + "/no/such"), platform::kErrorPathNotFound);
    EXPECT_EQ(file.create(dir.path() + "/no/such"), platform::kErrorPathNotFound);
}

// Whatever is at the name of one of the program's files, the program writes
// only into a plain file of its own with no other name: a hard link to the
// user's file, a link, another user's file or a FIFO is removed and the file
// made anew, and what was outside keeps its bytes.
TEST(OwnFiles, OutputFileNeverWritesThroughWhatIsAtItsName)
{
    const QByteArray precious("the user's own words\n");
    struct Case {
        const char* what;
        std::function<void(const QString& name, const QString& outside)> make;
    };
    const Case cases[] = {
        {"nothing there", [](const QString&, const QString&) {}},
        {"an earlier file of ours",
         [](const QString& name, const QString&) { zt::test::makeFile(name, "old and longer"); }},
        {"a file shut to everyone",
         [](const QString& name, const QString&) {
             zt::test::makeFile(name, "x");
             // With mode 0 the existing file cannot simply be reopened for writing, so create has
             // to replace it.
             ASSERT_EQ(::chmod(qPrintable(name), 0), 0);
         }},
        {"a hard link to the user's file",
         [](const QString& name, const QString& outside) {
             ASSERT_EQ(::link(qPrintable(outside), qPrintable(name)), 0);
         }},
        {"a link to the user's file",
         [](const QString& name, const QString& outside) { ASSERT_TRUE(QFile::link(outside, name)); }},
        {"a link to nothing",
         [](const QString& name, const QString& outside) { ASSERT_TRUE(QFile::link(outside + ".new", name)); }},
        {"a FIFO", [](const QString& name, const QString&) { ASSERT_EQ(::mkfifo(qPrintable(name), 0600), 0); }},
        // Only a test run as root can give a file away; otherwise the row
        // is a file of our own left behind.
        {"a file of another user",
         [](const QString& name, const QString&) {
             zt::test::makeFile(name, "7\n");
             [[maybe_unused]] const int given = ::chown(qPrintable(name), 65534, 65534);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString name = dir.path() + "/Logs.dat";
        const QString outside = dir.path() + "/notes.txt";
        zt::test::makeFile(outside, precious);
        c.make(name, outside);
        {
            platform::OutputFile file;
            ASSERT_EQ(file.create(name), 0u);
            EXPECT_TRUE(file.write("new", 3));
        }
        EXPECT_EQ(zt::test::readFile(name), "new");
        struct stat made {};
        struct stat kept {};
        ASSERT_EQ(::lstat(qPrintable(name), &made), 0);
        ASSERT_EQ(::lstat(qPrintable(outside), &kept), 0);
        EXPECT_TRUE(S_ISREG(made.st_mode));
        // A single link proves the file was made anew, not written through a hard link. The
        // matching owner proves it is not another user's file.
        EXPECT_EQ(made.st_nlink, 1u);
        EXPECT_EQ(made.st_uid, ::geteuid());
        EXPECT_EQ(zt::test::readFile(outside), precious);
        EXPECT_EQ(kept.st_nlink, 1u);
        // A dangling link must not be followed, because following it would create its target.
        EXPECT_FALSE(QFileInfo::exists(outside + ".new"));
    }

    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/Logs.dat"));
    platform::OutputFile file;
    // A folder at the name makes create fail, and the folder is left in place.
    EXPECT_NE(file.create(dir.path() + "/Logs.dat"), 0u) << "a folder at the name stays";
    EXPECT_TRUE(QFileInfo(dir.path() + "/Logs.dat").isDir());
}

} // namespace
