/*
 * Tests the cross-thread message layer. postMessage and postMessageDelayed hand two numbers and an
 * owned payload to a MessageTarget named by its handle, and delivery happens only when the main
 * thread's Qt event loop runs. The tests turn that loop with pumpUntil and record deliveries in
 * RecordingTarget. CountedPayload counts payload lifetimes, so TearDown can check that every
 * payload was delivered or freed exactly once. Posts to handles of gone targets must be refused
 * with the payload freed, and synchronize must run work on the main thread and wait for it.
 */
#include "platform/MainThread.h"
#include "platform/Messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Counts its own lifetime, so a lost or doubly freed payload shows.
struct CountedPayload : MessagePayload {
    // Shared by all tests and atomic because payloads are made on workers and destroyed on the
    // main thread. TearDown requires it to be back at zero.
    static inline std::atomic<int> alive{0};

    explicit CountedPayload(int value, std::atomic<bool>* freed = nullptr)
        : value(value), freed(freed)
    {
        ++alive;
    }
    ~CountedPayload() override
    {
        --alive;
        // Lets a test see the moment of freeing. The flag must outlive the payload, which is why
        // the tests declare it outside the target's scope.
        if (freed)
            *freed = true;
    }

    int value;
    std::atomic<bool>* freed;
};

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    int payloadValue; // -1: no payload
    bool onMainThread;
    // Milliseconds since the target was made. The delayed-post test uses it to check that nothing
    // arrived before its delay.
    qint64 atMs;
};

// A target that records what reaches it.
class RecordingTarget : public MessageTarget {
public:
    std::vector<Received> received;
    QElapsedTimer clock;

    RecordingTarget() { clock.start(); }

protected:
    void handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                       std::unique_ptr<MessagePayload> payload) override
    {
        // A payload of another type, or no payload, records -1. The payload itself is freed when
        // handleMessage returns and the unique_ptr goes out of scope.
        auto* counted = dynamic_cast<CountedPayload*>(payload.get());
        received.push_back({message, wParam, lParam, counted ? counted->value : -1, isMainThread(), clock.elapsed()});
    }
};

// Runs the main thread's event loop until `done` or the time-out.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 60000)
{
    // The deadline turns a hang into a false result instead of a stuck test. The 1 ms sleep keeps
    // the loop from spinning while workers post.
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void pumpFor(int ms)
{
    // The condition never holds, so this pumps for the whole time. Tests use it to let late or
    // duplicate deliveries show.
    pumpUntil([] { return false; }, ms);
}

class MessagesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Gives payloads still queued or held by timers a chance to be delivered or dropped before
        // the leak count is read.
        pumpFor(20);
        EXPECT_EQ(CountedPayload::alive.load(), 0) << "a payload leaked or was freed twice";
    }
};

TEST_F(MessagesTest, WorkerPostArrivesOnMainThreadWithNumbersAndPayload)
{
    RecordingTarget target;
    const WindowHandle handle = target.handle();
    bool posted = false;
    std::thread worker([&] {
        posted = postMessage(handle, WM_USER + 34, 0xFFFFFFFFFFFFFFFFu, -5, std::make_unique<CountedPayload>(42));
    });
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_TRUE(target.received.empty()) << "delivery must wait for the event loop";

    ASSERT_TRUE(pumpUntil([&] { return !target.received.empty(); }));
    ASSERT_EQ(target.received.size(), 1u);
    const Received& r = target.received[0];
    // The message posted as WM_USER + 34 must arrive as 1058. The all-ones wParam and the negative
    // lParam show that full-width values pass through unchanged.
    EXPECT_EQ(r.message, 1058u);
    EXPECT_EQ(r.wParam, 0xFFFFFFFFFFFFFFFFu);
    EXPECT_EQ(r.lParam, -5);
    EXPECT_EQ(r.payloadValue, 42);
    EXPECT_TRUE(r.onMainThread);
}

TEST_F(MessagesTest, HandlesAreDistinctAndNeverReused)
{
    WindowHandle first;
    {
        MessageTarget gone;
        first = gone.handle();
    }
    MessageTarget a;
    MessageTarget b;
    // Handle 0 is never issued, and a target made later never gets the handle of one destroyed
    // before it.
    EXPECT_NE(first, 0u);
    EXPECT_NE(a.handle(), first);
    EXPECT_NE(b.handle(), first);
    EXPECT_NE(a.handle(), b.handle());
}

TEST_F(MessagesTest, OwnedTargetForwardsToItsHandler)
{
    std::vector<uint32_t> seen;
    int payloadValue = 0;
    MessageTarget target([&](uint32_t message, uintptr_t, intptr_t, std::unique_ptr<MessagePayload> payload) {
        seen.push_back(message);
        // The static_cast holds only because this test posts nothing but a CountedPayload.
        payloadValue = static_cast<CountedPayload&>(*payload).value;
    });
    ASSERT_TRUE(postMessage(target.handle(), 1072, 0, 0, std::make_unique<CountedPayload>(7)));
    ASSERT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<uint32_t>{1072});
    EXPECT_EQ(payloadValue, 7);
}

TEST_F(MessagesTest, PostToTargetDestroyedBeforeDeliveryFreesPayload)
{
    std::atomic<bool> freed = false;
    bool delivered = false;
    {
        MessageTarget target([&](uint32_t, uintptr_t, intptr_t, std::unique_ptr<MessagePayload>) { delivered = true; });
        ASSERT_TRUE(postMessage(target.handle(), 1041, 0, 0, std::make_unique<CountedPayload>(1, &freed)));
        EXPECT_FALSE(freed);
    }
    // Destroying the target frees its pending payload at once, before any event loop turn, and the
    // message is never delivered afterwards.
    EXPECT_TRUE(freed);
    pumpFor(20);
    EXPECT_FALSE(delivered);
}

// Every way of posting to a handle that names no live target.
TEST_F(MessagesTest, PostToGoneTargetReturnsFalseAndFreesPayload)
{
    WindowHandle gone;
    {
        MessageTarget target;
        gone = target.handle();
    }
    struct Case {
        const char* name;
        WindowHandle handle;
        int delayMs; // -1: postMessage
    };
    const Case cases[] = {
        {"postMessage, destroyed target", gone, -1},
        {"postMessage, null handle", 0, -1},
        {"delayed 0 ms, destroyed target", gone, 0},
        {"delayed 50 ms, destroyed target", gone, 50},
        {"delayed 50 ms, never issued handle", WindowHandle(-1), 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> freed = false;
        auto payload = std::make_unique<CountedPayload>(1, &freed);
        const bool result = c.delayMs < 0 ? postMessage(c.handle, 1057, 0, 0, std::move(payload))
                                          : postMessageDelayed(c.handle, 1057, 0, 0, c.delayMs, std::move(payload));
        // A refused post still consumes and frees its payload, so a caller never keeps ownership
        // after posting.
        EXPECT_FALSE(result);
        EXPECT_TRUE(freed);
    }
}

TEST_F(MessagesTest, DelayedPostsArriveOnceAfterTheirDelay)
{
    constexpr int kDelayMs = 60;
    RecordingTarget target;
    const WindowHandle handle = target.handle();
    ASSERT_TRUE(postMessageDelayed(handle, 1059, 1, 0, kDelayMs, std::make_unique<CountedPayload>(1)));
    bool fromWorker = false;
    std::thread worker([&] { fromWorker = postMessageDelayed(handle, 1059, 2, 0, kDelayMs, std::make_unique<CountedPayload>(2)); });
    worker.join();
    ASSERT_TRUE(fromWorker);
    // This post has no payload, so it records -1. A delay of 0 goes straight to the queue, which
    // is why it arrives before the two 60 ms posts.
    ASSERT_TRUE(postMessageDelayed(handle, 1059, 3, 0, 0));

    ASSERT_TRUE(pumpUntil([&] { return target.received.size() >= 3; }));
    pumpFor(3 * kDelayMs); // a second delivery would show now

    ASSERT_EQ(target.received.size(), 3u);
    EXPECT_EQ(target.received[0].wParam, 3u) << "delay 0 posts at once";
    std::map<uintptr_t, int> payloadOf;
    for (const Received& r : target.received) {
        payloadOf[r.wParam] = r.payloadValue;
        EXPECT_TRUE(r.onMainThread);
        if (r.wParam != 3) {
            // Using kDelayMs - 1 leaves one millisecond of slack between the timer and the
            // target's clock.
            EXPECT_GE(r.atMs, kDelayMs - 1) << "message " << r.wParam << " came early";
        }
    }
    EXPECT_EQ(payloadOf, (std::map<uintptr_t, int>{{1, 1}, {2, 2}, {3, -1}}));
}

TEST_F(MessagesTest, DelayedPostToTargetDestroyedDuringDelayIsDroppedAndFreed)
{
    std::atomic<bool> freed = false;
    WindowHandle handle;
    {
        MessageTarget target;
        handle = target.handle();
        ASSERT_TRUE(postMessageDelayed(handle, 1063, 0, 0, 30, std::make_unique<CountedPayload>(1, &freed)));
    }
    EXPECT_FALSE(freed) << "the timer still holds it";
    ASSERT_TRUE(pumpUntil([&] { return freed.load(); }));
}

TEST_F(MessagesTest, ManyThreadsPostingLoseNothingAndKeepEachThreadsOrder)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    RecordingTarget target;
    const WindowHandle handle = target.handle();
    std::atomic<int> refused = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                if (!postMessage(handle, 1060, uintptr_t(t), i, std::make_unique<CountedPayload>(i)))
                    ++refused;
        });
    }
    // Delivery runs while the workers are still posting.
    ASSERT_TRUE(pumpUntil([&] { return target.received.size() >= size_t(kThreads * kPerThread); }, 30000));
    for (std::thread& w : workers)
        w.join();
    pumpFor(10);

    EXPECT_EQ(refused.load(), 0);
    ASSERT_EQ(target.received.size(), size_t(kThreads * kPerThread));
    std::vector<intptr_t> next(kThreads, 0);
    for (const Received& r : target.received) {
        ASSERT_LT(r.wParam, uintptr_t(kThreads));
        // Each thread's lParam runs 0, 1, 2 and so on, tracked in next. Messages from one thread
        // must keep that order, while threads may interleave freely.
        ASSERT_EQ(r.lParam, next[r.wParam]) << "thread " << r.wParam << " out of order";
        ASSERT_EQ(r.payloadValue, r.lParam);
        ++next[r.wParam];
    }
}

// Workers post without pause while the main thread keeps destroying and
// replacing the target: every payload is either delivered or freed, once
// (ASan reports a post that reaches a freed target).
TEST_F(MessagesTest, PostingRacingTargetDestructionLosesNoPayloadAndTouchesNoFreedTarget)
{
    // It starts at 0, so posts made before the first target exists go to the null handle and are
    // refused.
    std::atomic<WindowHandle> current = 0;
    std::atomic<bool> stop = false;
    std::atomic<int> accepted = 0;
    int delivered = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            while (!stop)
                if (postMessage(current.load(), 1100, 0, 0, std::make_unique<CountedPayload>(0)))
                    ++accepted;
        });
    }
    // On a loaded machine the workers may start late: keep replacing targets
    // until some posts have raced with the destructions.
    for (int round = 0; round < 200 || (accepted.load() < 50 && round < 200000); ++round) {
        // At least 200 rounds run, and up to 200000 until 50 posts have been accepted.
        auto target = std::make_unique<MessageTarget>(
            [&](uint32_t, uintptr_t, intptr_t, std::unique_ptr<MessagePayload>) { ++delivered; });
        current = target->handle();
        QCoreApplication::processEvents();
        target.reset(); // pending messages of this target are dropped here
    }
    stop = true;
    for (std::thread& w : workers)
        w.join();
    pumpFor(10);

    EXPECT_GT(accepted.load(), 0);
    // Accepted posts can outnumber deliveries, because those still queued when their target was
    // destroyed are dropped. The alive count shows they were freed.
    EXPECT_LE(delivered, accepted.load());
    EXPECT_EQ(CountedPayload::alive.load(), 0);
}

TEST_F(MessagesTest, SynchronizeRunsOnMainThreadAndWaits)
{
    bool ranOnMain = false;
    bool sawResult = false;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        int value = 0;
        // The worker blocks here until the main thread has run the lambda. value is local to the
        // worker, so reading 5 afterwards proves that it waited.
        synchronize([&] {
            ranOnMain = isMainThread();
            value = 5;
        });
        sawResult = value == 5;
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(sawResult) << "synchronize returned before the work ran";
}

TEST_F(MessagesTest, SynchronizeRethrowsMainThreadExceptionInCaller)
{
    std::string caught;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        try {
            // The exception thrown on the main thread is carried back and rethrown in the calling
            // worker with its message intact.
            synchronize([] { throw std::runtime_error("Starting thread failed!"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(caught, "Starting thread failed!");
}

TEST_F(MessagesTest, SynchronizeOnMainThreadRunsDirectly)
{
    bool ran = false;
    // On the main thread the work is called inline, so no pumping is needed and an exception
    // passes straight out.
    synchronize([&] { ran = true; });
    EXPECT_TRUE(ran) << "ran without an event loop turn";
    EXPECT_THROW(synchronize([] { throw std::out_of_range("x"); }), std::out_of_range);
}

} // namespace
