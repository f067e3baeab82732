#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

std::atomic<int64_t> gSlotsTaken{0};

// Descriptors kept for everything but folder walks before any slot is given.
constexpr int64_t kReserve = 8;

} // namespace

uint64_t raiseOpenFileLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur != limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_cur);
}

uint64_t openFileLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : uint64_t(limit.rlim_cur);
}

int64_t FolderDescriptorBudget::capacity()
{
    // The limit is read each time: it may be raised at start, and a child
    // process may run under a lower one.
    const uint64_t limit = std::min<uint64_t>(openFileLimit(), uint64_t(1) << 30);
    return std::max<int64_t>(0, int64_t(limit) / 8 - kReserve);
}

bool FolderDescriptorBudget::tryTake()
{
    const int64_t cap = capacity();
    int64_t current = gSlotsTaken.load(std::memory_order_relaxed);
    while (current < cap)
        if (gSlotsTaken.compare_exchange_weak(current, current + 1, std::memory_order_relaxed))
            return true;
    return false;
}

void FolderDescriptorBudget::give()
{
    gSlotsTaken.fetch_sub(1, std::memory_order_relaxed);
}

int64_t FolderDescriptorBudget::taken()
{
    return gSlotsTaken.load(std::memory_order_relaxed);
}

} // namespace platform
