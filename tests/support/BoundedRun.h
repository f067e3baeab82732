#pragma once

#include <chrono>
#include <functional>
#include <string>

// A piece of a test run in a child process under a time limit and a bound on
// how far its resident memory may grow, so that a fault that hangs on an
// input or swallows memory fails its own row, never the suite or the
// machine. The bounds are far above what a sound run needs: they decide
// nothing but a fault's end.
//
// The child is started as runInChild's (support/ChildProcess.h) is: a fresh
// start of the test executable that takes the test's steps again up to this
// call.
namespace zt::test {

struct BoundedOutcome {
    bool Reached = false;    // the child came to this call and started the piece
    bool Finished = false;   // the piece returned within the time limit
    bool OverMemory = false; // the child was killed for passing the memory bound
    int ExitCode = -1;       // the piece's answer, when Finished
    long PeakGrowthKiB = 0;  // the largest growth of resident memory seen

    // True when the piece ran to its end and answered 0.
    bool Passed() const { return Finished && ExitCode == 0; }
    std::string Describe() const;
};

// `body` answers 0 when its checks hold, any other code when one fails.
BoundedOutcome runBounded(const std::function<int()>& body, std::chrono::milliseconds timeLimit,
                          long memoryBoundKiB);

// The bounds the hostile-input tables use: a sound run of any row takes a
// fraction of a second and a few megabytes, and a start of the test
// executable a second or two more; on a machine loaded by builds a sanitized
// start has taken over twenty seconds. Only a hang comes near two minutes.
constexpr std::chrono::milliseconds kHostileTimeLimit{120000};
constexpr long kHostileMemoryBoundKiB = 256 * 1024;

} // namespace zt::test
