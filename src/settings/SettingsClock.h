#pragma once

#include <cstdint>

// The registry keeps times as 32-bit seconds since 1970 UTC, compared as
// unsigned: a time before 1970 is 0, and the count wraps in 2106.
inline uint32_t RegistrySeconds(int64_t utcSeconds)
{
    return utcSeconds < 0 ? 0 : uint32_t(uint64_t(utcSeconds));
}
