#include "support/HeapPeak.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZT_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZT_HEAP_HOOKS 1
#endif
#endif

// GCC's sanitizers ship no allocator header: there the probe skips.
#if defined(ZT_HEAP_HOOKS) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
#undef ZT_HEAP_HOOKS
#endif

namespace zt::test {

namespace {

std::atomic<bool> counting{false};
std::atomic<int64_t> held{0};
std::atomic<int64_t> peak{0};

#ifdef ZT_HEAP_HOOKS
// Called inside the allocator, by any thread: nothing here may allocate.
void onTaken(const volatile void*, size_t size)
{
    if (!counting.load(std::memory_order_relaxed))
        return;
    const int64_t now = held.fetch_add(int64_t(size)) + int64_t(size);
    int64_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

// The free hook runs while the block is still the allocator's, so its size
// can be asked.
void onGivenBack(const volatile void* block)
{
    if (!counting.load(std::memory_order_relaxed) || block == nullptr || !__sanitizer_get_ownership(block))
        return;
    held.fetch_sub(int64_t(__sanitizer_get_allocated_size(block)));
}

// Hooks cannot be removed and must be installed before other threads start:
// at the test program's static initialisation, idle until a piece runs.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onTaken, onGivenBack) != 0;
#else
const bool hooksInstalled = false;
#endif

} // namespace

bool heapPeakMeasurable()
{
    return hooksInstalled;
}

int64_t heapPeakDuring(const std::function<void()>& piece)
{
    held.store(0);
    peak.store(0);
    struct Counting {
        Counting() { counting.store(true); }
        ~Counting() { counting.store(false); }
    } during;
    piece();
    return peak.load();
}

} // namespace zt::test
