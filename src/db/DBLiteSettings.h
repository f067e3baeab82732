#pragma once

#include <atomic>
#include <cstdint>

// Process-wide values of the cache database that the settings store will own
// (load, save, defaults). Until then they hold their defaults; workers read
// them without a lock.

// The largest length a table file may grow to. Row ids are 64-bit, so the
// ceiling is a policy, not a format limit: an insertion that would need more
// fails with a logged error instead of growing the file without bound.
inline constexpr int64_t kDBLiteMaxFileSizeDefault = int64_t(2) * 1024 * 1024 * 1024;
extern std::atomic<int64_t> DBLiteMaxFileSize;
