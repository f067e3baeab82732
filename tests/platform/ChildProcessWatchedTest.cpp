#include "platform/ChildProcess.h"
#include "platform/FileNames.h"
#include "platform/FreeSpace.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>

#include <signal.h>

namespace {

using platform::ChildEnd;

TEST(ChildProcessWatched, CapturesOutputWithTheGivenEnvironment)
{
    platform::ChildRunOptions options;
    options.captureOutput = true;
    options.environment = {{"LC_ALL", "C.UTF-8"}};
    const platform::ChildRun run = platform::runChildWatched(
        "/bin/sh", {"-c", "printf '%s|' \"$LC_ALL\" \"$1\"; printf err >&2; wc -c; exit 3", "sh", "a b é"}, options);
    EXPECT_EQ(run.end, ChildEnd::Exited);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(QString::fromUtf8(run.output), "C.UTF-8|a b é|err0\n") << "stdin is empty";

    options.captureOutput = false;
    EXPECT_TRUE(platform::runChildWatched("/bin/echo", {"x"}, options).output.isEmpty());
}

TEST(ChildProcessWatched, EndsThatAreNotExits)
{
    const platform::ChildRunOptions plain;
    EXPECT_EQ(platform::runChildWatched("/no/such/program", {}, plain).end, ChildEnd::NotStarted);
    EXPECT_EQ(platform::runChildWatched("/bin/sh", {"-c", "kill -9 $$"}, plain).end, ChildEnd::Crashed);

    platform::ChildRunOptions stopping;
    stopping.shouldStop = [] { return true; };
    EXPECT_EQ(platform::runChildWatched("/bin/true", {}, stopping).end, ChildEnd::NotStarted)
        << "a caller that stops already starts nothing";
}

TEST(ChildProcessWatched, AStopKillsTheChild)
{
    // The stop comes once the child has told its id, however late it runs.
    zt::test::TempHome home;
    const QString idFile = home.path() + "/child.pid";
    std::atomic<int> slices{0};
    platform::ChildRunOptions options;
    options.sliceMs = 20;
    options.stillRunning = [&](int64_t) { ++slices; };
    options.shouldStop = [&] { return slices >= 1 && QFile::exists(idFile); };
    const platform::ChildRun run = platform::runChildWatched(
        "/bin/sh", {"-c", "echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"; exec sleep 60", idFile}, options);
    EXPECT_EQ(run.end, ChildEnd::Stopped);
    QFile file(idFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);
}

TEST(FreeSpace, AMissingPathIsAskedThroughItsParent)
{
    zt::test::TempHome home;
    uint64_t existing = 0, missing = 0;
    ASSERT_EQ(platform::readFreeBytesAt(home.path(), existing), 0u);
    ASSERT_EQ(platform::readFreeBytesAt(home.path() + "/not/yet/made", missing), 0u);
    EXPECT_GT(existing, 0u);
    // Other tests write meanwhile: the two figures agree within a margin.
    EXPECT_LT(existing > missing ? existing - missing : missing - existing, uint64_t(64) << 20);
}

} // namespace
