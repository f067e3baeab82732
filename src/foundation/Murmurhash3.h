#pragma once

#include "foundation/FileHasher.h"

#include <QString>

#include <cstdint>
#include <optional>

// A MurmurHash3 x64 128-bit value: h1 first, then h2.
struct TMurmur128 {
    uint64_t h1 = 0;
    uint64_t h2 = 0;
    friend bool operator==(const TMurmur128&, const TMurmur128&) = default;
};

// MurmurHash3_x64_128 as published. A negative length hashes nothing.
TMurmur128 Murmurhash3Block(const uint8_t* data, int32_t length, uint32_t seed);

void Murmurhash3Init(FileHasher& hasher, uint32_t chunkSize, uint32_t gap);
void Murmurhash3OpenFile(FileHasher& hasher, const QString& path, uint64_t sizeLimit);
// Chunk values are folded into a running value: the first chunk's value
// itself when no initial value is given, else the hash of the 32 bytes
// (running h1, h2, chunk h1, h2). Hashing nothing answers the initial value.
TMurmur128 Murmurhash3HashFile(FileHasher& hasher, uint64_t startOffset, const std::optional<TMurmur128>& initial,
                               const TCancelFlag* cancel);
void Murmurhash3CloseFile(FileHasher& hasher);
