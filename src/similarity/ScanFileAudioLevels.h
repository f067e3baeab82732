#pragma once

#include <array>
#include <cstdint>

// The thresholds of the similar-audio search at one sensitivity level.
struct TAudioSensibility {
    // Smallest accepted ratio of the smaller to the larger file size; 0 off.
    float SizeRatioMin;
    // How many of the first fingerprint words give bucket keys.
    int32_t KeyWordCount;
    // The bits of a word's low 16 that form its key (search mode "Default").
    uint16_t BucketMask;
    // Largest bit distance at which two words match.
    int32_t WordDistMax;
    // How many of the 8 blocks may fail to match.
    int32_t BlockMismatchMax;
    // Smallest accepted ratio of the shorter to the longer audible duration,
    // with durations compared.
    float DurationRatioMin;
};

constexpr int32_t kAudioSensibilityLevels = 7;

// Level 0 is the most tolerant; level 6 asks for equal sizes and words and
// runs an exact pool instead, so its row is never grouped with.
constexpr std::array<TAudioSensibility, kAudioSensibilityLevels> kAudioSensibilityTable = {{
    {0.0f, 8, 0x0000, 8, 1, 0.7f},
    {0.0f, 8, 0x001F, 7, 0, 0.7f},
    {0.0f, 8, 0x01FF, 6, 0, 0.7f},
    {0.0f, 8, 0xFFFF, 5, 0, 0.8f},
    {0.0f, 6, 0xFFFF, 3, 0, 0.8f},
    {0.0f, 4, 0xFFFF, 1, 0, 0.9f},
    {1.0f, 1, 0xFFFF, 0, 0, 1.0f},
}};
