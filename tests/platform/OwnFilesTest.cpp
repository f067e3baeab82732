#include "platform/FileOps.h"
#include "platform/OwnFiles.h"
#include "platform/WinErrors.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

uint32_t modeOf(const QString& path)
{
    struct stat st {};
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
    EXPECT_FALSE(file.write("x", 1));
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "new");

    EXPECT_TRUE(platform::fileExists(path));
    EXPECT_FALSE(platform::fileExists(dir.path()));
    EXPECT_EQ(platform::deleteEntry(path), 0u);
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_EQ(platform::deleteEntry(path), platform::kErrorFileNotFound);
    EXPECT_EQ(platform::deleteEntry(dir.path() + "/no/such"), platform::kErrorPathNotFound);
    EXPECT_EQ(file.create(dir.path() + "/no/such"), platform::kErrorPathNotFound);
}

} // namespace
