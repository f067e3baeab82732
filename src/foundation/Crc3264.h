#pragma once

#include "foundation/FileHasher.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// CRC-32 (standard, reflected 0xEDB88320) or CRC-64 (Jones polynomial,
// reflected, no inversion) of a file. Both results travel as 64-bit values,
// CRC-32 in the low half.
class TCrc3264 : public FileHasher {
public:
    TCrc3264(uint32_t chunkSize, uint32_t gap, bool crc32);

    bool bCrc32 = true;

    // Read-only; `sizeLimit` 0 = the whole file.
    void Open(const QString& path, uint64_t sizeLimit);

    // Continues `startValue` over the file from `startOffset`: hashing A and
    // then B from offset |A| equals hashing A followed by B. A start at or
    // past the mapped size answers `startValue` unchanged.
    uint64_t Hash(uint64_t startOffset, uint64_t startValue, const TCancelFlag* cancel);
};

// One step over a buffer, continuing `value`; from 0 these are the standard
// check values ("123456789": 0xCBF43926 and 0xE9C6D914C4B8D9CA).
uint64_t Crc32Update(uint64_t value, const uint8_t* data, size_t length);
uint64_t Crc64Update(uint64_t value, const uint8_t* data, size_t length);
