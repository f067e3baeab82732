/*
 * Keeps the logical processor count and the physical core count in two atomics. Each is computed
 * on its first request from GetLogicalProcessorInformation and falls back to the online processor
 * count.
 */
#include "sysinfo/SysinfoProcessorCounts.h"

#include "platform/OnlineProcessors.h"
#include "sysinfo/SysinfoProcessors.h"

#include <atomic>

namespace {

// 0 until computed. Two threads that fill one at once store the same value.
std::atomic<int32_t> gLogicalProcessorCount{0};
std::atomic<int32_t> gPhysicalCoreCount{0};

int32_t CachedCount(std::atomic<int32_t>& cache, bool logical)
{
    int32_t count = cache.load(std::memory_order_relaxed);
    if (count != 0)
        return count;
    // Only the wanted count is asked for, so each cache is filled by its own call. A failed call
    // leaves the count 0, which selects the fallback. If the fallback also gives 0, that 0 is
    // stored and the next call computes the count again.
    GetLogicalProcessorInformation(logical ? &count : nullptr, logical ? nullptr : &count);
    if (count == 0)
        count = platform::onlineProcessorCount();
    cache.store(count, std::memory_order_relaxed);
    return count;
}

} // namespace

int32_t GetLogicalProcessorCount()
{
    return CachedCount(gLogicalProcessorCount, true);
}

int32_t GetPhysicalCoreCount()
{
    return CachedCount(gPhysicalCoreCount, false);
}
