#pragma once

#include "foundation/MemoryMappedFile.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// A worker's termination flag, written by the controlling thread and read by
// the hashing thread after every step.
using TCancelFlag = std::atomic<bool>;

// The windowed reader with the walk the content hashers share: runs of
// chunks from a start offset, with optional gaps between them.
class FileHasher : public TMemoryMappedFile {
public:
    // Bytes asked per step (0 = the reader's window) and bytes skipped after it.
    uint32_t ChunkSize = 0;
    uint32_t Gap = 0;
    // Stops the walk after the current step, as the external flag does.
    std::atomic<bool> bCancel{false};

    // What one step hands over: the chunk's file offset and its bytes.
    using TChunkStep = std::function<void(uint64_t offset, const uint8_t* data, uint64_t length)>;

    // Closes what was open and takes the walk's values.
    void SetUp(uint32_t chunkSize, uint32_t gap);
    // Read-only, 16 window units; `sizeLimit` 0 = the whole file.
    void OpenForHashing(const QString& path, uint64_t sizeLimit);
    // The same with the file opened already, `fileSize` its size at that open.
    void OpenForHashing(platform::FileHandle file, int64_t fileSize, const QString& path, uint64_t sizeLimit);

    // Chunk by chunk, advancing by what each window gave plus the gap. When a
    // full chunk no longer fits, the last one is moved back to end at the end
    // of the mapping, unless it would then start inside the chunk just hashed.
    void WalkChunks(uint64_t startOffset, const TCancelFlag* cancel, const TChunkStep& step);

    // The same without moving the last chunk back: every byte after the
    // start is hashed once when the gap is 0.
    void WalkRun(uint64_t startOffset, const TCancelFlag* cancel, const TChunkStep& step);

private:
    bool Cancelled(const TCancelFlag* cancel) const;
};
