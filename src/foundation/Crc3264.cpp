#include "foundation/Crc3264.h"

#include <zlib.h>

#include <array>
#include <cstring>

namespace {

constexpr uint64_t kCrc64Reflected = 0x95AC9329AC4BC9B5ULL;
constexpr int kCrc64Slices = 8;

// Slice 0 is the standard byte table; slice k advances a byte k positions
// further, so eight bytes are folded with eight lookups and no dependency
// chain between them.
constexpr std::array<std::array<uint64_t, 256>, kCrc64Slices> MakeCrc64Tables()
{
    std::array<std::array<uint64_t, 256>, kCrc64Slices> tables{};
    for (uint64_t n = 0; n < 256; ++n) {
        uint64_t crc = n;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ kCrc64Reflected : crc >> 1;
        tables[0][n] = crc;
    }
    for (int k = 1; k < kCrc64Slices; ++k)
        for (int n = 0; n < 256; ++n)
            tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
    return tables;
}

constexpr auto kCrc64Tables = MakeCrc64Tables();
static_assert(kCrc64Tables[0][1] == 0x7AD870C830358979ULL, "CRC-64 table");

} // namespace

uint64_t Crc32Update(uint64_t value, const uint8_t* data, size_t length)
{
    // zlib inverts at both ends of each call, as the hash needs.
    return crc32_z(uLong(uint32_t(value)), data, length);
}

uint64_t Crc64Update(uint64_t value, const uint8_t* data, size_t length)
{
    uint64_t crc = value;
    const auto& t = kCrc64Tables;
    while (length >= 8) {
        uint64_t word;
        std::memcpy(&word, data, 8);
        crc ^= word; // little-endian: byte 0 meets the low byte of crc
        crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^ t[4][(crc >> 24) & 0xFF] ^
              t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^ t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
        data += 8;
        length -= 8;
    }
    while (length-- > 0)
        crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}

TCrc3264::TCrc3264(uint32_t chunkSize, uint32_t gap, bool crc32) : bCrc32(crc32)
{
    SetUp(chunkSize, gap);
}

void TCrc3264::Open(const QString& path, uint64_t sizeLimit)
{
    OpenForHashing(path, sizeLimit);
}

uint64_t TCrc3264::Hash(uint64_t startOffset, uint64_t startValue, const TCancelFlag* cancel)
{
    uint64_t value = startValue;
    WalkRun(startOffset, cancel, [&](uint64_t, const uint8_t* data, uint64_t length) {
        value = bCrc32 ? Crc32Update(value, data, size_t(length)) : Crc64Update(value, data, size_t(length));
    });
    return value;
}
