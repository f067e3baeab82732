#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The threads of this process as the kernel lists them. A thread has fully
// left only once the kernel has dropped it: a join or a wait on a thread
// object returns before a thread's own last clean-up when nobody joins it,
// and at the process's very end, after the global destructors, the kernel's
// list is all that still tells.
namespace platform {

struct ProcessThread {
    pid_t tid = 0;
    std::string name;
};

// The threads of the process other than the caller, in the kernel's order.
std::vector<ProcessThread> otherThreads();

// Looks every few milliseconds, for up to `bound`, until the caller is the
// process's only thread; answers the threads still there then (none when it
// is). Uses nothing of Qt, so that it can run after Qt's own globals are gone.
std::vector<ProcessThread> waitUntilOnlyThread(std::chrono::milliseconds bound);

} // namespace platform
