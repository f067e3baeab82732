#pragma once

#include <array>
#include <cstdint>

// The thresholds of the similar-video search at one sensitivity level. The
// higher the level, the closer two videos must be.
struct TVideoSensibility {
    // Frame hash AND this is the key of a fingerprint's alignment maps.
    uint32_t AlignMask;
    // Frame hash AND this is a bucket key in the "Default" search mode.
    uint32_t BucketMask;
    // Largest number of differing bits between two frame hashes that the
    // frame-level check still pairs.
    int32_t FrameDistMax;
    // Smallest smaller/larger file-size ratio of a pair; 0 not tested.
    float SizeRatioMin;
    // Smallest shorter/longer duration ratio of a pair.
    float DurationRatioMin;
    // Divisors of the extent and inner-extent ratios of the final decision.
    float ExtentDivisor;
    float InnerExtentDivisor;
    // Divisor of the match rate, in matched frames per minute of overlap.
    float MatchRateDivisor;
    // Numerator of the distance ratio; 0 where only equal hashes pair.
    float DistanceNumerator;
    // Largest time offset in ms accepted from the alignment of one window.
    int32_t OffsetMax;
};

constexpr int32_t kVideoSensibilityLevels = 7;

constexpr std::array<TVideoSensibility, kVideoSensibilityLevels> kVideoSensibilityTable = {{
    {0xFFFFFF, 0xFFF, 5, 0.0f, 0.75f, 0.25f, 0.15f, 1.5f, 4.0f, 60000},
    {0xFFFFFF, 0xFFFF, 5, 0.0f, 0.8f, 0.3f, 0.2f, 2.0f, 3.5f, 50000},
    {0xFFFFFF, 0xFFFFF, 5, 0.0f, 0.85f, 0.35f, 0.25f, 2.5f, 3.0f, 40000},
    {0xFFFFFF, 0xFFFFFF, 5, 0.0f, 0.88f, 0.45f, 0.3f, 2.5f, 3.0f, 40000},
    {0xFFFFFF, 0xFFFFFFF, 5, 0.0f, 0.93f, 0.6f, 0.4f, 3.0f, 3.0f, 30000},
    {0xFFFFFF, 0xFFFFFFF, 4, 0.0f, 0.95f, 0.7f, 0.5f, 3.0f, 3.0f, 20000},
    {0xFFFFFF, 0xFFFFFFFF, 0, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f, 0},
}};

// The row of `level`; raises ExceptionEx for a level outside 0..6.
const TVideoSensibility& VideoSensibility(int32_t level);
