/*
 * Drives TStackTh, a worker thread that takes queued items, through RecordingStack.
 * RecordingStack's hooks record in a Tally which job ids were processed or freed, and how often
 * the begin and end hooks ran. Jobs are heap Job objects handed over as void*. Once queued, each
 * is deleted by ProcessItem or FreeItem; PushJob deletes one the queue refuses. busyStack holds
 * the worker inside a Hold job so a test can fill the queue before anything else runs, and release
 * lets it go. Tests cover queue order, capacity, duplicates, eviction, wake-ups, stopping, thrown
 * exceptions, a failed start, logging, destruction in each state and a multi-producer stress run.
 */
#include "foundation/ThreadPause.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/ThreadPauseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zt::test;

namespace {

// A queued item: id is what the Tally records, and action chooses what ProcessItem does after
// recording it.
struct Job {
    enum Action { Record, Hold, SpinUntilStopped, ThrowExceptionEx, ThrowStd, ThrowOther };
    int id;
    Action action = Record;
};

// What became of the jobs; outlives the thread, so destruction shows too.
struct Tally {
    // Guards the two vectors only; begins and ends are atomics, so the hooks count them without
    // the lock.
    std::mutex lock;
    std::vector<int> processed;
    std::vector<int> freed;
    std::atomic<int> begins{0};
    std::atomic<int> ends{0};

    // Processed, ProcessedCount and Freed read under the lock, and the two vectors come back as
    // copies, so a test can read while the worker appends.
    std::vector<int> Processed()
    {
        std::lock_guard guard(lock);
        return processed;
    }
    size_t ProcessedCount()
    {
        std::lock_guard guard(lock);
        return processed.size();
    }
    std::vector<int> Freed()
    {
        std::lock_guard guard(lock);
        return freed;
    }
};

// Shutdown runs in this class's destructor, where the overridden hooks still dispatch here; once
// the base destructor runs, they would not.
class RecordingStack : public TStackTh {
public:
    RecordingStack(Tally& tally, int32_t capacity, int32_t initError = 0)
        : TStackTh(capacity), tally(tally), initError(initError)
    {
    }
    ~RecordingStack() override { Shutdown(); }

    // Pushes a new job; a refused one is freed here, as the grid does.
    int32_t PushJob(int id, bool atFront = false, Job::Action action = Job::Record)
    {
        Job* job = new Job{id, action};
        // The third argument false skips the duplicate check. The duplicate test passes true to
        // have an already waiting pointer refused.
        const int32_t result = Push(job, atFront, false);
        if (result != PUSH_QUEUED)
            delete job;
        return result;
    }

    Tally& tally;
    // Returned from InitThread; with a non-zero value such as 5, the start fails and no hook runs.
    const int32_t initError;
    // Set before Start, this keeps BeginExecute spinning until the thread is terminated, so queued
    // jobs stay untouched.
    std::atomic<bool> holdBegin{false};
    // True while a Hold job waits, which tells busyStack that the worker is occupied.
    std::atomic<bool> holding{false};
    // Each release lets one Hold job finish.
    std::counting_semaphore<> release{0};

protected:
    int32_t InitThread() override { return initError; }

    void BeginExecute() override
    {
        ++tally.begins;
        // Terminated is polled so that a stop still ends the hold; otherwise the begin hook would
        // never return.
        while (holdBegin && !Terminated())
            std::this_thread::sleep_for(200us);
    }

    void EndExecute() override { ++tally.ends; }

    void ProcessItem(void* item) override
    {
        // The unique_ptr takes ownership at once, so the Job is deleted on every path, including
        // the throwing actions below.
        std::unique_ptr<Job> job(static_cast<Job*>(item));
        {
            std::lock_guard guard(tally.lock);
            tally.processed.push_back(job->id);
        }
        switch (job->action) {
        case Job::Record:
            break;
        case Job::Hold:
            holding = true;
            // Waits in 1 ms slices, so either a release or a stop ends the hold.
            while (!release.try_acquire_for(1ms) && !Terminated()) {
            }
            holding = false;
            break;
        case Job::SpinUntilStopped:
            while (!Terminated())
                std::this_thread::sleep_for(100us);
            break;
        case Job::ThrowExceptionEx:
            // Three kinds of throw reach the base class: its own exception type, a std::exception
            // and a non-class value. The tests expect each one to end the thread.
            throw MAKE_EXCEPTION_EX(QStringLiteral("job failed"), LOG_ERROR, QString(), 5);
        case Job::ThrowStd:
            throw std::runtime_error("job failed");
        case Job::ThrowOther:
            throw 42;
        }
    }

    void FreeItem(void* item) override
    {
        // Owning the Job here means a job that is never processed is still deleted exactly once.
        std::unique_ptr<Job> job(static_cast<Job*>(item));
        std::lock_guard guard(tally.lock);
        tally.freed.push_back(job->id);
    }
};

// A started worker busy with job 0 until `release`.
std::unique_ptr<RecordingStack> busyStack(Tally& tally, int32_t capacity)
{
    auto stack = std::make_unique<RecordingStack>(tally, capacity);
    stack->Start();
    EXPECT_EQ(stack->PushJob(0, false, Job::Hold), TStackTh::PUSH_QUEUED);
    // Waits until the worker is inside job 0. Later pushes then stay queued, and their order and
    // count are decided by the queue alone.
    EXPECT_TRUE(eventually([&] { return stack->holding.load(); }));
    return stack;
}

bool isParked(const TStackTh& stack)
{
    // PauseState reaching PAUSE_PAUSED is taken as the sign that the idle worker is waiting for a
    // push.
    return eventually([&] { return stack.PauseState == TThreadPause::PAUSE_PAUSED; });
}

TEST(StackThread, ServesTheFrontOfTheQueueFirst)
{
    struct Case {
        const char* name;
        std::vector<bool> atFront; // for jobs 1, 2, 3, ...
        std::vector<int> order;    // after job 0
    };
    // In the mixed row, jobs 1 and 2 go to the end and jobs 3 and 4 to the front, with 4 ahead of
    // 3. Job 5 goes to the end, so the queue reads 4, 3, 1, 2, 5.
    const Case cases[] = {
        {"all at the end: first in, first out", {false, false, false}, {1, 2, 3}},
        {"all at the front: most recent first", {true, true, true}, {3, 2, 1}},
        {"mixed", {false, false, true, true, false}, {4, 3, 1, 2, 5}},
    };
    for (const Case& c : cases) {
        Tally tally;
        auto stack = busyStack(tally, 40);
        for (size_t i = 0; i < c.atFront.size(); ++i)
            ASSERT_EQ(stack->PushJob(int(i) + 1, c.atFront[i]), TStackTh::PUSH_QUEUED) << c.name;
        // Job 0 is let go only now, so every job was queued before the worker took any.
        stack->release.release();

        std::vector<int> expected{0};
        expected.insert(expected.end(), c.order.begin(), c.order.end());
        ASSERT_TRUE(eventually([&] { return tally.ProcessedCount() == expected.size(); })) << c.name;
        EXPECT_EQ(tally.Processed(), expected) << c.name;
    }
}

TEST(StackThread, CapacityCountsWaitingJobsOnly)
{
    // With capacity 1, job 0 running and job 1 waiting already fill the queue. Job 99 and the
    // front-pushed job 98 are both refused, which shows the running job is not counted.
    for (int32_t capacity : {1, 3}) {
        Tally tally;
        auto stack = busyStack(tally, capacity); // job 0 in progress
        for (int id = 1; id <= capacity; ++id)
            EXPECT_EQ(stack->PushJob(id), TStackTh::PUSH_QUEUED) << capacity;
        EXPECT_EQ(stack->PushJob(99), TStackTh::PUSH_FULL) << capacity;
        EXPECT_EQ(stack->PushJob(98, true), TStackTh::PUSH_FULL) << capacity;

        stack->release.release();
        ASSERT_TRUE(eventually([&] { return int(tally.ProcessedCount()) == capacity + 1; }));
        // Room again once the worker has taken them.
        EXPECT_EQ(stack->PushJob(100), TStackTh::PUSH_QUEUED);
        ASSERT_TRUE(eventually([&] { return int(tally.ProcessedCount()) == capacity + 2; }));
    }
}

TEST(StackThread, RefusesAWaitingJobOnlyWhenAskedTo)
{
    Tally tally;
    auto stack = busyStack(tally, 2);
    auto* waiting = new Job{1};
    auto* other = new Job{2};
    // The refused duplicate is not deleted, because the same object is still queued and will be
    // processed.
    ASSERT_EQ(stack->Push(waiting, false, true), TStackTh::PUSH_QUEUED);
    EXPECT_EQ(stack->Push(waiting, true, true), TStackTh::PUSH_DUPLICATE);
    ASSERT_EQ(stack->Push(other, false, true), TStackTh::PUSH_QUEUED);
    // Full as well: the duplicate answer comes first.
    EXPECT_EQ(stack->Push(other, false, true), TStackTh::PUSH_DUPLICATE);
    // Job 3 is a new object, so it is refused only because the queue is full.
    EXPECT_EQ(stack->PushJob(3), TStackTh::PUSH_FULL);

    stack->release.release();
    ASSERT_TRUE(eventually([&] { return tally.ProcessedCount() == 3; }));
    EXPECT_EQ(tally.Processed(), (std::vector<int>{0, 1, 2}));
}

TEST(StackThread, AFrontPushMakesRoomByTakingOutAnEvictableLastJob)
{
    Tally tally;
    auto stack = busyStack(tally, 2); // job 0 in progress
    ASSERT_EQ(stack->PushJob(1), TStackTh::PUSH_QUEUED);
    ASSERT_EQ(stack->PushJob(2), TStackTh::PUSH_QUEUED);
    // Any job but 1 may be taken out to make room.
    const auto evictable = [](void* job) { return static_cast<Job*>(job)->id != 1; };
    // Job 2 waits last and may go: it comes back to the caller.
    auto* front = new Job{3};
    void* evicted = nullptr;
    // The queue was 1, 2 at full capacity. Job 2 comes out through evicted and the queue becomes
    // 3, 1, so the caller now owns job 2.
    ASSERT_EQ(stack->PushFrontEvicting(front, evictable, evicted), TStackTh::PUSH_QUEUED);
    ASSERT_NE(evicted, nullptr);
    EXPECT_EQ(static_cast<Job*>(evicted)->id, 2);
    delete static_cast<Job*>(evicted);
    // Now job 1 waits last and may not: refused, nothing taken out.
    auto* refused = new Job{4};
    EXPECT_EQ(stack->PushFrontEvicting(refused, evictable, evicted), TStackTh::PUSH_FULL);
    EXPECT_EQ(evicted, nullptr);
    delete refused;

    stack->release.release();
    ASSERT_TRUE(eventually([&] { return tally.ProcessedCount() == 3; }));
    // After job 0 the worker runs 3, the front job, and then 1.
    EXPECT_EQ(tally.Processed(), (std::vector<int>{0, 3, 1}));
}

TEST(StackThread, AParkedWorkerWakesForEachPush)
{
    Tally tally;
    RecordingStack stack(tally, 40);
    stack.Start();
    // Alternating front and end pushes, each push must wake the parked worker by itself. Over 500
    // rounds, a lost wake-up shows as a time-out.
    for (int id = 1; id <= 500; ++id) {
        ASSERT_TRUE(isParked(stack)) << id;
        ASSERT_EQ(stack.PushJob(id, id % 2 == 0), TStackTh::PUSH_QUEUED);
        ASSERT_TRUE(eventually([&] { return int(tally.ProcessedCount()) == id; })) << id;
    }
}

TEST(StackThread, StoppingAParkedWorkerRunsOnlyTheEndHook)
{
    Tally tally;
    RecordingStack stack(tally, 40);
    stack.Start();
    ASSERT_TRUE(isParked(stack));

    stack.TerminateAndWake();
    ASSERT_TRUE(eventually([&] { return stack.Finished(); }));
    // One begin and one end with nothing processed: the begin hook runs once when the thread
    // starts, not once per job.
    EXPECT_EQ(tally.begins, 1);
    EXPECT_EQ(tally.ends, 1);
    EXPECT_TRUE(tally.Processed().empty());
    EXPECT_TRUE(tally.Freed().empty());
}

TEST(StackThread, JobsAfterTheStopAreFreedNotProcessed)
{
    Tally tally;
    {
        RecordingStack stack(tally, 40);
        // Holding the begin hook means both jobs are queued and neither is processed before the
        // stop.
        stack.holdBegin = true;
        stack.Start();
        ASSERT_EQ(stack.PushJob(1), TStackTh::PUSH_QUEUED);
        ASSERT_EQ(stack.PushJob(2), TStackTh::PUSH_QUEUED);
        ASSERT_TRUE(eventually([&] { return tally.begins == 1; }));

        stack.TerminateAndWake();
        ASSERT_TRUE(eventually([&] { return stack.Finished(); }));
        // The worker took job 1 after the stop; job 2 still waits.
        EXPECT_EQ(tally.Freed(), std::vector<int>{1});
        EXPECT_EQ(tally.ends, 1);
    }
    EXPECT_TRUE(tally.Processed().empty());
    // Job 2, still queued when the thread finished, is freed only when the stack is destroyed.
    EXPECT_EQ(tally.Freed(), (std::vector<int>{1, 2}));
}

TEST(StackThread, AThrowingJobEndsTheThreadAndLaterPushesAreRefused)
{
    // For each kind of throw, job 1 is recorded and then ends the thread. Job 2, left queued, is
    // freed with the stack.
    for (Job::Action thrown : {Job::ThrowExceptionEx, Job::ThrowStd, Job::ThrowOther}) {
        Tally tally;
        {
            auto stack = busyStack(tally, 40);
            ASSERT_EQ(stack->PushJob(1, false, thrown), TStackTh::PUSH_QUEUED);
            ASSERT_EQ(stack->PushJob(2), TStackTh::PUSH_QUEUED);
            stack->release.release();

            ASSERT_TRUE(eventually([&] { return stack->Finished(); })) << thrown;
            EXPECT_TRUE(stack->Dead());
            EXPECT_EQ(tally.ends, 1) << thrown;
            // A push to a dead stack is refused, and PushJob deletes the job.
            EXPECT_EQ(stack->PushJob(3), TStackTh::PUSH_NOT_STARTED) << thrown;
        }
        EXPECT_EQ(tally.Processed(), (std::vector<int>{0, 1})) << thrown;
        EXPECT_EQ(tally.Freed(), std::vector<int>{2}) << thrown;
    }
}

TEST(StackThread, AFailedStartRefusesEveryPush)
{
    Tally tally;
    // The third argument 5 is returned from InitThread, so the start fails.
    RecordingStack stack(tally, 40, 5);
    stack.Start();
    ASSERT_TRUE(eventually([&] { return stack.Finished(); }));
    EXPECT_TRUE(stack.StartFailed());
    EXPECT_EQ(stack.PushJob(1), TStackTh::PUSH_NOT_STARTED);
    EXPECT_EQ(tally.begins, 0);
    EXPECT_EQ(tally.ends, 0);
}

TEST(StackThread, LogsItsStartAndWhatEndedIt)
{
    LogCapture log;
    // Job 1 is pushed before Start, so the first job decides how the thread ends. Each run should
    // log a start line and then one line for that ending, in order. A std::exception logs its
    // message, and a non-class throw logs a generic line.
    const auto runToEnd = [](int32_t initError, Job::Action firstJob) {
        Tally tally;
        RecordingStack stack(tally, 40, initError);
        stack.PushJob(1, false, firstJob);
        stack.Start();
        ASSERT_TRUE(eventually([&] { return stack.Finished(); }));
    };
    runToEnd(5, Job::Record);
    runToEnd(0, Job::ThrowOther);
    runToEnd(0, Job::ThrowStd);

    const QString starting = QStringLiteral("Execute: Exif extraction thread starting");
    EXPECT_EQ(log.records(QStringLiteral("ThreadPause")),
              QStringList({starting, QStringLiteral("Execute: Exif extraction thread start failed!"), starting,
                           QStringLiteral("Execute: Generic exception ...!"), starting,
                           QStringLiteral("Execute: job failed")}));
}

TEST(StackThread, DestructionReturnsAndEndsEveryJobInEveryState)
{
    struct Case {
        const char* state;
        void (*prepare)(RecordingStack&);
        size_t pushed;
        std::optional<std::vector<int>> freed; // unset where it depends on timing
    };
    // pushed counts the jobs pushed in prepare. After destruction, processed plus freed must equal
    // it, so no job is lost or ended twice.
    const Case cases[] = {
        {"never started", [](RecordingStack& s) { s.PushJob(1); s.PushJob(2); }, 2, std::vector<int>{1, 2}},
        {"parked", [](RecordingStack& s) { s.Start(); ASSERT_TRUE(isParked(s)); }, 0, std::vector<int>{}},
        {"busy with a job",
         [](RecordingStack& s) {
             s.Start();
             // Job 1 spins until the stop while job 2 waits, so destruction must stop a running
             // job and free the waiting one.
             s.PushJob(1, false, Job::SpinUntilStopped);
             s.PushJob(2);
             ASSERT_TRUE(eventually([&] { return s.tally.ProcessedCount() == 1; }));
         },
         2, std::vector<int>{2}},
        {"pause requested by a controller",
         [](RecordingStack& s) {
             s.Start();
             // Pause comes before the pushes. Whether the worker reaches the jobs then depends on
             // timing, so this row has no fixed freed list.
             s.Pause();
             s.PushJob(1);
             s.PushJob(2);
         },
         2, std::nullopt},
        {"dead after a throw",
         [](RecordingStack& s) {
             s.PushJob(1, false, Job::ThrowStd);
             s.PushJob(2);
             s.Start();
             ASSERT_TRUE(eventually([&] { return s.Finished(); }));
         },
         2, std::vector<int>{2}},
        {"stopped, not waited for",
         [](RecordingStack& s) {
             s.Start();
             s.PushJob(1, false, Job::SpinUntilStopped);
             s.PushJob(2);
             s.TerminateAndWake();
         },
         2, std::nullopt},
    };
    for (const Case& c : cases) {
        Tally tally;
        auto stack = std::make_unique<RecordingStack>(tally, 40);
        c.prepare(*stack);
        // The destructor runs inside returnsWithin, so a hang fails this row instead of blocking
        // the run.
        ASSERT_TRUE(returnsWithin([&] { stack.reset(); })) << c.state;
        EXPECT_EQ(tally.ProcessedCount() + tally.Freed().size(), c.pushed) << c.state << ": each job ends once";
        if (c.freed) {
            EXPECT_EQ(tally.Freed(), *c.freed) << c.state;
        }
    }
}

// Several producers against one worker, retrying whenever the queue is full:
// every accepted job must come out exactly once.
TEST(StackThread, StressLosesNoJob)
{
    constexpr int producers = 4;
    constexpr int perProducer = 25000;
    constexpr int total = producers * perProducer;

    // Capacity 8 forces producers through many PUSH_FULL retries, while capacity total never
    // refuses a push.
    for (int32_t capacity : {8, total}) {
        Tally tally;
        auto stack = std::make_unique<RecordingStack>(tally, capacity);
        stack->Start();

        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                // Each producer seeds its own generator, so the front-or-end choices differ
                // between threads but repeat from run to run.
                std::minstd_rand random(p + 1);
                for (int i = 0; i < perProducer; ++i) {
                    // Ids are unique across producers: producer p owns p*25000 to p*25000+24999.
                    const int id = p * perProducer + i;
                    while (stack->PushJob(id, random() % 2 == 0) != TStackTh::PUSH_QUEUED)
                        std::this_thread::yield();
                    if (i % 1000 == 0) // let the worker run dry and park now and then
                        std::this_thread::sleep_for(100us);
                }
            });
        }
        for (std::thread& t : threads)
            t.join();

        ASSERT_TRUE(eventually([&] { return int(tally.ProcessedCount()) == total; }, 60s))
            << "capacity " << capacity << ": " << tally.ProcessedCount() << " of " << total;
        // Destroying the stack first makes Freed final. It must be empty because every job was
        // processed.
        stack.reset();

        std::vector<int> seen = tally.Processed();
        std::sort(seen.begin(), seen.end());
        // After sorting, no adjacent equal pair plus first 0 and last total-1, with total entries,
        // means each id came out exactly once.
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a job came out twice";
        EXPECT_EQ(seen.front(), 0);
        EXPECT_EQ(seen.back(), total - 1);
        EXPECT_TRUE(tally.Freed().empty());
    }
}

} // namespace
