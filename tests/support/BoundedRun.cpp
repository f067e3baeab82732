#include "support/BoundedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zt::test {

namespace {

// What the child is told: which call of which test is its piece, and where
// it says that the piece starts and from what resident size.
constexpr const char* kRowVariable = "ZT_BOUNDED_ROW";
constexpr const char* kReportVariable = "ZT_BOUNDED_REPORT";
// Far above the descriptors a test start opens.
constexpr int kReportDescriptor = 213;

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Counts the bounded calls of the running test, from 0 at each test's start
// (a repeated test counts again).
class CallCounter : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_next = 0; }
    int Take() { return m_next++; }

private:
    int m_next = 0;
};

CallCounter& callCounter()
{
    static CallCounter* counter = [] {
        auto* made = new CallCounter;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *counter;
}

std::string runningTest()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + '.' + info->name() : std::string();
}

// In the child, at its own call: says so, runs the piece and ends with its
// answer, leaving the rest of the test untaken.
[[noreturn]] void runPieceAndEnd(const std::function<int()>& body, int report)
{
    const long base = residentKiB(::getpid());
    (void)!::write(report, &base, sizeof base);
    ::close(report);
    const int code = body();
    std::fflush(nullptr);
    ::_exit(std::clamp(code, 0, 255));
}

// The environment the executable started with: a test's temporary home and
// the like are the test's to make again in the child.
const std::vector<std::string> kStartEnvironment = [] {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    return variables;
}();

std::vector<std::string> childEnvironment(const std::string& row)
{
    std::vector<std::string> variables;
    for (const std::string& variable : kStartEnvironment) {
        // The child's own run: no report file, filter or repeat of the parent's.
        if (variable.rfind("GTEST_", 0) == 0 || variable.rfind("ZT_BOUNDED_", 0) == 0)
            continue;
        variables.push_back(variable);
    }
    variables.push_back(std::string(kRowVariable) + '=' + row);
    variables.push_back(std::string(kReportVariable) + '=' + std::to_string(kReportDescriptor));
    return variables;
}

std::string ownExecutable()
{
    char path[4096];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return size > 0 ? std::string(path, size_t(size)) : std::string();
}

pid_t startChild(const std::string& test, const std::string& row, int reportEnd)
{
    const std::string executable = ownExecutable();
    std::vector<std::string> arguments = {executable, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
    const std::vector<std::string> variables = childEnvironment(row);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : variables)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own lines of the test run would read as the parent's.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, reportEnd, kReportDescriptor);
    pid_t pid = -1;
    if (::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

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
    const std::string test = runningTest();
    const std::string row = test + '#' + std::to_string(callCounter().Take());
    if (const char* chosen = std::getenv(kRowVariable)) {
        if (row == chosen)
            runPieceAndEnd(body, std::atoi(std::getenv(kReportVariable)));
        // An earlier call: its piece was the parent's to run.
        BoundedOutcome earlier;
        earlier.Reached = earlier.Finished = true;
        earlier.ExitCode = 0;
        return earlier;
    }

    BoundedOutcome outcome;
    int report[2];
    if (::pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0)
        return outcome;
    // A descriptor duplicated onto itself would keep its close-on-exec.
    if (report[1] == kReportDescriptor) {
        const int moved = ::fcntl(report[1], F_DUPFD_CLOEXEC, 0);
        ::close(report[1]);
        report[1] = moved;
    }
    std::fflush(nullptr);
    const pid_t pid = startChild(test, row, report[1]);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        return outcome;
    }
    long base = 0;
    const auto readReport = [&] {
        if (!outcome.Reached && ::read(report[0], &base, sizeof base) == ssize_t(sizeof base))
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
    ::close(report[0]);
    return outcome;
}

} // namespace zt::test
