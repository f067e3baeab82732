#include "support/ThreadsEndAtExit.h"

#include "platform/ProcessThreads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zt::test {

namespace {

constexpr auto kEndBound = std::chrono::seconds(30);

void failUnlessEveryThreadEnded()
{
    const std::vector<platform::ProcessThread> left = platform::waitUntilOnlyThread(kEndBound);
    if (left.empty())
        return;
    std::fprintf(stderr, "%zu thread(s) still running %lld s after main returned:\n", left.size(),
                 static_cast<long long>(kEndBound.count()));
    for (const platform::ProcessThread& thread : left)
        std::fprintf(stderr, "    thread %d \"%s\"\n", int(thread.tid), thread.name.c_str());
    std::fflush(stderr);
    // Leaving from inside an exit handler: exit() may not be called again.
    std::_Exit(1);
}

} // namespace

void CheckAtExitThatEveryThreadEnded()
{
    // Handlers and global destructors run in the reverse order of their
    // registration: this one, registered before Qt makes its globals, runs
    // after their destructors; LeakSanitizer's, registered when the process
    // started, runs after it.
    std::atexit(failUnlessEveryThreadEnded);
}

} // namespace zt::test
