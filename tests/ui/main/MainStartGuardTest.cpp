/*
 * Tests the scan-start guard in three parts: the debounce that drops repeated start requests, the
 * wait for the cache to become ready before a command-line scan, and the mapping from a cache
 * state to a refusal. FakeClock replaces the scan tick source, so the wait loop's time moves only
 * when it calls the sleeper it is given. Its destructor clears the source again, so each FakeClock
 * must stay within one test's scope.
 */
#include "engine/ScanClock.h"
#include "foundation/Logs.h"
#include "support/LogCapture.h"
#include "ui/main/scans/MainStartGuard.h"

#include <gtest/gtest.h>

namespace {

// A clock that only moves when the code under test sleeps.
class FakeClock {
public:
    uint64_t now = 1000000;
    FakeClock()
    {
        // The lambda captures this, so the source must be cleared before the clock dies, which the
        // destructor does.
        SetScanTickSource([this] { return now; });
    }
    ~FakeClock() { SetScanTickSource({}); }
    std::function<void(uint32_t)> sleeper()
    {
        // Sleeping only advances the fake time, so a 10 s timeout passes at once.
        return [this](uint32_t ms) { now += ms; };
    }
};

} // namespace

TEST(StartDebounce, DropsRepeatsWithin1500MsUnlessEscapeIsHeld)
{
    const struct {
        uint64_t gap;
        TStartKeys second;
        bool accepted;
    } cases[] = {
        {1499, {}, false},
        {1500, {}, true},
        {1, {false, true}, true},     // Escape held
        {100000, {true, false}, false}, // Ctrl or Alt held
    };
    // Each case uses a fresh guard. It is first accepted at 5000 and then asked again at 5000 +
    // gap. Gap 1499 is dropped and 1500 passes, so a request is dropped only when it comes less
    // than 1500 ms after the last accepted one.
    for (const auto& c : cases) {
        TStartDebounce guard;
        ASSERT_TRUE(guard.Accept({}, 5000));
        EXPECT_EQ(guard.Accept(c.second, 5000 + c.gap), c.accepted) << c.gap;
    }

    // A request dropped for Ctrl leaves the interval where it was; an
    // accepted one (even if the cache check then refuses it) restarts it.
    TStartDebounce guard;
    ASSERT_TRUE(guard.Accept({}, 5000));
    // Refused at 6000 without moving the start. At 6500, 1500 ms have passed since 5000, so it
    // passes and restarts the interval. 7999 is then 1499 ms later and is dropped, and 8000
    // passes.
    EXPECT_FALSE(guard.Accept({true, false}, 6000));
    EXPECT_TRUE(guard.Accept({}, 6500));
    EXPECT_FALSE(guard.Accept({}, 7999));
    EXPECT_TRUE(guard.Accept({}, 8000));
}

TEST(StartDebounce, TheFirstRequestPassesWhateverTheClockSays)
{
    TStartDebounce guard;
    // With no earlier acceptance, even time 1 passes.
    EXPECT_TRUE(guard.Accept({}, 1));
}

TEST(CmdLineDbWait, ReadyAtOnceLogsNothingLateReadyLogsEachTryTimeOutLogsOnce)
{
    FakeClock clock;
    {
        zt::test::LogCapture log{3};
        EXPECT_TRUE(WaitForDbLiteReady([] { return true; }, clock.sleeper()));
        EXPECT_EQ(log.count("Waitting"), 0);
    }
    {
        zt::test::LogCapture log{3};
        const uint64_t readyAt = clock.now + 1000;
        // The predicate turns true 1000 ms after the start. The loop logs one numbered try each
        // time it waits, five in all.
        EXPECT_TRUE(WaitForDbLiteReady([&] { return clock.now >= readyAt; }, clock.sleeper()));
        EXPECT_EQ(log.count("Waitting for DbLite Ready\r\n"), 5);
        EXPECT_EQ(log.count("LoopId="), 5);
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(log.count(QStringLiteral("LoopId=%1").arg(i)), 1) << i;
        EXPECT_EQ(log.count("TimeOut"), 0);
    }
    {
        zt::test::LogCapture log{3};
        const uint64_t start = clock.now;
        EXPECT_FALSE(WaitForDbLiteReady([] { return false; }, clock.sleeper()));
        EXPECT_EQ(log.count("Waitting for DbLite Ready. TimeOut!"), 1);
        // The timeout is reached after more than 10000 ms but no more than 10200.
        EXPECT_GT(clock.now - start, uint64_t(10000));
        EXPECT_LE(clock.now - start, uint64_t(10200));
    }
}

TEST(DbLiteCheck, OnlyAnOpenCacheLetsAScanStart)
{
    // State 0 is the open cache. Positive 1 refuses with a warning, while 2 and any negative state
    // share the error text.
    EXPECT_FALSE(DbLiteRefusal(0).has_value());
    const struct {
        int32_t state, level, text;
    } cases[] = {{1, LOG_WARNING, 10146}, {2, LOG_ERROR, 10137}, {-3, LOG_ERROR, 10137}};
    for (const auto& c : cases) {
        const auto refusal = DbLiteRefusal(c.state);
        ASSERT_TRUE(refusal.has_value()) << c.state;
        EXPECT_EQ(refusal->Level, c.level) << c.state;
        EXPECT_EQ(refusal->TextId, c.text) << c.state;
    }
}
