#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zt::test {

namespace {

// What the child is told: which call of which test is its piece, and where
// it says that the piece starts and from what resident size.
constexpr const char* kRowVariable = "ZT_CHILD_ROW";
constexpr const char* kReportVariable = "ZT_CHILD_REPORT";
// What the test process hands its child.
constexpr const char* kHandedVariable = "ZT_CHILD_HANDED";
// Far above the descriptors a test start opens.
constexpr int kReportDescriptor = 213;

// Counts the child calls of the running test, from 0 at each test's start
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

std::vector<std::string> childEnvironment(const std::string& row, const std::string& scratch,
                                          const std::string& handed)
{
    std::vector<std::string> variables;
    for (const std::string& variable : kStartEnvironment) {
        // The child's own run: no report file, filter or repeat of the
        // parent's, and its temporary files in its scratch folder.
        if (variable.rfind("GTEST_", 0) == 0 || variable.rfind("ZT_CHILD_", 0) == 0
            || variable.rfind("TMPDIR=", 0) == 0)
            continue;
        variables.push_back(variable);
    }
    variables.push_back(std::string(kRowVariable) + '=' + row);
    variables.push_back(std::string(kReportVariable) + '=' + std::to_string(kReportDescriptor));
    variables.push_back("TMPDIR=" + scratch);
    variables.push_back(std::string(kHandedVariable) + '=' + handed);
    return variables;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string ownExecutable()
{
    char path[4096];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return size > 0 ? std::string(path, size_t(size)) : std::string();
}

pid_t spawn(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> variables,
            const posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(variables);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

int waitFor(pid_t pid)
{
    int status = 0;
    pid_t waited;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t spawnExecutable(const std::string& test, const std::string& row, const std::string& scratch, int reportEnd,
                      const std::string& handed)
{
    const std::string executable = ownExecutable();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's own lines of the test run would read as the parent's.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, reportEnd, kReportDescriptor);
    const pid_t pid = spawn(executable, {executable, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"},
                            childEnvironment(row, scratch, handed), &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The child may leave trees deeper than a path the kernel takes, and folders
// its user may not write; the file tools walk those whole.
void removeTree(const std::string& root)
{
    std::vector<std::string> environment(kStartEnvironment);
    waitFor(spawn("/bin/chmod", {"chmod", "-R", "u+rwx", root}, environment, nullptr));
    waitFor(spawn("/bin/rm", {"rm", "-rf", root}, environment, nullptr));
}

// Beside the temporary homes of the executable's own tests (not in the
// running test's home), and open to a child that gives up its privileges.
std::string makeScratch()
{
    std::string folder = "/tmp";
    for (const std::string& variable : kStartEnvironment)
        if (variable.rfind("TMPDIR=", 0) == 0 && variable.size() > 7)
            folder = variable.substr(7);
    std::string pattern = folder + "/zt-child-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return std::string();
    ::chmod(pattern.c_str(), 0755);
    return pattern;
}

// Starts the executable on `test`, its child run told `row` and handed
// `handed`, with its report pipe and scratch folder.
StartedChild startExecutable(const std::string& test, const std::string& row, const std::string& handed)
{
    StartedChild child;
    int report[2];
    if (::pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0)
        return child;
    // A descriptor duplicated onto itself would keep its close-on-exec.
    if (report[1] == kReportDescriptor) {
        const int moved = ::fcntl(report[1], F_DUPFD_CLOEXEC, 0);
        ::close(report[1]);
        report[1] = moved;
    }
    child.Scratch = makeScratch();
    std::fflush(nullptr);
    if (!child.Scratch.empty())
        child.Pid = spawnExecutable(test, row, child.Scratch, report[1], handed);
    ::close(report[1]);
    child.Report = report[0];
    return child;
}

} // namespace

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

StartedChild startInChild(const std::function<int()>& body)
{
    return startInChild(std::string(), [&body](const std::string&) { return body(); });
}

StartedChild startInChild(const std::string& handed, const std::function<int(const std::string&)>& body)
{
    const std::string test = runningTest();
    const std::string row = test + '#' + std::to_string(callCounter().Take());
    StartedChild child;
    if (const char* chosen = std::getenv(kRowVariable)) {
        if (row == chosen) {
            const char* given = std::getenv(kHandedVariable);
            runPieceAndEnd([&] { return body(given ? std::string(given) : std::string()); },
                           std::atoi(std::getenv(kReportVariable)));
        }
        child.Earlier = true;
        return child;
    }
    return startExecutable(test, row, handed);
}

StartedChild startHelper(const std::string& helper, const std::string& handed)
{
    StartedChild child = startExecutable(helper, helper, handed);
    if (child.Report >= 0)
        ::fcntl(child.Report, F_SETFL, ::fcntl(child.Report, F_GETFL) & ~O_NONBLOCK);
    return child;
}

std::string handedToHelper()
{
    const char* handed = std::getenv(kHandedVariable);
    return handed ? std::string(handed) : std::string();
}

int helperReport()
{
    const char* report = std::getenv(kReportVariable);
    return report ? std::atoi(report) : -1;
}

void cleanUpAfter(StartedChild& child)
{
    if (child.Report >= 0)
        ::close(child.Report);
    child.Report = -1;
    if (!child.Scratch.empty())
        removeTree(child.Scratch);
    child.Scratch.clear();
}

int runInChild(const std::function<int()>& body)
{
    return runInChild(std::string(), [&body](const std::string&) { return body(); });
}

int runInChild(const std::string& handed, const std::function<int(const std::string&)>& body)
{
    StartedChild child = startInChild(handed, body);
    if (child.Earlier)
        return 0;
    const int code = child.Pid < 0 ? -1 : waitFor(child.Pid);
    long base = 0;
    const bool reached = child.Report >= 0 && ::read(child.Report, &base, sizeof base) == ssize_t(sizeof base);
    cleanUpAfter(child);
    return reached ? code : -1;
}

} // namespace zt::test
