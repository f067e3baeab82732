#pragma once

#include <vector>

// Waits until one of several descriptors is ready, as the program's handle
// watcher needs it: the lowest ready slot wins.
namespace platform {

struct PollOutcome {
    enum Kind {
        Ready,    // `index` is readable
        Broken,   // `index` reports an error, a hang-up, or is no open descriptor
        TimedOut, // nothing within the time-out
        Failed,   // the wait itself failed; `error` holds the errno
    };
    Kind kind = Failed;
    int index = -1;
    int error = 0;
};

// Waits on every descriptor of `fds` (negative ones are left out) for at most
// `timeoutMs`; a negative time-out waits without end. A signal does not cut
// the wait short.
PollOutcome pollFirst(const std::vector<int>& fds, int timeoutMs);

} // namespace platform
