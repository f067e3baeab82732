#include "platform/ChildProcess.h"

#include "platform/ChildCommand.h"
#include "platform/PollWait.h"
#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Without a descriptor for the child (a kernel older than pidfd), its end is
// looked for this often.
constexpr int kPidPollMs = 10;

bool asked(const std::function<bool()>& shouldStop)
{
    return shouldStop && shouldStop();
}

// The child starts with no blocked signal and the default action for those
// the program ignores or handles itself.
struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes()
    {
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t reset;
        sigemptyset(&reset);
        for (const int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD})
            sigaddset(&reset, signal);
        posix_spawnattr_setsigdefault(&attributes, &reset);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

struct SpawnStreams {
    posix_spawn_file_actions_t actions;
    SpawnStreams() { posix_spawn_file_actions_init(&actions); }
    ~SpawnStreams() { posix_spawn_file_actions_destroy(&actions); }
    SpawnStreams(const SpawnStreams&) = delete;
    SpawnStreams& operator=(const SpawnStreams&) = delete;
};

// A started child that is waited for: its id until it is reaped, and the read
// end of its merged output when that is kept.
class WatchedChild {
public:
    ~WatchedChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            reap();
        }
    }

    bool start(const ChildCommand& command, bool captureOutput)
    {
        SpawnStreams streams;
        posix_spawn_file_actions_addopen(&streams.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        int pipeFds[2] = {-1, -1};
        if (captureOutput) {
            if (::pipe2(pipeFds, O_CLOEXEC) != 0)
                return false;
            m_output.fd = pipeFds[0];
            posix_spawn_file_actions_adddup2(&streams.actions, pipeFds[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&streams.actions, pipeFds[1], STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&streams.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&streams.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        SpawnAttributes attributes;
        pid_t pid = -1;
        const int error = ::posix_spawn(&pid, command.file(), &streams.actions, &attributes.attributes,
                                        command.argv(), command.envp());
        if (pipeFds[1] >= 0)
            ::close(pipeFds[1]);
        if (error != 0)
            return false;
        m_pid = pid;
        // glibc's own wrapper is missing from C++ in some versions.
        m_pidFd.fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (m_output.fd >= 0)
            ::fcntl(m_output.fd, F_SETFL, ::fcntl(m_output.fd, F_GETFL) | O_NONBLOCK);
        return true;
    }

    // Waits at most `timeoutMs` (negative: without end) for the child's end,
    // keeping what it writes meanwhile. True once it has ended.
    bool waitForEnd(int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            if (m_pid < 0 || (m_pidFd.fd < 0 && reapIfEnded()))
                return true;
            int wait = timeoutMs < 0 ? -1 : int(std::max<int64_t>(millisecondsUntil(deadline), 0));
            if (m_pidFd.fd < 0 && (wait < 0 || wait > kPidPollMs))
                wait = kPidPollMs;
            const PollOutcome outcome = pollFirst({m_output.fd, m_pidFd.fd}, wait);
            if (outcome.kind == PollOutcome::Ready && outcome.index == 0) {
                readOutput();
            } else if (outcome.kind == PollOutcome::Broken && outcome.index == 0) {
                readOutput(); // the last bytes before the hang-up
                closeOutput();
            } else if (outcome.index == 1) {
                reap();
                return true;
            } else if (outcome.kind == PollOutcome::Failed) {
                // Looked for as without a descriptor from now on.
                ::close(m_pidFd.fd);
                m_pidFd.fd = -1;
            }
            if (timeoutMs >= 0 && Clock::now() >= deadline)
                return m_pidFd.fd < 0 && reapIfEnded();
        }
    }

    void kill()
    {
        ::kill(m_pid, SIGKILL);
        reap();
    }

    // What the child wrote and no reader took yet: what a child that has
    // ended left in the pipe (a descendant that still holds it open is not
    // waited for).
    QByteArray takeOutput()
    {
        readOutput();
        return std::move(m_captured);
    }

    int status() const { return m_status; }

private:
    static int64_t millisecondsUntil(Clock::time_point deadline)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    }

    void readOutput()
    {
        if (m_output.fd < 0)
            return;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(m_output.fd, buffer, sizeof buffer);
            if (n > 0) {
                m_captured.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                closeOutput();
            return;
        }
    }

    void closeOutput()
    {
        if (m_output.fd >= 0)
            ::close(m_output.fd);
        m_output.fd = -1;
    }

    bool reapIfEnded()
    {
        int status = 0;
        pid_t done;
        do
            done = ::waitpid(m_pid, &status, WNOHANG);
        while (done < 0 && errno == EINTR);
        if (done == 0)
            return false;
        ended(done == m_pid ? status : -1);
        return true;
    }

    void reap()
    {
        int status = 0;
        pid_t done;
        do
            done = ::waitpid(m_pid, &status, 0);
        while (done < 0 && errno == EINTR);
        ended(done == m_pid ? status : -1);
    }

    void ended(int status)
    {
        m_status = status;
        m_pid = -1;
        if (m_pidFd.fd >= 0)
            ::close(m_pidFd.fd);
        m_pidFd.fd = -1;
    }

    pid_t m_pid = -1;
    UniqueFd m_pidFd{-1};
    UniqueFd m_output{-1};
    QByteArray m_captured;
    int m_status = -1; // as waitpid tells it; -1 when someone else reaped the child
};

} // namespace

int runChildAndWait(const QString& program, const QStringList& arguments)
{
    ChildRunOptions options;
    options.sliceMs = -1;
    const ChildRun run = runChildWatched(program, arguments, options);
    return run.end == ChildEnd::Exited ? run.exitCode : kChildFailed;
}

bool startChildDetached(const QString& program, const QStringList& arguments)
{
    const ChildCommand command(program, arguments);
    if (!command.found())
        return false;
    UniqueFd nullDevice(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int report[2] = {-1, -1};
    if (nullDevice.fd < 0 || ::pipe2(report, O_CLOEXEC) != 0)
        return false;
    UniqueFd reportRead(report[0]);
    UniqueFd reportWrite(report[1]);

    // The child is started by a short-lived middle process in a session of
    // its own, so it outlives the program and never stays behind as its
    // zombie. Between the forks and the exec only async-signal-safe calls.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::dup2(nullDevice.fd, STDIN_FILENO);
            ::dup2(nullDevice.fd, STDOUT_FILENO);
            ::dup2(nullDevice.fd, STDERR_FILENO);
            ::execve(command.file(), command.argv(), command.envp());
        }
        // The exec failed, or the second fork did: the parent hears it.
        if (child <= 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(reportWrite.fd, &error, sizeof error);
        }
        ::_exit(child > 0 ? 0 : 127);
    }
    ::close(reportWrite.fd);
    reportWrite.fd = -1;
    if (middle < 0)
        return false;
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end closes with the exec: nothing to read means it started.
    int error = 0;
    ssize_t n;
    do
        n = ::read(reportRead.fd, &error, sizeof error);
    while (n < 0 && errno == EINTR);
    return n == 0;
}

ChildRun runChildWatched(const QString& program, const QStringList& arguments, const ChildRunOptions& options)
{
    ChildRun run;
    const ChildCommand command(program, arguments, options.environment);
    if (!command.found() || asked(options.shouldStop))
        return run;
    WatchedChild child;
    const auto started = Clock::now();
    if (!child.start(command, options.captureOutput))
        return run;
    while (!child.waitForEnd(options.sliceMs)) {
        if (asked(options.shouldStop)) {
            child.kill();
            run.end = ChildEnd::Stopped;
            run.output = child.takeOutput();
            return run;
        }
        if (options.stillRunning)
            options.stillRunning(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    }
    run.output = child.takeOutput();
    const int status = child.status();
    if (status < 0 || !WIFEXITED(status)) {
        run.end = ChildEnd::Crashed;
        return run;
    }
    run.end = ChildEnd::Exited;
    run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace platform
