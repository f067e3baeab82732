#pragma once

#include <cstdint>

// The local time zone, as the C library knows it (TZ, else /etc/localtime).
namespace platform {

// Seconds to add to a UTC time to get the local wall-clock time at that
// moment: the offset in force on that date, daylight saving included. 0 when
// the C library cannot tell.
int64_t localOffsetAt(int64_t utcSeconds);

// The UTC time of a local wall-clock time, with the offset in force on that
// date. A wall-clock time that a daylight-saving change skips or repeats takes
// one of the offsets around the change.
int64_t utcFromLocal(int64_t localSeconds);

} // namespace platform
