#include "platform/ProcessThreads.h"
#include "platform/ProgramThread.h"
#include "platform/ThreadPriority.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(ProcessThreads, ListsTheOtherThreadsByKernelIdAndName)
{
    std::mutex lock;
    std::condition_variable changed;
    pid_t tid = 0;
    bool release = false;
    platform::ProgramThread thread;
    thread.Start("Listed", [&] {
        std::unique_lock guard(lock);
        tid = platform::currentThreadId();
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
    });
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return tid != 0; });
    }
    const std::vector<platform::ProcessThread> others = platform::otherThreads();
    {
        const std::lock_guard guard(lock);
        release = true;
        changed.notify_all();
    }
    thread.Join();
    const auto listed = std::find_if(others.begin(), others.end(),
                                     [&](const platform::ProcessThread& other) { return other.tid == tid; });
    ASSERT_NE(listed, others.end());
    EXPECT_EQ(listed->name, "Listed");
    EXPECT_TRUE(std::none_of(others.begin(), others.end(), [](const platform::ProcessThread& other) {
        return other.tid == platform::currentThreadId();
    }));
}

// Every test executable's exit check: a process whose main has ended while
// a thread was still running ends only once that thread has.
TEST(ProcessThreads, AnExitWaitsForAThreadStillRunning)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString marker = folder.filePath(QStringLiteral("ended"));
    const int code = zt::test::runInChild(marker.toStdString(), [](const std::string& path) {
        // Left running on purpose, as a thread nobody joined would be.
        std::thread([path] {
            std::this_thread::sleep_for(200ms);
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }).detach();
        std::exit(0);
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(QFile::exists(marker));
}

} // namespace
