/*
 * Tests TTimerEx and PostMessageDelayed with a fixture that owns two platform::MessageTarget
 * objects, a window and a control. Their handlers append each delivered message to one shared log,
 * with the target's tag and the time since the fixture started. Messages are not delivered until
 * an event loop runs, so pumpUntil and pumpFor run a local QEventLoop that checks a condition
 * every 2 ms. Tests cover the three timer modes, the order of posts to the two targets, stop and
 * restart timing, interval changes, self-freeing timers, destruction, a vanished target and
 * delayed posting.
 */
#include "foundation/LibGenMessages.h"
#include "foundation/Timerex.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Received {
    char target; // 'W' window, 'C' control
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    qint64 atMs; // since the fixture started
};

// Two message targets, a window and a control, that write into one log so
// the order of their messages shows.
class TimerTest : public ::testing::Test {
protected:
    TimerTest()
        : window(makeHandler('W')), control(makeHandler('C'))
    {
        clock.start();
    }

    // The payload is ignored. The handler captures this, so it may run only while the fixture
    // lives.
    platform::MessageHandler makeHandler(char tag)
    {
        return [this, tag](uint32_t message, uintptr_t wParam, intptr_t lParam,
                           std::unique_ptr<platform::MessagePayload>) {
            log.push_back({tag, message, wParam, lParam, clock.elapsed()});
        };
    }

    // Runs a local event loop until `done` holds or the time-out passes.
    static bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
    {
        // Checked before any loop runs, so a condition that already holds returns without
        // processing events.
        if (done())
            return true;
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(2);
        // The single shot bounds the loop. The final check reports whether the condition held, not
        // whether time ran out.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }

    // The condition is never true, so this processes events for the whole ms.
    static void pumpFor(int ms) { pumpUntil([] { return false; }, ms); }

    bool waitForCount(size_t n) { return pumpUntil([&] { return log.size() >= n; }); }

    QElapsedTimer clock;
    std::vector<Received> log;
    // window and control are declared after log and clock, so they are destroyed first and their
    // handlers never touch a destroyed log.
    platform::MessageTarget window;
    platform::MessageTarget control;
};

TEST_F(TimerTest, NothingBeforeStart)
{
    // The third argument false leaves the timer to the test; the self-freeing test passes true.
    TTimerEx timer(TTimerEx::ModePeriodic, 30, false);
    timer.SetTargetWindow(window.handle(), 1059, 0, 0);
    timer.SetInterval(30, true); // a stopped timer is not armed by a restart
    timer.Stop();
    pumpFor(250);
    EXPECT_TRUE(log.empty());
    // A timer that never ran has not finished either.
    EXPECT_FALSE(timer.Finished());
}

TEST_F(TimerTest, PeriodicPostsToWindowThenControlUntilStopped)
{
    TTimerEx timer(TTimerEx::ModePeriodic, 30, false);
    timer.SetTargetWindow(window.handle(), 1063, 0, 0);
    timer.SetTargetControl(&control, 1063, 7, -9);
    timer.Start();
    // Six messages are three expiries, each posting to both targets.
    ASSERT_TRUE(waitForCount(6));
    timer.Stop();

    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].target, i % 2 == 0 ? 'W' : 'C') << "each expiry posts to the window, then the control";
        EXPECT_EQ(log[i].message, 1063u);
        EXPECT_EQ(log[i].wParam, 7u) << "the parameters set last serve both targets";
        EXPECT_EQ(log[i].lParam, -9);
    }

    pumpFor(60); // an expiry already under way at Stop may still land
    const size_t afterStop = log.size();
    pumpFor(250);
    EXPECT_EQ(log.size(), afterStop);
    EXPECT_EQ(afterStop % 2, 0u) << "an expiry posts both messages or none";
}

TEST_F(TimerTest, ModeOneShotStopPostsOncePerStart)
{
    TTimerEx timer(TTimerEx::ModeOneShotStop, 30, false);
    timer.SetTargetWindow(window.handle(), 1059, 1, 2);
    timer.Start();
    ASSERT_TRUE(waitForCount(1));
    // The extra 200 ms would show a second message if this mode kept running after its expiry.
    pumpFor(200);
    EXPECT_EQ(log.size(), 1u);

    timer.Start(); // re-armed: the expiry stopped it
    ASSERT_TRUE(waitForCount(2));
    pumpFor(200);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(timer.Finished());
}

TEST_F(TimerTest, ModeOneShotEndPostsOnceAndEnds)
{
    TTimerEx timer(TTimerEx::ModeOneShotEnd, 30, false);
    timer.SetTargetControl(&control, 1104, 0, 0);
    timer.Start();
    ASSERT_TRUE(waitForCount(1));
    // In this mode the timer's thread ends after its single expiry.
    EXPECT_TRUE(pumpUntil([&] { return timer.Finished(); }));
    timer.Start(); // an ended timer ignores control calls
    pumpFor(200);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, 'C');
}

// A self-freeing timer that is never freed shows as a leak in the sanitised build.
TEST_F(TimerTest, SelfFreeingTimersFreeThemselves)
{
    auto* oneShot = new TTimerEx(TTimerEx::ModeOneShotEnd, 20, true);
    oneShot->SetTargetWindow(window.handle(), 1057, 0, 0);
    oneShot->Start();

    auto* periodic = new TTimerEx(TTimerEx::ModePeriodic, 20, true);
    periodic->SetTargetControl(&control, 1059, 0, 0);
    periodic->Start();
    // The one-shot posts only once, so at least three messages include at least two from the
    // periodic timer.
    ASSERT_TRUE(pumpUntil([&] { return log.size() >= 3; }));
    // Stopping the periodic timer lets it free itself; the one-shot has already ended and freed
    // itself.
    periodic->TerminateAndWake();

    pumpFor(200);
    size_t fromWindow = 0;
    for (const Received& r : log)
        fromWindow += r.target == 'W';
    EXPECT_EQ(fromWindow, 1u);
}

TEST_F(TimerTest, StartOnRunningTimerKeepsItsPeriod)
{
    TTimerEx timer(TTimerEx::ModeOneShotStop, 600, false);
    timer.SetTargetWindow(window.handle(), 1059, 0, 0);
    const qint64 started = clock.elapsed();
    timer.Start();
    pumpFor(400);
    // This second Start comes about 400 ms into a running 600 ms period, and the expiry must still
    // come near 600 ms.
    timer.Start();
    ASSERT_TRUE(waitForCount(1));
    // A restart would put the expiry near 1000 ms.
    EXPECT_LT(log[0].atMs - started, 900);
}

TEST_F(TimerTest, StopThenStartWaitsAFullPeriod)
{
    TTimerEx timer(TTimerEx::ModePeriodic, 300, false);
    timer.SetTargetWindow(window.handle(), 1059, 0, 0);
    timer.Start();
    pumpFor(200);
    timer.Stop();
    pumpFor(200);
    EXPECT_TRUE(log.empty()) << "the stopped period never expires";

    const qint64 restarted = clock.elapsed();
    timer.Start();
    ASSERT_TRUE(waitForCount(1));
    // The wait is measured from the restart, so the 200 ms that ran before Stop are not carried
    // over.
    EXPECT_GE(log[0].atMs - restarted, 299);
}

TEST_F(TimerTest, SetIntervalAppliesAtNextStart)
{
    TTimerEx timer(TTimerEx::ModePeriodic, 200, false);
    timer.SetTargetWindow(window.handle(), 1063, 0, 0);
    const qint64 started = clock.elapsed();
    timer.Start();
    pumpFor(100);
    // The interval changes about 100 ms into a 200 ms period, and the running period is not
    // affected.
    timer.SetInterval(800, false);
    ASSERT_TRUE(waitForCount(1));
    EXPECT_LT(log[0].atMs - started, 600) << "the running period keeps its interval";

    const qint64 switched = clock.elapsed();
    timer.Start();
    ASSERT_TRUE(waitForCount(2));
    EXPECT_GE(log[1].atMs - switched, 799) << "Start switches to the new interval from zero";
}

TEST_F(TimerTest, SetIntervalWithRestartRestartsTheCurrentPeriod)
{
    TTimerEx timer(TTimerEx::ModePeriodic, 400, false);
    timer.SetTargetWindow(window.handle(), 1063, 0, 0);
    timer.Start();
    pumpFor(250);
    const qint64 restarted = clock.elapsed();
    // About 250 ms into a 400 ms period, the period restarts but keeps 400 ms. The expiry comes
    // about 400 ms after this call, not 150 ms and not 2000 ms.
    timer.SetInterval(2000, true);
    ASSERT_TRUE(waitForCount(1));
    EXPECT_GE(log[0].atMs - restarted, 399) << "the period starts again from zero";
    EXPECT_LT(log[0].atMs - restarted, 1500) << "with the interval unchanged";
}

// A hang here shows as the test's time-out.
TEST_F(TimerTest, DestroyingNeverWaitsForAPeriod)
{
    // A destructor that waited out the period would hang on the int32 maximum; 1 and 0 check very
    // short periods.
    for (int32_t interval : {0x7FFFFFFF, 1, 0}) {
        SCOPED_TRACE(interval);
        auto timer = std::make_unique<TTimerEx>(TTimerEx::ModePeriodic, interval, false);
        timer->SetTargetWindow(window.handle(), 1059, 0, 0);
        timer->Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        timer.reset();
    }
    pumpFor(20); // what was posted is delivered or dropped, never to a freed timer

    // Destroying from outside a self-freeing timer that still runs.
    auto* selfFreeing = new TTimerEx(TTimerEx::ModePeriodic, 1, true);
    selfFreeing->Start();
    delete selfFreeing;
}

TEST_F(TimerTest, TargetGoneBeforeExpiryLosesTheMessage)
{
    auto gone = std::make_unique<platform::MessageTarget>(makeHandler('G'));
    TTimerEx timer(TTimerEx::ModeOneShotStop, 30, false);
    timer.SetTargetControl(gone.get(), 1063, 0, 0);
    timer.SetTargetWindow(window.handle(), 1063, 0, 0);
    timer.Start();
    // The control is destroyed before the 30 ms expiry, so only the window's message arrives.
    gone.reset();
    ASSERT_TRUE(waitForCount(1));
    pumpFor(100);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, 'W');
}

TEST_F(TimerTest, PostMessageDelayedAtOnceAnswersWhetherPosted)
{
    // This handle belongs to a target that is destroyed at the end of the block.
    platform::WindowHandle goneHandle = 0;
    {
        platform::MessageTarget gone;
        goneHandle = gone.handle();
    }
    // Refused both with no delay and with a 50 ms delay.
    EXPECT_FALSE(PostMessageDelayed(goneHandle, 1072, 0, 0, 0));
    EXPECT_FALSE(PostMessageDelayed(goneHandle, 1072, 0, 0, 50)) << "nothing to schedule for a vanished window";

    // True at once, but the message still arrives only through the event loop.
    EXPECT_TRUE(PostMessageDelayed(window.handle(), 16, 3, 4, 0));
    ASSERT_TRUE(waitForCount(1));
    EXPECT_EQ(log[0].message, 16u);
    EXPECT_EQ(log[0].wParam, 3u);
    EXPECT_EQ(log[0].lParam, 4);
}

TEST_F(TimerTest, PostMessageDelayedDeliversOnceAfterTheDelay)
{
    const qint64 posted = clock.elapsed();
    bool fromWorker = false;
    // fromWorker is read only after join, so the worker's write is visible to this thread.
    std::thread worker([&] { fromWorker = PostMessageDelayed(window.handle(), 1064, 1, 0, 150); });
    worker.join();
    EXPECT_TRUE(fromWorker);
    EXPECT_TRUE(PostMessageDelayed(control.handle(), 1064, 2, 0, 150));
    EXPECT_TRUE(log.empty()) << "not before the event loop runs";

    ASSERT_TRUE(waitForCount(2));
    pumpFor(300);
    ASSERT_EQ(log.size(), 2u);
    for (const Received& r : log) {
        EXPECT_EQ(r.message, 1064u);
        EXPECT_EQ(r.wParam, r.target == 'W' ? 1u : 2u);
        // Both messages, one posted from another thread, arrive no sooner than the 150 ms delay,
        // allowing 1 ms.
        EXPECT_GE(r.atMs - posted, 149);
    }
}

} // namespace
