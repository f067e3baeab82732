#include "platform/ProgramThread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using platform::ProgramThread;
using platform::awaitProgramThreads;

namespace {

// Holds a thread's body until the test opens it.
class Gate {
public:
    void Open()
    {
        const std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

bool named(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A thread's own last clean-up, after its body has returned: what a join
// waits for and a wait for the body's end does not. It takes a while, as a
// loaded machine may make it.
std::atomic<bool> gLastStepDone{false};
struct LastStep {
    ~LastStep()
    {
        std::this_thread::sleep_for(100ms);
        gLastStepDone = true;
    }
};
thread_local LastStep tLastStep;

void takeALastStep()
{
    (void)&tLastStep;
}

TEST(ProgramThread, AThreadLetGoIsJoinedWithItsLastCleanUp)
{
    gLastStepDone = false;
    auto gate = std::make_shared<Gate>();
    {
        ProgramThread thread;
        thread.Start("Let go", [gate] {
            takeALastStep();
            gate->Wait();
        });
        // Its owner goes without joining it.
    }
    gate->Open();
    EXPECT_FALSE(named(awaitProgramThreads(10s), "Let go"));
    EXPECT_TRUE(gLastStepDone);
}

TEST(ProgramThread, AThreadThatFreesItsOwnerIsJoinedAsWell)
{
    struct Owner {
        ProgramThread Thread;
    };
    gLastStepDone = false;
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> ownThread{false};
    auto* owner = new Owner;
    owner->Thread.Start("Frees itself", [owner, gate, &ownThread] {
        takeALastStep();
        gate->Wait();
        ownThread = owner->Thread.IsCurrent();
        delete owner;
    });
    EXPECT_FALSE(owner->Thread.IsCurrent());
    gate->Open();
    EXPECT_FALSE(named(awaitProgramThreads(10s), "Frees itself"));
    EXPECT_TRUE(ownThread);
    EXPECT_TRUE(gLastStepDone);
}

TEST(ProgramThread, AThreadStillRunningAfterTheWaitIsNamedAndJoinedLater)
{
    auto gate = std::make_shared<Gate>();
    ProgramThread thread;
    thread.Start("Held up", [gate] { gate->Wait(); });
    thread.Release();
    EXPECT_FALSE(thread.Joinable());
    EXPECT_TRUE(named(awaitProgramThreads(20ms), "Held up"));
    gate->Open();
    EXPECT_FALSE(named(awaitProgramThreads(10s), "Held up"));
}

// The discovery starts hundreds of probing threads at once, each with a
// small stack; ps and a thread listing tell the threads apart by name.
TEST(ProgramThread, RunsWithTheStackAndTheNameAsked)
{
    std::size_t stack = 0;
    std::string name;
    ProgramThread thread;
    thread.Start(
        "A rather long thread name",
        [&] {
            pthread_attr_t attributes;
            if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                ::pthread_attr_getstacksize(&attributes, &stack);
                ::pthread_attr_destroy(&attributes);
            }
            char text[32] = {};
            ::pthread_getname_np(::pthread_self(), text, sizeof text);
            name = text;
        },
        256 * 1024);
    EXPECT_TRUE(thread.Joinable());
    thread.Join();
    EXPECT_FALSE(thread.Joinable());
    EXPECT_EQ(stack, std::size_t(256 * 1024));
    EXPECT_EQ(name, "A rather long t");
}

} // namespace
