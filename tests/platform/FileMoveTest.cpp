/*
 * Checks moveNoReplace, which moves a file or folder to a new name and answers 0 or a
 * Windows-style code. It never replaces an existing target, and it reports a missing source and a
 * missing target folder with different codes. A move across file systems keeps content, mode and
 * write time, and removes the source.
 */
#include "platform/FileFacts.h"
#include "platform/FileMove.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zt::test::makeFile;
using zt::test::readFile;

TEST(FileMove, RenamesAndKeepsContent)
{
    zt::test::TempHome home;
    const QString a = home.path() + "/a.txt";
    const QString b = home.path() + "/b.txt";
    makeFile(a, "alpha");
    EXPECT_EQ(platform::moveNoReplace(a, b), 0u);
    EXPECT_EQ(readFile(b), "alpha");
    // readFile answers "<missing>" for a path that does not exist.
    EXPECT_EQ(readFile(a), "<missing>");
    // Source and target being the same entry counts as success, even though the target exists.
    EXPECT_EQ(platform::moveNoReplace(b, b), 0u) << "an unchanged name succeeds";
}

TEST(FileMove, NeverReplacesAnExistingTarget)
{
    zt::test::TempHome home;
    const QString a = home.path() + "/a.txt";
    const QString b = home.path() + "/b.txt";
    makeFile(a, "alpha");
    makeFile(b, "beta");
    EXPECT_EQ(platform::moveNoReplace(a, b), uint32_t(platform::kErrorAlreadyExists));
    EXPECT_EQ(readFile(a), "alpha");
    EXPECT_EQ(readFile(b), "beta");

    // A folder onto a taken name, too.
    const QString d1 = home.path() + "/d1";
    const QString d2 = home.path() + "/d2";
    ASSERT_EQ(::mkdir(platform::nameToBytes(d1).constData(), 0755), 0);
    ASSERT_EQ(::mkdir(platform::nameToBytes(d2).constData(), 0755), 0);
    // With two folders, the empty target folder is not replaced either.
    EXPECT_EQ(platform::moveNoReplace(d1, d2), uint32_t(platform::kErrorAlreadyExists));
}

TEST(FileMove, MissingSourceAndFolder)
{
    zt::test::TempHome home;
    EXPECT_EQ(platform::moveNoReplace(home.path() + "/none", home.path() + "/x"),
              uint32_t(platform::kErrorFileNotFound));
    makeFile(home.path() + "/a", "a");
    // A missing folder on the target's path gives path-not-found, unlike a missing source.
    EXPECT_EQ(platform::moveNoReplace(home.path() + "/a", home.path() + "/no/such/x"),
              uint32_t(platform::kErrorPathNotFound));
}

// /dev/shm is a tmpfs on most machines, so a move from there to the temporary
// home crosses file systems; where it is not, the test says so and stops.
TEST(FileMove, AcrossFileSystemsKeepsTimesAndMode)
{
    zt::test::TempHome home;
    platform::FileFacts shm, dest;
    // /dev/shm is followed in case it is a link, and the device numbers tell whether the two lie
    // on one file system.
    if (platform::readFileFacts("/dev/shm", shm, true) != 0
        || platform::readFileFacts(home.path(), dest) != 0 || shm.device == dest.device)
        GTEST_SKIP() << "no second file system to move across";

    // The process id keeps concurrent runs from sharing the source name.
    const QString source = QStringLiteral("/dev/shm/zentrovo-move-%1").arg(::getpid());
    makeFile(source, QByteArray(200000, 'z'));
    const QByteArray sourceBytes = platform::nameToBytes(source);
    ASSERT_EQ(::chmod(sourceBytes.constData(), 0640), 0);
    struct timespec times[2] = {{1200000000, 0}, {1300000000, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, sourceBytes.constData(), times, 0), 0);

    const QString taken = home.path() + "/taken";
    makeFile(taken, "keep");
    // Across file systems a taken target is refused too, and both files stay whole.
    EXPECT_EQ(platform::moveNoReplace(source, taken), uint32_t(platform::kErrorAlreadyExists));
    EXPECT_EQ(readFile(taken), "keep");
    EXPECT_EQ(readFile(source).size(), 200000);

    const QString target = home.path() + "/moved";
    ASSERT_EQ(platform::moveNoReplace(source, target), 0u);
    EXPECT_EQ(readFile(target), QByteArray(200000, 'z'));
    EXPECT_EQ(readFile(source), "<missing>");
    platform::FileFacts facts;
    ASSERT_EQ(platform::readFileFacts(target, facts), 0u);
    // The mask drops the file-type bits and keeps the permission bits, 0640 as set above.
    EXPECT_EQ(facts.mode & 07777, 0640u);
    EXPECT_EQ(facts.lastWriteTime, platform::fileTimeFromUnix(1300000000, 500000000));
    ::unlink(sourceBytes.constData());
}

} // namespace
