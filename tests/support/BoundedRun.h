#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// A piece of a test run in a child process under a time limit and a bound on
// how far its resident memory may grow, so that a fault that hangs on an
// input or swallows memory fails its own row, never the suite or the
// machine. The bounds are far above what a sound run needs: they decide
// nothing but a fault's end.
namespace zt::test {

struct BoundedOutcome {
    bool Finished = false;   // the body returned within the time limit
    bool OverMemory = false; // the child was killed for passing the memory bound
    int ExitCode = -1;       // the body's answer, when Finished
    long PeakGrowthKiB = 0;  // the largest growth of resident memory seen

    // True when the body ran to its end and answered 0.
    bool Passed() const { return Finished && ExitCode == 0; }
    std::string Describe() const
    {
        if (OverMemory)
            return "killed: resident memory grew by more than the bound";
        if (!Finished)
            return "killed: no end within the time limit";
        return "exit code " + std::to_string(ExitCode) + ", memory growth " + std::to_string(PeakGrowthKiB) + " KiB";
    }
};

inline long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// `body` answers 0 when its checks hold, any other code when one fails.
inline BoundedOutcome runBounded(const std::function<int()>& body, std::chrono::milliseconds timeLimit,
                                 long memoryBoundKiB)
{
    BoundedOutcome outcome;
    const long base = residentKiB(::getpid());
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return outcome;
    if (pid == 0) {
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            outcome.Finished = WIFEXITED(status);
            outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return outcome;
        }
        const long growth = residentKiB(pid) - base;
        outcome.PeakGrowthKiB = std::max(outcome.PeakGrowthKiB, growth);
        const bool overMemory = growth > memoryBoundKiB;
        if (overMemory || std::chrono::steady_clock::now() > deadline) {
            outcome.OverMemory = overMemory;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return outcome;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The bounds the hostile-input tables use: a sound run of any row takes a
// fraction of a second and a few megabytes.
constexpr std::chrono::milliseconds kHostileTimeLimit{20000};
constexpr long kHostileMemoryBoundKiB = 256 * 1024;

} // namespace zt::test
