/*
 * Tests GetFileInfo, which reads a path in one call and returns its size, or -1 with an error
 * code. It can also fill optional attribute data, handle information and the creation, write and
 * access times. AppendFileSizes adds a size or an error to each path in a list, and IsFileSigned
 * reports signatures. Each test builds its own files, folders, hard links and symbolic links in a
 * fresh TempHome.
 */
#include "foundation/LibGenFileInfo.h"
#include "platform/FileFacts.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace {

using namespace zt::test;

TEST(LibGenFileInfo, AFileInOneCall)
{
    TempHome home;
    const QString path = home.path() + "/file.bin";
    // Mode 0444 must map to the read-only attribute and nothing more.
    makeFile(path, QByteArray(12345, 'x'), 0444);
    setWriteTime(path, 1200000000);
    // A second hard link gives the file two links, which the handle information must report.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(home.path() + "/second").constData()), 0);

    WIN32_FILE_ATTRIBUTE_DATA data;
    BY_HANDLE_FILE_INFORMATION handle;
    platform::FileTime creation = 0, write = 0, access = 0;
    // err starts non-zero, so a successful call that leaves it unset fails.
    uint32_t err = 99;
    EXPECT_EQ(GetFileInfo(path, &data, &handle, &creation, &write, &access, &err), 12345);
    EXPECT_EQ(err, 0u);
    EXPECT_EQ(data.dwFileAttributes, uint32_t(platform::kAttrReadOnly));
    EXPECT_EQ(data.nFileSizeLow, 12345u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // The write time is the file's modification time in FILETIME units. The attribute data must
    // carry the same three times as the separate outputs.
    EXPECT_EQ(write, platform::fileTimeFromUnix(1200000000, 0));
    EXPECT_EQ(data.ftLastWriteTime, write);
    EXPECT_EQ(data.ftCreationTime, creation);
    EXPECT_EQ(data.ftLastAccessTime, access);
    EXPECT_NE(creation, 0u);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(handle.nNumberOfLinks, 2u);
    // The file index is the inode split into high and low 32-bit halves, and the volume serial is
    // the device number.
    EXPECT_EQ((uint64_t(handle.nFileIndexHigh) << 32) | handle.nFileIndexLow, uint64_t(st.st_ino));
    EXPECT_EQ(handle.dwVolumeSerialNumber, uint64_t(st.st_dev));
    EXPECT_EQ(handle.nFileSizeLow, 12345u);

    // With no output pointers, the size is still returned.
    EXPECT_EQ(GetFileInfo(path), 12345);
}

TEST(LibGenFileInfo, MissingFilesAndFolders)
{
    TempHome home;
    uint32_t err = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // 77 is a marker that proves the failed call writes nothing into data.
    data.nFileSizeLow = 77;
    EXPECT_EQ(GetFileInfo(home.path() + "/missing", &data, nullptr, nullptr, nullptr, nullptr, &err), -1);
    EXPECT_EQ(err, uint32_t(platform::kErrorFileNotFound));
    EXPECT_EQ(data.nFileSizeLow, 77u) << "nothing is written on failure";
    // A missing folder on the way gives the path-not-found code, while a missing last part gives
    // file-not-found.
    EXPECT_EQ(GetFileInfo(home.path() + "/missing/file", nullptr, nullptr, nullptr, nullptr, nullptr, &err), -1);
    EXPECT_EQ(err, uint32_t(platform::kErrorPathNotFound));

    makeFolder(home.path() + "/folder");
    // A folder gives size 0, not -1, and carries the directory attribute.
    EXPECT_EQ(GetFileInfo(home.path() + "/folder", &data, nullptr, nullptr, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, 0u);
    EXPECT_TRUE(data.dwFileAttributes & platform::kAttrDirectory);
    EXPECT_EQ(data.nFileSizeLow, 0u);
}

// The attribute data is the link's own (a reparse point of size 0); the
// handle information is what it leads to, and a dangling link has none.
TEST(LibGenFileInfo, LinksShowThemselvesAndLeadToTheirTarget)
{
    TempHome home;
    makeFile(home.path() + "/target", QByteArray(500, 't'));
    makeLink(home.path() + "/target", home.path() + "/link");
    makeLink(home.path() + "/gone", home.path() + "/dangling");

    WIN32_FILE_ATTRIBUTE_DATA data;
    BY_HANDLE_FILE_INFORMATION handle;
    uint32_t err = 0;
    EXPECT_EQ(GetFileInfo(home.path() + "/link", &data, &handle, nullptr, nullptr, nullptr, &err), 0);
    EXPECT_TRUE(data.dwFileAttributes & platform::kAttrReparsePoint);
    EXPECT_EQ(handle.nFileSizeLow, 500u);
    EXPECT_FALSE(handle.dwFileAttributes & platform::kAttrReparsePoint);

    // Without handle output a dangling link succeeds from its own data. Asking for handle
    // information needs the target, so the call fails with file-not-found.
    EXPECT_EQ(GetFileInfo(home.path() + "/dangling", &data, nullptr, nullptr, nullptr, nullptr, &err), 0);
    EXPECT_EQ(GetFileInfo(home.path() + "/dangling", &data, &handle, nullptr, nullptr, nullptr, &err), -1);
    EXPECT_EQ(err, uint32_t(platform::kErrorFileNotFound));
}

TEST(LibGenFileInfo, AppendFileSizesMarksEveryItem)
{
    TempHome home;
    makeFile(home.path() + "/five", "12345");
    QStringList items = {home.path() + "/five", home.path() + "/missing", home.path() + "/no/where"};
    // Each item gets the separator, then either its size or "Error=" with a code: 2 for the
    // missing file and 3 for the missing folder on the path.
    AppendFileSizes(items, "\t");
    EXPECT_EQ(items, QStringList({home.path() + "/five\t5", home.path() + "/missing\tError=2",
                                  home.path() + "/no/where\tError=3"}));
}

TEST(LibGenFileInfo, SignaturesAreNotApplicable)
{
    TempHome home;
    makeFile(home.path() + "/program");
    // -1 is returned whether or not the file exists.
    EXPECT_EQ(IsFileSigned(home.path() + "/program"), -1);
    EXPECT_EQ(IsFileSigned(home.path() + "/missing"), -1);
}

} // namespace
