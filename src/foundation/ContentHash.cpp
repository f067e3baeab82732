#include "foundation/ContentHash.h"

#include "foundation/Crc3264.h"
#include "foundation/Murmurhash3.h"
#include "foundation/Xxhash.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint64_t kFirstBlockSize = 4096;

enum class TAlgo { Crc32, Crc64, Murmur3, Xxh3 };

TAlgo AlgoOf(int32_t setting)
{
    switch (setting) {
    case 1:
        return TAlgo::Crc32;
    case 2:
        return TAlgo::Crc64;
    case 3:
        return TAlgo::Murmur3;
    default:
        return TAlgo::Xxh3;
    }
}

struct TRun {
    uint64_t sizeLimit = 0;
    uint32_t chunkSize = 0; // MurmurHash3 and xxHash; the CRCs walk by windows
    uint32_t gap = 0;       // xxHash only
    uint64_t startOffset = 0;
    uint64_t startValue = 0;
};

uint64_t RunHash(const QString& path, TAlgo algo, const TRun& run, const TCancelFlag* cancel)
{
    switch (algo) {
    case TAlgo::Crc32:
    case TAlgo::Crc64: {
        TCrc3264 hasher(0, 0, algo == TAlgo::Crc32);
        hasher.Open(path, run.sizeLimit);
        return hasher.Hash(run.startOffset, run.startValue, cancel);
    }
    case TAlgo::Murmur3: {
        FileHasher hasher;
        Murmurhash3Init(hasher, run.chunkSize, 0);
        Murmurhash3OpenFile(hasher, path, run.sizeLimit);
        const TMurmur128 value = Murmurhash3HashFile(hasher, run.startOffset, TMurmur128{run.startValue, 0}, cancel);
        Murmurhash3CloseFile(hasher);
        return value.h1;
    }
    case TAlgo::Xxh3: {
        FileHasher hasher;
        XxhashInit(hasher, run.chunkSize, run.gap);
        XxhashOpenFile(hasher, path, run.sizeLimit);
        const uint64_t value = XxhashHashFile(hasher, run.startOffset, run.startOffset != 0, run.startValue, cancel);
        XxhashCloseFile(hasher);
        return value;
    }
    }
    return 0;
}

std::optional<uint64_t> Finish(uint64_t value, const TCancelFlag* cancel)
{
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<uint64_t> HashFirstBlock(const QString& path, uint64_t fileSize, const THashSettings& settings,
                                       const TCancelFlag* cancel)
{
    if (fileSize == 0)
        return Finish(0, cancel);
    TRun run;
    run.sizeLimit = kFirstBlockSize;
    run.chunkSize = kFirstBlockSize;
    return Finish(RunHash(path, AlgoOf(settings.HashAlgo), run, cancel), cancel);
}

std::optional<uint64_t> HashWholeFile(const QString& path, uint64_t fileSize, std::optional<uint64_t> firstBlock,
                                      const THashSettings& settings, const TCancelFlag* cancel)
{
    if (fileSize == 0)
        return Finish(0, cancel);
    TRun run;
    run.chunkSize = kFirstBlockSize;
    if (firstBlock) {
        run.startOffset = kFirstBlockSize;
        run.startValue = *firstBlock;
    }
    return Finish(RunHash(path, AlgoOf(settings.HashAlgo), run, cancel), cancel);
}

std::optional<uint64_t> HashSampled(const QString& path, uint64_t fileSize, uint64_t firstBlock,
                                    const THashSettings& settings, const TCancelFlag* cancel)
{
    if (fileSize == 0)
        return Finish(0, cancel);
    const TAlgo algo = AlgoOf(settings.HashAlgo);
    TRun run;
    run.chunkSize = uint32_t(std::max(settings.BlockSize, 0));
    run.gap = algo == TAlgo::Xxh3 ? SampledHashGap(fileSize, settings) : 0;
    run.startOffset = kFirstBlockSize;
    run.startValue = firstBlock;
    return Finish(RunHash(path, algo, run, cancel), cancel);
}

uint32_t SampledHashGap(uint64_t fileSize, const THashSettings& settings)
{
    const double size = double(float(fileSize));
    const double x0 = settings.BlockGapP0x;
    const double y0 = settings.BlockGapP0y;
    const double x1 = settings.BlockGapP1x;
    const double y1 = settings.BlockGapP1y;
    if (size <= x0)
        return 0;
    // Past the second point, and whenever the points do not rise (equal or
    // swapped after an edit), the second point's gap holds: the line below
    // is only drawn between x0 < size < x1, so it never divides by 0.
    double gap = size >= x1 ? y1 : y0 + (size - x0) * (y1 - y0) / (x1 - x0);
    gap = std::clamp(gap, 0.0, double(std::numeric_limits<uint32_t>::max()));
    return uint32_t(gap) / 1024 * 1024;
}
