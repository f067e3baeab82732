/*
 * Walks a read-only mapping of a file in chunks and hands each mapped window to a callback. SetUp
 * sets the chunk size, the gap and the cancel flag before a walk. A walk ends at a null window or
 * when a cancel is seen.
 */
#include "foundation/FileHasher.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int32_t kHashWindowUnits = 16;
}

void FileHasher::SetUp(uint32_t chunkSize, uint32_t gap)
{
    // The mapping is closed first, so new walk values never apply to a mapping opened before them.
    Close();
    ChunkSize = chunkSize;
    Gap = gap;
    bCancel.store(false, std::memory_order_relaxed);
}

void FileHasher::OpenForHashing(const QString& path, uint64_t sizeLimit)
{
    Open(path, TMappedAccess::ReadOnly, sizeLimit, kHashWindowUnits);
}

void FileHasher::OpenForHashing(platform::FileHandle file, int64_t fileSize, const QString& path, uint64_t sizeLimit)
{
    Open(std::move(file), fileSize, path, TMappedAccess::ReadOnly, sizeLimit, kHashWindowUnits);
}

bool FileHasher::Cancelled(const TCancelFlag* cancel) const
{
    return bCancel.load(std::memory_order_relaxed) || (cancel != nullptr && cancel->load(std::memory_order_relaxed));
}

void FileHasher::WalkChunks(uint64_t startOffset, const TCancelFlag* cancel, const TChunkStep& step)
{
    const uint64_t mapSize = MapSize();
    const uint64_t chunk = ChunkSize;
    uint64_t offset = startOffset;
    for (;;) {
        const TMappedWindow window = Map(offset, chunk);
        // A null window means the offset reached the end of the mapping.
        if (window.pData == nullptr)
            return;
        step(offset, window.pData, window.Available);

        const uint64_t next = offset + Gap + window.Available;
        // next is compared before subtracting, so the unsigned difference cannot wrap. With
        // mapSize 100, chunk 30 and gap 10, the chunk at 40 gives next 80, leaving only 20, so the
        // offset becomes max(70, 70) = 70.
        if (next <= mapSize && chunk <= mapSize - next) {
            offset = next;
        } else {
            // A mapping smaller than one chunk ends the walk after the first step.
            if (mapSize < chunk)
                return;
            offset = std::max(offset + chunk, mapSize - chunk);
        }
        // Cancellation is checked after the step, so at least one chunk is handed over.
        if (Cancelled(cancel))
            return;
    }
}

void FileHasher::WalkRun(uint64_t startOffset, const TCancelFlag* cancel, const TChunkStep& step)
{
    uint64_t offset = startOffset;
    for (;;) {
        const TMappedWindow window = Map(offset, ChunkSize);
        if (window.pData == nullptr)
            return;
        step(offset, window.pData, window.Available);
        // There is no end check here; the walk ends when Map returns a null window.
        offset += Gap + window.Available;
        if (Cancelled(cancel))
            return;
    }
}
