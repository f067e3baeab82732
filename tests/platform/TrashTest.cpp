#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/Trash.h"
#include "platform/WinErrors.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QByteArray& path, const QByteArray& data)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

QByteArray readFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray data;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

bool exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

void removeTree(const QByteArray& path)
{
    ::nftw(path.constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

QByteArray pathLine(const QByteArray& info)
{
    for (const QByteArray& line : info.split('\n')) {
        if (line.startsWith("Path="))
            return line.mid(5);
    }
    return {};
}

// A file whose name is not valid UTF-8 and holds a blank goes to the home
// trash under its own bytes, with an info file that a desktop trash can read.
TEST(Trash, HomeTrashKeepsTheEntryAndItsInfo)
{
    zt::test::TempHome home;
    const QByteArray folder = home.bytes() + "/docs";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray name("my \xE9t\xE9.txt");
    writeFile(folder + "/" + name, "content");

    ASSERT_EQ(platform::moveToTrash(platform::nameFromBytes(folder + "/" + name)), 0u);
    EXPECT_FALSE(exists(folder + "/" + name));
    const QByteArray trash = home.bytes() + "/.local/share/Trash";
    EXPECT_EQ(readFile(trash + "/files/" + name), "content");
    const QByteArray info = readFile(trash + "/info/" + name + ".trashinfo");
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.constData();
    EXPECT_EQ(QByteArray::fromPercentEncoding(pathLine(info)), folder + "/" + name);
    EXPECT_FALSE(pathLine(info).contains(' ')) << "the path is percent-encoded";
    EXPECT_TRUE(QRegularExpression("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")
                    .match(QString::fromLatin1(info))
                    .hasMatch())
        << info.constData();
    struct stat st {};
    ASSERT_EQ(::stat(trash.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the trash is private";
}

// A second item of the same name gets a numbered name beside the first; a
// folder goes whole; the original places stay recorded.
TEST(Trash, SameNamesAndFolders)
{
    zt::test::TempHome home;
    const QByteArray a = home.bytes() + "/a";
    const QByteArray b = home.bytes() + "/b";
    ASSERT_EQ(::mkdir(a.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(b.constData(), 0755), 0);
    writeFile(a + "/photo.jpg", "first");
    writeFile(b + "/photo.jpg", "second");
    ASSERT_EQ(::mkdir((b + "/sub").constData(), 0755), 0);
    writeFile(b + "/sub/inner", "inner");

    ASSERT_EQ(platform::moveToTrash(platform::nameFromBytes(a + "/photo.jpg")), 0u);
    ASSERT_EQ(platform::moveToTrash(platform::nameFromBytes(b + "/photo.jpg")), 0u);
    ASSERT_EQ(platform::moveToTrash(platform::nameFromBytes(b + "/sub")), 0u);

    const QByteArray trash = home.bytes() + "/.local/share/Trash";
    EXPECT_EQ(readFile(trash + "/files/photo.jpg"), "first");
    EXPECT_EQ(readFile(trash + "/files/photo.2.jpg"), "second");
    EXPECT_EQ(pathLine(readFile(trash + "/info/photo.2.jpg.trashinfo")), b + "/photo.jpg");
    EXPECT_EQ(readFile(trash + "/files/sub/inner"), "inner");
    EXPECT_FALSE(exists(b + "/sub"));
}

// When the trash cannot be made or written, the item stays where it is: the
// answer is an error, never a deletion.
TEST(Trash, UnusableHomeTrashLeavesTheItem)
{
    zt::test::TempHome home;
    const QByteArray file = home.bytes() + "/keep.txt";
    writeFile(file, "keep");

    // A file where the trash folder should be.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/.local/share"));
    writeFile(home.bytes() + "/.local/share/Trash", "not a folder");
    EXPECT_NE(platform::moveToTrash(platform::nameFromBytes(file)), 0u);
    EXPECT_EQ(readFile(file), "keep");

    // A trash whose info folder is a file.
    ASSERT_EQ(::unlink((home.bytes() + "/.local/share/Trash").constData()), 0);
    ASSERT_EQ(::mkdir((home.bytes() + "/.local/share/Trash").constData(), 0700), 0);
    writeFile(home.bytes() + "/.local/share/Trash/info", "not a folder");
    EXPECT_NE(platform::moveToTrash(platform::nameFromBytes(file)), 0u);
    EXPECT_EQ(readFile(file), "keep");

    EXPECT_EQ(platform::moveToTrash(home.path() + "/missing"), uint32_t(platform::kErrorFileNotFound));
    EXPECT_EQ(platform::moveToTrash("relative.txt"), uint32_t(platform::kErrorInvalidParameter));
}

// A file of another file system goes to that file system's own trash below
// its mount root, recorded relative to it, and never into the home trash.
// /dev/shm is a tmpfs on most machines; where it is not, the test stops.
// Both cases share one test so that they never race for the same folder.
TEST(Trash, OtherFileSystemUsesItsOwnTrash)
{
    zt::test::TempHome home;
    platform::FileFacts shm, dest;
    if (platform::readFileFacts("/dev/shm", shm, true) != 0 || platform::readFileFacts(home.path(), dest) != 0
        || shm.device == dest.device)
        GTEST_SKIP() << "no second file system to trash from";
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray topTrash = "/dev/shm/.Trash-" + uid;
    if (exists("/dev/shm/.Trash"))
        GTEST_SKIP() << "/dev/shm has a shared trash this test would write into";
    const bool trashExisted = exists(topTrash);

    const QByteArray folder = "/dev/shm/zentrovo-trash-" + QByteArray::number(::getpid());
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray name = "zentrovo-" + QByteArray::number(::getpid()) + ".bin";
    writeFile(folder + "/" + name, "shm");

    const uint32_t result = platform::moveToTrash(platform::nameFromBytes(folder + "/" + name));
    const QByteArray trashed = topTrash + "/files/" + name;
    const QByteArray info = readFile(topTrash + "/info/" + name + ".trashinfo");
    ::unlink(trashed.constData());
    ::unlink((topTrash + "/info/" + name + ".trashinfo").constData());
    if (!trashExisted)
        removeTree(topTrash);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(pathLine(info), folder.mid(9) + "/" + name) << "relative to the mount root";
    EXPECT_FALSE(exists(home.bytes() + "/.local/share/Trash/files/" + name));

    // A trash that cannot be made there: the file stays, nothing is copied.
    if (!trashExisted) {
        writeFile(folder + "/" + name, "shm");
        writeFile(topTrash, "blocks the trash");
        const uint32_t blocked = platform::moveToTrash(platform::nameFromBytes(folder + "/" + name));
        ::unlink(topTrash.constData());
        EXPECT_EQ(blocked, uint32_t(platform::kErrorNotSameDevice));
        EXPECT_EQ(readFile(folder + "/" + name), "shm");
        EXPECT_FALSE(exists(home.bytes() + "/.local/share/Trash/files/" + name));
    }
    removeTree(folder);
}

} // namespace
