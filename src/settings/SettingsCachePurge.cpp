/*
 * Works out, once per start, whether the cache-age purge is due, keeping its schedule in
 * NextCheckDeleteCacheTooOld.
 */
#include "settings/SettingsCachePurge.h"

#include "settings/Settings.h"
#include "settings/SettingsClock.h"

namespace {
// Thirty days of 86400 seconds.
constexpr uint32_t kCheckPeriodSeconds = 2592000;
}

int32_t CachePurgeRequest(int64_t nowUtcSeconds)
{
    const uint32_t now = RegistrySeconds(nowUtcSeconds);
    std::atomic<int32_t>& next = Settings.NextCheckDeleteCacheTooOld;
    // An unset schedule first becomes now plus 30 days, so the test below finds it not due: with
    // now 1000, next becomes 2593000 and the answer is 0.
    if (ReadSetting(next) == 0)
        next.store(int32_t(now + kCheckPeriodSeconds), std::memory_order_relaxed);
    if (now <= uint32_t(ReadSetting(next)))
        return 0;
    // The next check is counted from this start, not from the missed moment.
    next.store(int32_t(now + kCheckPeriodSeconds), std::memory_order_relaxed);
    return ReadSetting(Settings.DeleteCacheTooOldDays);
}
