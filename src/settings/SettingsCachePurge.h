#pragma once

#include <cstdint>

// The 30-day schedule of the cache-age check, run once per start before the
// cache database opens. Schedules the first check 30 days ahead when none is
// (NextCheckDeleteCacheTooOld 0). When the check is due (now later than the
// scheduled moment, both as unsigned 32-bit seconds) it gives
// DeleteCacheTooOldDays as the purge request and schedules the next check 30
// days from now; otherwise it gives 0, which asks for no purge.
int32_t CachePurgeRequest(int64_t nowUtcSeconds);
