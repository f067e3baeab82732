/*
 * Lists the process's threads by reading /proc/self/task and names each one from its comm file. It
 * can also poll that listing until the caller is the only thread or a time bound runs out.
 * otherThreads skips the caller and any thread whose name can no longer be read, and
 * waitUntilOnlyThread calls it every 5 ms.
 */
#include "platform/ProcessThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace platform {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(5);

// None when the thread has left meanwhile.
std::optional<std::string> threadName(const char* tid)
{
    const std::string path = std::string("/proc/self/task/") + tid + "/comm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // One read is taken as the whole name; the kernel ends it with a newline, which is dropped
    // below.
    char text[64];
    const ssize_t length = ::read(fd, text, sizeof text);
    ::close(fd);
    if (length < 0)
        return std::nullopt;
    std::string name(text, static_cast<std::size_t>(length));
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

} // namespace

std::vector<ProcessThread> otherThreads()
{
    std::vector<ProcessThread> threads;
    DIR* const folder = ::opendir("/proc/self/task");
    if (!folder)
        return threads;
    const pid_t self = ::gettid();
    while (const dirent* entry = ::readdir(folder)) {
        // The "." and ".." entries parse to 0 and are skipped by the check below.
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (tid <= 0 || tid == self)
            continue;
        // A thread that left between the listing and its name is gone.
        if (std::optional<std::string> name = threadName(entry->d_name))
            threads.push_back({tid, std::move(*name)});
    }
    ::closedir(folder);
    return threads;
}

std::vector<ProcessThread> waitUntilOnlyThread(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        std::vector<ProcessThread> others = otherThreads();
        // The list is taken before the deadline is checked, so a bound of 0 still gives exactly
        // one look.
        if (others.empty() || std::chrono::steady_clock::now() >= deadline)
            return others;
        std::this_thread::sleep_for(kLookEvery);
    }
}

} // namespace platform
