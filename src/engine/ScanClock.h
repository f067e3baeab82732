#pragma once

#include <cstdint>
#include <functional>

// The scans' tick count: milliseconds of a monotonic clock, never 0 (a tick
// of 0 marks a time that was not taken). 64 bits, so it never wraps.
uint64_t GetScanTick();

// Replaces the clock, for tests; an empty function restores the system's.
// Not to be called while scans run.
void SetScanTickSource(std::function<uint64_t()> source);
