/*
 * Tests how priority codes map to nice levels and that applying a code changes only the thread
 * whose id is passed. The first test checks the code-to-level table directly. The other two apply
 * a code inside a short-lived thread through applyOnFreshThread, which reads the resulting
 * scheduler policy and nice value from within that thread. They then check that the test process
 * itself is still at nice 0 under SCHED_OTHER. The raise test accepts either outcome, because
 * whether the raise succeeds depends on the process's privilege.
 */
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <thread>

using namespace platform;

namespace {

TEST(ThreadPriority, EachCodeHasItsNiceLevel)
{
    struct Case {
        int32_t code;
        bool idle;
        int nice;
    };
    // Codes 7, 255 and -1 all expect nice 10, the same as code 1. For code 0, only the idle flag
    // is checked.
    const Case cases[] = {
        {0, true, 0},    {1, false, 10},  {2, false, 5},   {3, false, 0},   {4, false, -5},
        {5, false, -10}, {6, false, -15}, {7, false, 10},  {255, false, 10}, {-1, false, 10},
    };
    for (const Case& c : cases) {
        const NiceLevel level = niceLevelForPriority(c.code);
        EXPECT_EQ(level.idle, c.idle) << c.code;
        if (!c.idle) {
            EXPECT_EQ(level.nice, c.nice) << c.code;
        }
    }
}

// The defaults -1 and -100 lie outside any real policy value and outside the nice range of -20 to
// 19. A field left unset by the thread therefore fails the comparison instead of matching by
// accident.
struct Observed {
    PriorityResult result = PriorityResult::Failed;
    int policy = -1;
    int nice = -100;
};

// Each code on a fresh thread: an unprivileged thread cannot climb back.
Observed applyOnFreshThread(int32_t code)
{
    Observed seen;
    std::thread([&] {
        const pid_t tid = currentThreadId();
        seen.result = setThreadPriority(tid, code);
        seen.policy = ::sched_getscheduler(tid);
        errno = 0;
        seen.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    }).join();
    return seen;
}

// The expectations below assume the tests themselves run at normal priority.
bool runsAtNormal()
{
    // getpriority can legitimately return -1, so errno is cleared first. The check requires both a
    // result of 0 and an unchanged errno.
    errno = 0;
    return ::getpriority(PRIO_PROCESS, 0) == 0 && errno == 0 && ::sched_getscheduler(0) == SCHED_OTHER;
}

TEST(ThreadPriority, AppliesToTheGivenThreadOnly)
{
    if (!runsAtNormal())
        GTEST_SKIP() << "the test process does not run at normal priority";

    const Observed idle = applyOnFreshThread(0);
    EXPECT_EQ(idle.result, PriorityResult::Applied);
    EXPECT_EQ(idle.policy, SCHED_IDLE);

    const Observed low = applyOnFreshThread(1);
    EXPECT_EQ(low.result, PriorityResult::Applied);
    EXPECT_EQ(low.policy, SCHED_OTHER);
    EXPECT_EQ(low.nice, 10);

    // Two fresh threads lowered their own priority, yet the calling thread still reads nice 0 and
    // SCHED_OTHER. This is what shows the change was per thread.
    EXPECT_TRUE(runsAtNormal());
}

TEST(ThreadPriority, ARaiseWithoutPrivilegeStaysAtNormal)
{
    if (!runsAtNormal())
        GTEST_SKIP() << "the test process does not run at normal priority";
    const Observed high = applyOnFreshThread(5);
    // Applied is possible only for a process allowed to lower nice below 0. Otherwise the thread
    // must report Denied and keep SCHED_OTHER at nice 0.
    if (high.result == PriorityResult::Applied) {
        EXPECT_EQ(high.nice, -10); // privileged run
    } else {
        EXPECT_EQ(high.result, PriorityResult::Denied);
        EXPECT_EQ(high.policy, SCHED_OTHER);
        EXPECT_EQ(high.nice, 0);
    }
}

} // namespace
