/*
 * Keeps the last remaining-time estimates in a fixed ring. Each sample is aged as new ones arrive,
 * and Estimate returns a weighted mean that favours the newest samples.
 */
#include "engine/ScanRemainingRing.h"

void TRemainingRing::Add(int64_t remaining, uint64_t now)
{
    if (Count > 0) {
        // Example: samples 9000 and 5000 aged by 2000 ms become 7000 and 3000; a sample never
        // drops below 0.
        const int64_t age = now > LastTick ? int64_t(now - LastTick) : 0;
        for (int32_t i = 0; i < Count; ++i)
            Samples[size_t(i)] = Samples[size_t(i)] > age ? Samples[size_t(i)] - age : 0;
    }
    if (Count < Capacity)
        ++Count;
    Samples[size_t(Next)] = remaining;
    Next = (Next + 1) % Capacity;
    LastTick = now;
}

std::optional<int64_t> TRemainingRing::Estimate() const
{
    if (Count < MinSamples)
        return std::nullopt;
    int64_t weighted = 0;
    int64_t weights = 0;
    int32_t slot = Next;
    // Walks backward from the newest; with five samples the weights are 5, 4, 3, 2, 1, summing to
    // 15.
    for (int32_t weight = Count; weight >= 1; --weight) {
        slot = (slot + Capacity - 1) % Capacity;
        weighted += weight * Samples[size_t(slot)];
        weights += weight;
    }
    return weighted / weights;
}
