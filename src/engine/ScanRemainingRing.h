#pragma once

#include <array>
#include <cstdint>
#include <optional>

// The last remaining-time estimates of a scan, so that the time shown does
// not jump with every progress refresh. Samples are milliseconds; each one
// is aged by the time passed since it was taken, so older samples still
// speak for now. 64 bits throughout: a long scan at a low percentage gives
// estimates far beyond 32 bits.
struct TRemainingRing {
    static constexpr int32_t kCapacity = 10;

    const int32_t Capacity = kCapacity;
    int32_t Next = 0;  // slot of the next sample
    int32_t Count = 0; // samples held, at most Capacity
    std::array<int64_t, kCapacity> Samples{};
    uint64_t LastTick = 0; // tick of the last sample, once Count > 0
    const int32_t MinSamples = 5;

    // Ages the held samples to `now` (none below 0) and adds `remaining`,
    // taken at `now`.
    void Add(int64_t remaining, uint64_t now);

    // The weighted mean of the held samples, the newest weighing Count, the
    // oldest 1; none while fewer than MinSamples are held.
    std::optional<int64_t> Estimate() const;
};
