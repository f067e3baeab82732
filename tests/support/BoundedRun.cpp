#include "support/BoundedRun.h"

#include "support/ChildProcess.h"

#include <algorithm>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

std::string BoundedOutcome::Describe() const
{
    if (OverMemory)
        return "killed: resident memory grew by more than the bound";
    if (!Reached)
        return Finished ? "the child never came to this call" : "killed: the child never came to this call in time";
    if (!Finished)
        return ExitCode >= 128 ? "ended by signal " + std::to_string(ExitCode - 128)
                               : "killed: no end within the time limit";
    return "exit code " + std::to_string(ExitCode) + ", memory growth " + std::to_string(PeakGrowthKiB) + " KiB";
}

BoundedOutcome runBounded(const std::function<int()>& body, std::chrono::milliseconds timeLimit,
                          long memoryBoundKiB)
{
    BoundedOutcome outcome;
    StartedChild child = startInChild(body);
    if (child.Earlier) {
        // An earlier call: its piece was the parent's to run.
        outcome.Reached = outcome.Finished = true;
        outcome.ExitCode = 0;
        return outcome;
    }
    if (child.Pid < 0) {
        cleanUpAfter(child);
        return outcome;
    }
    const pid_t pid = child.Pid;
    long base = 0;
    const auto readReport = [&] {
        if (!outcome.Reached && ::read(child.Report, &base, sizeof base) == ssize_t(sizeof base))
            outcome.Reached = true;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            readReport();
            outcome.Finished = WIFEXITED(status);
            outcome.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            if (!outcome.Reached)
                outcome.ExitCode = -1;
            break;
        }
        readReport();
        // Growth counts from the piece's start: the start of the executable
        // and the test's steps before it are not the piece's.
        if (outcome.Reached)
            outcome.PeakGrowthKiB = std::max(outcome.PeakGrowthKiB, residentKiB(pid) - base);
        const bool overMemory = outcome.PeakGrowthKiB > memoryBoundKiB;
        if (overMemory || std::chrono::steady_clock::now() > deadline) {
            outcome.OverMemory = overMemory;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            readReport();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    cleanUpAfter(child);
    return outcome;
}

} // namespace zt::test
