/*
 * Holds the hash settings as process-wide atomics that start at their defaults, and copies all six
 * into one struct for a scan to keep using.
 */
#include "foundation/HashSettings.h"

std::atomic<int32_t> HashAlgo{kDefaultHashAlgo};
std::atomic<int32_t> BlockSize{kDefaultBlockSize};
std::atomic<int32_t> BlockGapP0x{kDefaultBlockGapP0x};
std::atomic<int32_t> BlockGapP0y{kDefaultBlockGapP0y};
std::atomic<int32_t> BlockGapP1x{kDefaultBlockGapP1x};
std::atomic<int32_t> BlockGapP1y{kDefaultBlockGapP1y};

THashSettings ReadHashSettings()
{
    // Relaxed loads read each value whole but impose no ordering on any other memory.
    constexpr auto relaxed = std::memory_order_relaxed;
    THashSettings s;
    s.HashAlgo = HashAlgo.load(relaxed);
    // A chunk of no bytes would walk a file forever.
    const int32_t blockSize = BlockSize.load(relaxed);
    s.BlockSize = blockSize > 0 ? blockSize : kDefaultBlockSize;
    s.BlockGapP0x = BlockGapP0x.load(relaxed);
    s.BlockGapP0y = BlockGapP0y.load(relaxed);
    s.BlockGapP1x = BlockGapP1x.load(relaxed);
    s.BlockGapP1y = BlockGapP1y.load(relaxed);
    return s;
}
