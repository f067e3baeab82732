/*
 * Tests a semaphore of slot files: two holders fill a two-slot semaphore, a third acquire waits
 * until one slot is released or its stop callback answers true, a slot whose file another process
 * has locked is busy until that process dies, and a missing runtime folder makes acquire fail at
 * once with an error code.
 */
#include "platform/SlotSemaphore.h"
#include "platform/FileNames.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(SlotSemaphore, CountsHoldersAndWaitsForAFreeSlot)
{
    zt::test::TempHome home;
    const platform::SlotSemaphore semaphore("Test Slots", 2);
    // The slot's file path is built from the semaphore's name and the slot index, under the
    // temporary home's run folder.
    EXPECT_EQ(semaphore.slotPath(1), home.path() + "/run/Test Slots.1");
    // Starts at 1 so that the check below shows acquire wrote 0 on success.
    uint32_t error = 1;
    platform::SlotSemaphore::Slot first = semaphore.acquire({}, error);
    platform::SlotSemaphore::Slot second = semaphore.acquire({}, error);
    ASSERT_TRUE(first.held());
    ASSERT_TRUE(second.held());
    EXPECT_EQ(error, 0u);

    // A third holder waits until a slot frees up...
    auto third = std::async(std::launch::async, [&] {
        uint32_t e = 0;
        return semaphore.acquire({}, e).held();
    });
    // No answer after 200ms shows the third acquire is blocked while both slots are held.
    EXPECT_EQ(third.wait_for(200ms), std::future_status::timeout);
    second.release();
    EXPECT_TRUE(third.get());

    // ...or until it is told to stop.
    std::atomic<bool> stop{false};
    platform::SlotSemaphore::Slot again = semaphore.acquire({}, error);
    ASSERT_TRUE(again.held());
    auto stopped = std::async(std::launch::async, [&] {
        // Starts at 7 so that the result shows a stopped acquire reports error 0, not a failure.
        uint32_t e = 7;
        const bool held = semaphore.acquire([&] { return stop.load(); }, e).held();
        return std::pair{held, e};
    });
    std::this_thread::sleep_for(100ms);
    stop = true;
    EXPECT_EQ(stopped.get(), (std::pair{false, 0u}));
}

TEST(SlotSemaphore, TheSlotOfAHolderThatDiesIsFree)
{
    zt::test::TempHome home;
    const platform::SlotSemaphore semaphore("Test Slots", 1);
    const QByteArray path = platform::nameToBytes(semaphore.slotPath(0));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Safe in a threaded process: the child makes only raw system calls.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        ::flock(fd, LOCK_EX);
        ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    char byte;
    // Waits until the child really holds the lock before the semaphore is asked.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    uint32_t error = 0;
    std::atomic<int> asked{0};
    // The stop callback answers true on its sixth call, so acquire gives up after a few tries
    // instead of waiting forever for the child's slot.
    EXPECT_FALSE(semaphore.acquire([&] { return ++asked > 5; }, error).held()) << "another process holds it";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Once the child is killed and reaped its lock goes with it, so the only slot is free again
    // with no cleanup.
    EXPECT_TRUE(semaphore.acquire({}, error).held());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(SlotSemaphore, NoSlotFileNoWait)
{
    zt::test::TempHome home;
    ::setenv("XDG_RUNTIME_DIR", (home.bytes() + "/missing").constData(), 1);
    const platform::SlotSemaphore semaphore("Test Slots", 3);
    uint32_t error = 0;
    EXPECT_FALSE(semaphore.acquire({}, error).held());
    EXPECT_EQ(error, 3u) << "path not found";
}

} // namespace
