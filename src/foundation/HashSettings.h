#pragma once

#include <atomic>
#include <cstdint>

// The settings the content hashes read. They are process-wide values with
// built-in defaults; loading them from and saving them to the registry
// belongs to the settings, which will own these values.

// Registry Enable\HashAlgo: 1 CRC-32, 2 CRC-64, 3 MurmurHash3, any other xxHash.
constexpr int32_t kDefaultHashAlgo = 4;
// Registry CRC3\BlockSize: chunk size of the sampled hash.
constexpr int32_t kDefaultBlockSize = 1048576;
// Registry CRC3\BlockGapP0x ... P1y: two (file size, gap) points of the ramp
// that sets the gap between the sampled hash's chunks.
constexpr int32_t kDefaultBlockGapP0x = 52428800;
constexpr int32_t kDefaultBlockGapP0y = 10485760;
constexpr int32_t kDefaultBlockGapP1x = 1073741824;
constexpr int32_t kDefaultBlockGapP1y = 104857600;

extern std::atomic<int32_t> HashAlgo;
extern std::atomic<int32_t> BlockSize;
extern std::atomic<int32_t> BlockGapP0x;
extern std::atomic<int32_t> BlockGapP0y;
extern std::atomic<int32_t> BlockGapP1x;
extern std::atomic<int32_t> BlockGapP1y;

// One consistent reading of them, so one scan hashes every file alike even
// when the settings change meanwhile.
struct THashSettings {
    int32_t HashAlgo = kDefaultHashAlgo;
    int32_t BlockSize = kDefaultBlockSize;
    int32_t BlockGapP0x = kDefaultBlockGapP0x;
    int32_t BlockGapP0y = kDefaultBlockGapP0y;
    int32_t BlockGapP1x = kDefaultBlockGapP1x;
    int32_t BlockGapP1y = kDefaultBlockGapP1y;
};

THashSettings ReadHashSettings();
