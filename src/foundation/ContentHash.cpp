#include "foundation/ContentHash.h"

#include "foundation/Crc3264.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/Murmurhash3.h"
#include "foundation/Xxhash.h"
#include "platform/WinErrors.h"

#include <algorithm>
#include <limits>
#include <utility>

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
    const TListedFile* listed = nullptr;
};

bool IsListedFile(const platform::FileHandle::OpenedFile& opened, const TListedFile& listed)
{
    if (listed.Inode != 0 && (opened.Device != listed.Device || opened.Inode != listed.Inode))
        return false;
    return uint64_t(opened.Size) == listed.Size && opened.LastWriteTime == listed.LastWriteTime;
}

// Opens the run's file in `hasher`: the one `kept` holds open, if any, else
// the path.
void OpenRun(FileHasher& hasher, const QString& path, const TRun& run, TFileKeptOpen* kept)
{
    if (kept != nullptr && kept->File.isOpen()) {
        // Compared with the listing when it was opened.
        hasher.OpenForHashing(std::move(kept->File), kept->SizeAtOpen, path, run.sizeLimit);
        return;
    }
    if (run.listed == nullptr) {
        hasher.OpenForHashing(path, run.sizeLimit);
        return;
    }
    platform::FileHandle file;
    int64_t size = 0;
    if (const uint32_t error = file.open(path, platform::FileHandle::Access::ReadOnly, &size); error != 0)
        throw MAKE_EXCEPTION_EX("CreateFile failed!", LOG_ERROR, path, int32_t(error));
    if (!IsListedFile(file.opened(), *run.listed))
        throw MAKE_EXCEPTION_EX("File changed since it was listed.", LOG_INFO,
                                path + QStringLiteral(" listed size ") + QString::number(run.listed->Size)
                                    + QStringLiteral(", size at open ") + QString::number(size),
                                int32_t(platform::kErrorFileChanged));
    hasher.OpenForHashing(std::move(file), size, path, run.sizeLimit);
}

// Closes the run's file, or with `keep` leaves it open there.
void EndRun(FileHasher& hasher, TFileKeptOpen* keep)
{
    if (keep == nullptr) {
        hasher.Close();
        return;
    }
    keep->SizeAtOpen = hasher.FileSize();
    keep->File = hasher.TakeFile();
}

// `kept`: a file to read in place of the path; `keep`: where to leave the
// file open afterwards.
uint64_t RunHash(const QString& path, TAlgo algo, const TRun& run, const TCancelFlag* cancel, TFileKeptOpen* kept,
                 TFileKeptOpen* keep)
{
    switch (algo) {
    case TAlgo::Crc32:
    case TAlgo::Crc64: {
        TCrc3264 hasher(0, 0, algo == TAlgo::Crc32);
        OpenRun(hasher, path, run, kept);
        const uint64_t value = hasher.Hash(run.startOffset, run.startValue, cancel);
        EndRun(hasher, keep);
        return value;
    }
    case TAlgo::Murmur3: {
        FileHasher hasher;
        Murmurhash3Init(hasher, run.chunkSize, 0);
        OpenRun(hasher, path, run, kept);
        const TMurmur128 value = Murmurhash3HashFile(hasher, run.startOffset, TMurmur128{run.startValue, 0}, cancel);
        EndRun(hasher, keep);
        return value.h1;
    }
    case TAlgo::Xxh3: {
        FileHasher hasher;
        XxhashInit(hasher, run.chunkSize, run.gap);
        OpenRun(hasher, path, run, kept);
        const uint64_t value = XxhashHashFile(hasher, run.startOffset, run.startOffset != 0, run.startValue, cancel);
        EndRun(hasher, keep);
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
                                       const TCancelFlag* cancel, TFileKeptOpen* keep, const TListedFile* listed)
{
    if (fileSize == 0)
        return Finish(0, cancel);
    TRun run;
    run.listed = listed;
    run.sizeLimit = kFirstBlockSize;
    run.chunkSize = kFirstBlockSize;
    return Finish(RunHash(path, AlgoOf(settings.HashAlgo), run, cancel, nullptr, keep), cancel);
}

std::optional<uint64_t> HashWholeFile(const QString& path, uint64_t fileSize, std::optional<uint64_t> firstBlock,
                                      const THashSettings& settings, const TCancelFlag* cancel, TFileKeptOpen* kept,
                                      const TListedFile* listed)
{
    if (fileSize == 0)
        return Finish(0, cancel);
    TRun run;
    run.listed = listed;
    run.chunkSize = kFirstBlockSize;
    if (firstBlock) {
        run.startOffset = kFirstBlockSize;
        run.startValue = *firstBlock;
    }
    return Finish(RunHash(path, AlgoOf(settings.HashAlgo), run, cancel, kept, nullptr), cancel);
}

std::optional<uint64_t> HashSampled(const QString& path, uint64_t fileSize, uint64_t firstBlock,
                                    const THashSettings& settings, const TCancelFlag* cancel,
                                    const TListedFile* listed)
{
    if (fileSize == 0)
        return Finish(0, cancel);
    const TAlgo algo = AlgoOf(settings.HashAlgo);
    TRun run;
    run.listed = listed;
    run.chunkSize = uint32_t(std::max(settings.BlockSize, 0));
    run.gap = algo == TAlgo::Xxh3 ? SampledHashGap(fileSize, settings) : 0;
    run.startOffset = kFirstBlockSize;
    run.startValue = firstBlock;
    return Finish(RunHash(path, algo, run, cancel, nullptr, nullptr), cancel);
}

uint32_t SampledHashGap(uint64_t fileSize, const THashSettings& settings)
{
    // Sizes are compared and interpolated in integers: in single precision a
    // file a few bytes past the first point would round onto it. A negative
    // first point, read as an unsigned size, lies beyond every file.
    if (settings.BlockGapP0x < 0 || fileSize <= uint64_t(settings.BlockGapP0x))
        return 0;
    const int64_t x0 = settings.BlockGapP0x;
    const int64_t y0 = settings.BlockGapP0y;
    const int64_t x1 = settings.BlockGapP1x;
    const int64_t y1 = settings.BlockGapP1y;
    // Past the second point, and whenever the points do not rise (equal or
    // swapped after an edit), the second point's gap holds: the line below
    // is only drawn between x0 < size < x1, so it never divides by 0. There
    // the product stays below 2^31 * 2^32.
    int64_t gap = y1;
    if (fileSize < uint64_t(std::max<int64_t>(x1, 0)) && x1 > x0)
        gap = y0 + (int64_t(fileSize) - x0) * (y1 - y0) / (x1 - x0);
    gap = std::clamp<int64_t>(gap, 0, std::numeric_limits<uint32_t>::max());
    return uint32_t(gap) / 1024 * 1024;
}
