#include "platform/MappedFile.h"
#include "platform/WinErrors.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class MappedFileLock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        platform::MappedFile first;
        ASSERT_EQ(first.create(path), 0u);
    }

    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/TF.dbl");
};

// A child started while the file was open keeps the lock after we close it,
// until it exits or execs: the file is still ours, and opens once it is gone.
TEST_F(MappedFileLock, ALockPassingThroughAChildProcessIsWaitedFor)
{
    platform::MappedFile held;
    ASSERT_EQ(held.open(path), 0u);
    // Safe in a threaded process: the child only sleeps and exits.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    ASSERT_EQ(held.close(), 0u);
    platform::MappedFile reopened;
    EXPECT_EQ(reopened.open(path), 0u);
    EXPECT_TRUE(reopened.isOpen());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST_F(MappedFileLock, AFileHeldThroughTheWaitIsAnotherUsers)
{
    platform::MappedFile held;
    ASSERT_EQ(held.open(path), 0u);
    platform::MappedFile other;
    EXPECT_EQ(other.open(path), uint32_t(platform::kErrorSharingViolation));
    EXPECT_EQ(other.create(path), uint32_t(platform::kErrorSharingViolation));
    EXPECT_FALSE(other.isOpen());
}

} // namespace
