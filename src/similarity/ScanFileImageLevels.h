#pragma once

#include <array>
#include <cstdint>

// The thresholds of the similar-image search at one sensitivity level.
// Distances count differing bits: the DCT distance over the 128 DCT bits,
// the wavelet distance over the 64 wavelet bits, the block distance over the
// 64 block-difference bits.
struct TImageSensibility {
    // Smallest accepted ratio of the smaller to the larger file size; 0 off.
    float SizeRatioMin;
    // The bits of a hash's low 16 bits that form its bucket key (search mode
    // "Default" only).
    uint16_t BucketMask;
    // The limit line of CompareImageHash: below DctDistKnee the wavelet
    // distance may reach WaveletDistFlat; from there to DctDistMax the bound
    // falls to WaveletDistAtMax; beyond DctDistMax nothing is similar.
    int32_t DctDistKnee;
    int32_t WaveletDistFlat;
    int32_t DctDistMax;
    int32_t WaveletDistAtMax;
    // Largest block distance the pair pre-test accepts.
    int32_t BlockDistMax;
    // Largest distance between one image's DCT hash and a turned or mirrored
    // variant of the other's; for a negative, the largest number of equal
    // bits over the two 128-bit DCT hashes. -1 admits neither.
    int32_t VariantDistMax;
    // With negatives included, a block distance of at least 64 minus this
    // passes the pre-test.
    int32_t NegativeMargin;
};

constexpr int32_t kImageSensibilityLevels = 7;

// One row per level 0 to 6; the higher the level, the closer the pictures
// must be. Level 6 runs an exact pool, so its row is never grouped with.
constexpr std::array<TImageSensibility, kImageSensibilityLevels> kImageSensibilityTable = {{
    {0.0f, 0x0000, 45, 22, 61, 6, 16, 6, 12},
    {0.0f, 0x000F, 46, 23, 49, 6, 15, 6, 12},
    {0.0f, 0x000F, 28, 17, 39, 6, 15, 6, 12},
    {0.0f, 0x00FF, 27, 14, 35, 6, 14, 6, 12},
    {0.0f, 0x0FFF, 18, 9, 21, 6, 13, 6, 12},
    {0.0f, 0xFFFF, 1, 2, 2, 1, 12, 6, 12},
    {0.0f, 0xFFFF, 0, 0, 0, 0, 0, -1, -1},
}};

// The row of `level`; raises ExceptionEx for a level outside 0..6.
const TImageSensibility& ImageSensibility(int32_t level);
