/*
 * A fixture writes etc/os-release under a temporary folder; each test points ZENTROVO_SYSROOT at
 * it or clears it, and TearDown unsets it so later tests read the real system.
 */
#include "platform/SystemFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SystemFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("etc")));
        QFile file(root.path() + QStringLiteral("/etc/os-release"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    }
    void TearDown() override { ::unsetenv("ZENTROVO_SYSROOT"); }

    QTemporaryDir root;
};

TEST_F(SystemFiles, ReadsUnderTheSystemRoot)
{
    // With or without trailing slashes on the root, the joined path has exactly one slash.
    for (const QString& given : {root.path(), root.path() + QStringLiteral("//")}) {
        ::setenv("ZENTROVO_SYSROOT", given.toUtf8().constData(), 1);
        EXPECT_EQ(platform::systemFilePath(QStringLiteral("/etc/os-release")), root.path() + "/etc/os-release");
        QByteArray content;
        EXPECT_TRUE(platform::readSystemFile(QStringLiteral("/etc/os-release"), content));
        EXPECT_EQ(content, "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    }
}

TEST_F(SystemFiles, MissingOrTooLargeGivesNothing)
{
    ::setenv("ZENTROVO_SYSROOT", root.path().toUtf8().constData(), 1);
    QByteArray content = "stale";
    EXPECT_FALSE(platform::readSystemFile(QStringLiteral("/proc/meminfo"), content));
    EXPECT_TRUE(content.isEmpty());

    content = "stale";
    // A bound of 10 bytes, shorter than the file, makes the read fail and empty the output rather
    // than return a clipped head.
    EXPECT_FALSE(platform::readSystemFile(QStringLiteral("/etc/os-release"), content, 10));
    EXPECT_TRUE(content.isEmpty());
}

TEST_F(SystemFiles, ProcFilesWithoutARoot)
{
    // An empty root and "/" both mean the real machine, so the path comes back unchanged.
    for (const char* unset : {"", "/"}) {
        ::setenv("ZENTROVO_SYSROOT", unset, 1);
        EXPECT_EQ(platform::systemFilePath(QStringLiteral("/proc/self/status")), QStringLiteral("/proc/self/status"));
    }
    ::unsetenv("ZENTROVO_SYSROOT");
    QByteArray content;
    // Proc files report a size of 0, so the read cannot rely on the reported size to know how much
    // to take.
    ASSERT_TRUE(platform::readSystemFile(QStringLiteral("/proc/self/status"), content))
        << "a file that reports no size is still read whole";
    EXPECT_TRUE(content.contains("\nVmRSS:"));
}

} // namespace
