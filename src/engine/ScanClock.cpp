/*
 * Gives scan ticks from a replaceable source, by default the steady clock in milliseconds.
 */
#include "engine/ScanClock.h"

#include <chrono>
#include <utility>

namespace {

std::function<uint64_t()>& tickSource()
{
    static std::function<uint64_t()> source;
    return source;
}

} // namespace

uint64_t GetScanTick()
{
    const auto& source = tickSource();
    uint64_t tick = 0;
    if (source) {
        tick = source();
    } else {
        const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
        tick = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
    }
    // 0 is reserved, so a reading of 0 becomes 1.
    return tick == 0 ? 1 : tick;
}

void SetScanTickSource(std::function<uint64_t()> source)
{
    tickSource() = std::move(source);
}
