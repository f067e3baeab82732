/*
 * Thin wrappers that drive a FileHasher through one file. Init and OpenFile hand their settings to
 * the hasher. HashFile feeds each chunk the hasher walks to XXH3 and folds the chunk hashes into
 * one 64-bit value. CloseFile closes the hasher.
 */
#include "foundation/Xxhash.h"

#include <xxhash.h>

void XxhashInit(FileHasher& hasher, uint32_t chunkSize, uint32_t gap)
{
    hasher.SetUp(chunkSize, gap);
}

void XxhashOpenFile(FileHasher& hasher, const QString& path, uint64_t sizeLimit)
{
    hasher.OpenForHashing(path, sizeLimit);
}

uint64_t XxhashFold(uint64_t value, uint64_t chunkHash)
{
    return value ^ (chunkHash + 0x9E3779B97F4A7C15ULL + (value << 6) + (value >> 2));
}

uint64_t XxhashHashFile(FileHasher& hasher, uint64_t startOffset, bool bContinue, uint64_t startValue,
                        const TCancelFlag* cancel)
{
    uint64_t value = startValue;
    bool first = true;
    // The chunk offset is ignored, so the value depends only on the order and the bytes of the
    // chunks walked from startOffset.
    hasher.WalkChunks(startOffset, cancel, [&](uint64_t, const uint8_t* data, uint64_t length) {
        const uint64_t chunk = XXH3_64bits(data, size_t(length));
        // With bContinue set, the first chunk is folded into startValue instead of replacing it. A
        // hash resumed at startOffset therefore chains onto the value of the part already hashed.
        value = first && !bContinue ? chunk : XxhashFold(value, chunk);
        first = false;
    });
    return value;
}

void XxhashCloseFile(FileHasher& hasher)
{
    hasher.Close();
}
