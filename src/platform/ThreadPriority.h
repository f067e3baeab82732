#pragma once

#include <sys/types.h>

#include <cstdint>

// Thread priorities of the program's workers. The settings keep a priority
// code from 0 (lowest) to 6 (highest); Linux has no per-thread priority under
// the normal scheduler other than the nice value (and the idle policy), so
// each code maps to one of those. QThread priorities would do nothing here.
namespace platform {

// The kernel's id of the calling thread, as shown by ps and top; log lines
// and row locks name threads by it.
pid_t currentThreadId();

struct NiceLevel {
    bool idle = false; // run under SCHED_IDLE; the nice value then does not matter
    int nice = 0;
};

// 0 idle; 1 nice 10; 2 nice 5; 3 nice 0; 4, 5, 6 nice -5, -10, -15; any other
// code is treated as 1.
NiceLevel niceLevelForPriority(int32_t priority);

enum class PriorityResult {
    Applied,
    // A raise above normal needs a privilege this process lacks; the thread
    // was left at nice 0 instead.
    Denied,
    // The thread is gone, or the kernel refused for another reason.
    Failed,
};

// Gives thread `tid` (a kernel thread id of this process) the priority code.
// Callable from any thread. An unprivileged thread can only lower itself:
// moving a thread back up from nice 10 to 5 answers Denied as well.
PriorityResult setThreadPriority(pid_t tid, int32_t priority);

} // namespace platform
