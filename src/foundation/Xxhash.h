#pragma once

#include "foundation/FileHasher.h"

#include <QString>

#include <cstdint>

void XxhashInit(FileHasher& hasher, uint32_t chunkSize, uint32_t gap);
void XxhashOpenFile(FileHasher& hasher, const QString& path, uint64_t sizeLimit);
// Each chunk's XXH3-64 (default secret, seed 0) is folded into the running
// value; without `bContinue` the first chunk's value starts it. Hashing
// nothing answers `startValue`.
uint64_t XxhashHashFile(FileHasher& hasher, uint64_t startOffset, bool bContinue, uint64_t startValue,
                        const TCancelFlag* cancel);
void XxhashCloseFile(FileHasher& hasher);

// V xor (h + golden ratio + (V << 6) + (V >> 2)), wrapping.
uint64_t XxhashFold(uint64_t value, uint64_t chunkHash);
