#pragma once

#include <cstdint>

// The process's open-file limit, and the share of it that folder walks may
// keep open above the folder each of them is listing.
namespace platform {

// Raises the soft RLIMIT_NOFILE to the hard limit, as long-running desktop
// programs do: a desktop session's soft limit (often 1,024) is far below
// what walks, hashing and the cache database may need at once. Answers the
// soft limit now in force.
uint64_t raiseOpenFileLimit();

// The soft RLIMIT_NOFILE now in force.
uint64_t openFileLimit();

// Folder descriptors are the one use of descriptors that grows with the
// data (one per level of a deep tree), so walks take them from this shared
// budget: an eighth of the soft limit less a reserve, so that hashing
// threads, the cache tables and the toolkit always keep the rest. A walk
// always holds the folder it lists outside the budget; every folder it keeps
// open above it takes a slot, and is closed (and later reopened) when no
// slot is free.
class FolderDescriptorBudget {
public:
    // A slot, or false when every slot is taken.
    static bool tryTake();
    static void give();
    // Slots taken now, for tests.
    static int64_t taken();
    // Slots the present limit allows.
    static int64_t capacity();
};

} // namespace platform
