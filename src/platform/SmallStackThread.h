#pragma once

#include <cstddef>
#include <functional>

// Threads that free themselves when their body returns, with a stack of a
// chosen size: hundreds of probing threads would otherwise each reserve the
// system's 8 MiB.
namespace platform {

// Starts `body` on a new detached thread with a stack of `stackBytes` (at
// least the system's minimum). False, and the body never runs, when the
// system refuses a thread.
bool startDetachedThread(std::size_t stackBytes, std::function<void()> body);

} // namespace platform
