/*
 * Exercises TThreadPause's pause protocol with two workers. LoopWorker laps until stopped and
 * checks for a pause request on each lap. GatedWorker reaches that check only when the test
 * releases go, so the test can act before the worker arrives. At the check a worker moves
 * PauseState from PAUSE_REQUESTED to PAUSE_PAUSED, counts the stop and calls PauseManual; the
 * tests expect that call to return on Unpause or TerminateAndWake. isParked and isRunning judge
 * the worker's state from its lap counter. Tests cover resuming, logging, an Unpause before the
 * check, stopping a paused worker, a pause right after a resume, racing pause and stop,
 * destruction in each state, and a priority set before Start.
 */
#include "foundation/ThreadPause.h"

#include "foundation/ThreadPauseTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <semaphore>
#include <thread>

using namespace zt::test;

namespace {

// Loops until stopped, with the pause point between two laps as the
// comparison-pool workers have it.
class LoopWorker : public TThreadPause {
public:
    // withEvent is passed to the base class; the parametrised test runs both values.
    explicit LoopWorker(bool withEvent = true) : TThreadPause(withEvent) {}
    ~LoopWorker() override { Shutdown(); }

    std::atomic<int64_t> laps{0};
    std::atomic<int> stops{0}; // pause requests seen at the pause point

protected:
    void Execute() override
    {
        for (;;) {
            ++laps;
            // The worker claims the stop itself by setting PAUSE_PAUSED before it blocks, so a
            // test sees that state only once the worker is at the pause point.
            if (PauseState == PAUSE_REQUESTED) {
                PauseState = PAUSE_PAUSED;
                ++stops;
                PauseManual();
            }
            // Checked after the pause point, so a stop that wakes a paused worker ends the loop
            // straight away.
            if (Terminated())
                break;
            std::this_thread::sleep_for(20us);
        }
    }
};

// Reaches its pause point only when the test lets it, so the test can act
// before the worker gets there.
class GatedWorker : public TThreadPause {
public:
    GatedWorker() : TThreadPause(true) {}
    ~GatedWorker() override { Shutdown(); }

    std::counting_semaphore<> go{0};
    std::atomic<int> passes{0};
    std::atomic<int> stops{0};

protected:
    void Execute() override
    {
        for (;;) {
            // Waits for go in 1 ms slices, so a stop ends the wait even without a release.
            while (!go.try_acquire_for(1ms))
                if (Terminated())
                    return;
            if (PauseState == PAUSE_REQUESTED) {
                PauseState = PAUSE_PAUSED;
                ++stops;
                PauseManual();
            }
            // Counts every pass through the pause point, whether or not the worker stopped there.
            ++passes;
            if (Terminated())
                return;
        }
    }
};

// Paused means: at its pause point, and no lap goes by. A worker that was
// just resumed may still show the state of its last stop for a moment.
bool isParked(const LoopWorker& worker)
{
    return eventually([&] {
        if (worker.PauseState != TThreadPause::PAUSE_PAUSED)
            return false;
        // The lap count is read before and after a 5 ms sleep. An unchanged count with
        // PAUSE_PAUSED both times means the worker really sits in PauseManual.
        const int64_t laps = worker.laps;
        std::this_thread::sleep_for(5ms);
        return worker.PauseState == TThreadPause::PAUSE_PAUSED && worker.laps == laps;
    });
}

bool isRunning(const LoopWorker& worker)
{
    const int64_t laps = worker.laps;
    // More than two further laps rule out a lap that was already under way when this was called.
    return eventually([&] { return worker.laps > laps + 2; });
}

class PauseProtocol : public ::testing::TestWithParam<bool> {};

TEST_P(PauseProtocol, PauseStopsAtThePausePointAndUnpauseResumes)
{
    LoopWorker worker(GetParam());
    worker.Start();
    ASSERT_TRUE(isRunning(worker));

    for (int round = 1; round <= 3; ++round) {
        worker.Pause();
        ASSERT_TRUE(isParked(worker)) << "round " << round;
        // Exactly one stop per Pause, counted across rounds.
        EXPECT_EQ(worker.stops, round);

        worker.Unpause();
        ASSERT_TRUE(isRunning(worker)) << "round " << round;
        EXPECT_EQ(worker.PauseState, TThreadPause::PAUSE_RUNNING);
    }
}

// Without an event the pause point does not block until the first Pause
// creates one, reset.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutEvent, PauseProtocol, ::testing::Bool());

TEST(ThreadPause, ThePausePointLogsOnlyWhenAsked)
{
    LogCapture log;
    for (bool logPause : {true, false}) {
        LoopWorker worker;
        worker.bLogPause = logPause;
        worker.Start();
        worker.Pause();
        ASSERT_TRUE(isParked(worker));
        worker.Unpause();
        ASSERT_TRUE(isRunning(worker));
        worker.Shutdown();
    }
    EXPECT_EQ(log.records(QStringLiteral("ThreadPause")),
              QStringList({QStringLiteral("PauseManual: Thread pausing"), QStringLiteral("PauseManual: Thread resuming")}));
}

TEST(ThreadPause, UnpauseBeforeThePausePointMeansNoStop)
{
    GatedWorker worker;
    worker.Start();
    worker.Pause();
    worker.Unpause();
    // go is released only after both calls, so their order relative to the pause point is fixed
    // rather than raced.
    worker.go.release();

    ASSERT_TRUE(eventually([&] { return worker.passes == 1; }));
    EXPECT_EQ(worker.stops, 1); // it saw the request, and went on
    EXPECT_EQ(worker.PauseState, TThreadPause::PAUSE_RUNNING);
}

TEST(ThreadPause, TerminateAndWakeEndsAPausedWorker)
{
    LoopWorker worker;
    worker.Start();
    worker.Pause();
    ASSERT_TRUE(isParked(worker));

    worker.TerminateAndWake();
    ASSERT_TRUE(eventually([&] { return worker.Finished(); }));
    // After the stop, PauseState reads PAUSE_RUNNING again, so a finished worker does not report
    // itself paused.
    EXPECT_EQ(worker.PauseState, TThreadPause::PAUSE_RUNNING);
}

// A Pause that lands between a worker's wake-up and its return to work must
// still stop it at the next pause point, and be seen there as a new stop.
TEST(ThreadPause, APauseRightAfterUnpauseIsNotLost)
{
    LoopWorker worker;
    worker.Start();
    for (int round = 1; round <= 200; ++round) {
        // Only PAUSE_PAUSED is awaited, not isParked, so the Unpause-Pause pair lands as close to
        // the wake-up as possible. Over 200 rounds a lost pause is likely to show.
        worker.Pause();
        ASSERT_TRUE(eventually([&] { return worker.PauseState == TThreadPause::PAUSE_PAUSED; }))
            << "round " << round;
        worker.Unpause();
        worker.Pause();
        ASSERT_TRUE(isParked(worker)) << "round " << round;
        worker.Unpause();
    }
}

TEST(ThreadPause, APauseAfterTheStopDoesNotParkTheWorker)
{
    GatedWorker worker;
    worker.Start();
    // Stop, then request a pause, then let the worker reach its pause point; it must not block
    // there.
    worker.TerminateAndWake();
    worker.Pause();
    worker.go.release();
    EXPECT_TRUE(returnsWithin([&] { worker.WaitFor(); }));
}

TEST(ThreadPause, PauseAndStopCrossingAlwaysEnd)
{
    for (int round = 0; round < 100; ++round) {
        auto worker = std::make_unique<LoopWorker>();
        worker->Start();
        // Each round of the pauser ends on a Pause, so a pause request is still pending while the
        // stop races in.
        std::thread pauser([&] {
            for (int i = 0; i < 20; ++i) {
                worker->Pause();
                worker->Unpause();
                worker->Pause();
            }
        });
        std::thread stopper([&] { worker->TerminateAndWake(); });
        stopper.join();
        pauser.join();
        ASSERT_TRUE(returnsWithin([&] { worker->WaitFor(); })) << "round " << round;
    }
}

TEST(ThreadPause, DestructionReturnsInEveryState)
{
    struct Case {
        const char* state;
        bool withEvent;
        void (*prepare)(LoopWorker&);
    };
    const Case cases[] = {
        {"never started", true, [](LoopWorker&) {}},
        {"running", true, [](LoopWorker& w) { w.Start(); ASSERT_TRUE(isRunning(w)); }},
        {"paused", true, [](LoopWorker& w) { w.Start(); w.Pause(); ASSERT_TRUE(isParked(w)); }},
        {"paused, event made by Pause", false,
         [](LoopWorker& w) { w.Start(); w.Pause(); ASSERT_TRUE(isParked(w)); }},
        {"pause requested, not yet reached", true, [](LoopWorker& w) { w.Pause(); w.Start(); }},
        {"terminated without waiting", true, [](LoopWorker& w) { w.Start(); w.Terminate(); }},
        {"finished", true,
         [](LoopWorker& w) { w.Start(); w.TerminateAndWake(); w.WaitFor(); }},
    };
    for (const Case& c : cases) {
        auto worker = std::make_unique<LoopWorker>(c.withEvent);
        c.prepare(*worker);
        EXPECT_TRUE(returnsWithin([&] { worker.reset(); })) << c.state;
    }
}

TEST(ThreadPause, PriorityAskedBeforeStartAppliesWhenTheThreadRuns)
{
    LoopWorker worker;
    // The level is set before the thread exists; the test expects level 1 to show as a nice value
    // of 10 on the thread's id.
    worker.SetPriority(1);
    worker.Start();
    ASSERT_TRUE(eventually([&] { return worker.ThreadId() != 0 && worker.laps > 0; }));
    // errno is cleared before getpriority, because -1 can be a valid result of that call.
    errno = 0;
    EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(worker.ThreadId())), 10);
}

} // namespace
