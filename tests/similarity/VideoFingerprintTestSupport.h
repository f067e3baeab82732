#pragma once

// Hand-made video fingerprints: the frames of a synthetic source, one frame
// hash per second of source time, cut into clips that start anywhere in the
// source, with some bits flipped as a re-encoding would. Bits 0 to 23 are
// those of the alignment keys.

#include "decode/AVcodecVideoPlan.h"
#include "model/ScanItemSubHash.h"

#include <bit>
#include <cstdint>
#include <memory>

namespace videotest {

// The hash of second `second` of source `seed`; far from its neighbours.
inline uint32_t SourceHash(uint32_t seed, int32_t second)
{
    uint64_t z = (uint64_t(seed) << 32 | uint32_t(second)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t(z ^ (z >> 31));
}

struct Clip {
    uint32_t Seed = 1;
    int32_t SourceStartMs = 0; // the source moment at the clip's time 0
    int32_t DurationMs = 60000;
    uint32_t FlipMask = 0;     // the bits of every hash turned over
    // A second window from this moment to the end; 0 for none.
    int32_t SecondWindowMs = 0;
};

// The clip's frames and sampling plan, one frame per second; with
// `prepare` also its lookup maps and bucket keys (all 32 bits).
inline void FillFingerprint(TVideoSubHash& fingerprint, const Clip& clip, bool prepare)
{
    auto plan = std::make_shared<sVideoSegments>();
    const int32_t firstEnd = clip.SecondWindowMs ? clip.SecondWindowMs : clip.DurationMs;
    plan->Windows[0] = {0, 0, firstEnd, 1000};
    if (clip.SecondWindowMs)
        plan->Windows[1] = {1, clip.SecondWindowMs, clip.DurationMs - clip.SecondWindowMs, 1000};
    for (int32_t t = 0; t < clip.DurationMs; t += 1000) {
        const size_t window = t < firstEnd ? 0 : 1;
        const uint32_t hash = SourceHash(clip.Seed, (clip.SourceStartMs + t) / 1000) ^ clip.FlipMask;
        fingerprint.FrameMaps[window][t] = TVideoFrameEntry{hash, 1, 0};
    }
    fingerprint.Segments = plan;
    if (prepare)
        PrepareVideoTimestampMaps(fingerprint, 0xFFFFFF, 0xFFFFFFFF, uint32_t(clip.DurationMs));
}

inline std::unique_ptr<TVideoSubHash> MakeFingerprint(const Clip& clip)
{
    auto fingerprint = std::make_unique<TVideoSubHash>();
    FillFingerprint(*fingerprint, clip, true);
    return fingerprint;
}

} // namespace videotest
