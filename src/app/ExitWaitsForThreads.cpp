#include "app/ExitWaitsForThreads.h"

#include "platform/ProcessThreads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr auto kLastThreadsWait = std::chrono::seconds(10);

void waitForTheLastThreads()
{
    const std::vector<platform::ProcessThread> left = platform::waitUntilOnlyThread(kLastThreadsWait);
    if (left.empty())
        return;
    std::fprintf(stderr, "Zentrovo: %zu thread(s) still running at the end:", left.size());
    for (const platform::ProcessThread& thread : left)
        std::fprintf(stderr, " %d \"%s\"", int(thread.tid), thread.name.c_str());
    std::fprintf(stderr, "\n");
}

} // namespace

void WaitAtExitForTheLastThreads()
{
    // Exit handlers and global destructors run in the reverse order of their
    // registration: this one, registered before Qt's globals exist, runs
    // after their destructors.
    std::atexit(waitForTheLastThreads);
}
