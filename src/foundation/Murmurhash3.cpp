/*
 * Computes MurmurHash3 x64 128-bit values of byte blocks and folds the values of a file's chunks
 * into one running value. Murmurhash3HashFile hashes each chunk that FileHasher::WalkChunks hands
 * over with seed 0 through Murmurhash3Block, then combines it with the running value. The other
 * functions only forward to the FileHasher.
 */
#include "foundation/Murmurhash3.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kC1 = 0x87C37B91114253D5ULL;
constexpr uint64_t kC2 = 0x4CF5AD432745937FULL;

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // the hash is defined on little-endian words, as this machine is
}

void Store64(uint8_t* p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

uint64_t Fmix64(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDULL;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ULL;
    k ^= k >> 33;
    return k;
}

} // namespace

static_assert(std::endian::native == std::endian::little, "the hash reads little-endian words");

TMurmur128 Murmurhash3Block(const uint8_t* data, int32_t length, uint32_t seed)
{
    // A negative length counts as 0, so no byte is read and only the zero length is mixed into the
    // finish.
    const uint64_t len = length > 0 ? uint64_t(length) : 0;
    const uint64_t blocks = len / 16;
    uint64_t h1 = seed;
    uint64_t h2 = seed;

    for (uint64_t i = 0; i < blocks; ++i) {
        uint64_t k1 = Load64(data + i * 16);
        uint64_t k2 = Load64(data + i * 16 + 8);

        k1 *= kC1;
        k1 = std::rotl(k1, 31);
        k1 *= kC2;
        h1 ^= k1;
        h1 = std::rotl(h1, 27);
        h1 += h2;
        h1 = h1 * 5 + 0x52DCE729;

        k2 *= kC2;
        k2 = std::rotl(k2, 33);
        k2 *= kC1;
        h2 ^= k2;
        h2 = std::rotl(h2, 31);
        h2 += h1;
        h2 = h2 * 5 + 0x38495AB5;
    }

    const uint8_t* tail = data + blocks * 16;
    // These are the 0 to 15 bytes after the last whole block: bytes 8 and up go into k2, the first
    // eight into k1. With 13 left, k2 takes tail[8..12] and k1 takes tail[0..7]; with 5 left, only
    // k1 is filled.
    const uint64_t rest = len & 15;
    uint64_t k1 = 0;
    uint64_t k2 = 0;
    for (uint64_t i = rest; i > 8; --i)
        k2 ^= uint64_t(tail[i - 1]) << ((i - 9) * 8);
    if (rest > 8) {
        k2 *= kC2;
        k2 = std::rotl(k2, 33);
        k2 *= kC1;
        h2 ^= k2;
    }
    for (uint64_t i = rest < 8 ? rest : 8; i > 0; --i)
        k1 ^= uint64_t(tail[i - 1]) << ((i - 1) * 8);
    if (rest > 0) {
        k1 *= kC1;
        k1 = std::rotl(k1, 31);
        k1 *= kC2;
        h1 ^= k1;
    }

    h1 ^= len;
    h2 ^= len;
    h1 += h2;
    h2 += h1;
    h1 = Fmix64(h1);
    h2 = Fmix64(h2);
    h1 += h2;
    h2 += h1;
    return {h1, h2};
}

void Murmurhash3Init(FileHasher& hasher, uint32_t chunkSize, uint32_t gap)
{
    hasher.SetUp(chunkSize, gap);
}

void Murmurhash3OpenFile(FileHasher& hasher, const QString& path, uint64_t sizeLimit)
{
    hasher.OpenForHashing(path, sizeLimit);
}

TMurmur128 Murmurhash3HashFile(FileHasher& hasher, uint64_t startOffset, const std::optional<TMurmur128>& initial,
                               const TCancelFlag* cancel)
{
    TMurmur128 running = initial.value_or(TMurmur128{});
    bool first = true;
    hasher.WalkChunks(startOffset, cancel, [&](uint64_t, const uint8_t* data, uint64_t length) {
        const TMurmur128 chunk = Murmurhash3Block(data, int32_t(length), 0);
        // Example with chunks A and B and no initial value: A gives hash(A), then B gives the hash
        // of hash(A) and hash(B) stored as four little-endian words. With no chunk at all, the
        // initial value is answered, or the default-constructed value when there is none.
        if (first && !initial) {
            running = chunk;
        } else {
            uint8_t pair[32];
            Store64(pair, running.h1);
            Store64(pair + 8, running.h2);
            Store64(pair + 16, chunk.h1);
            Store64(pair + 24, chunk.h2);
            running = Murmurhash3Block(pair, 32, 0);
        }
        first = false;
    });
    return running;
}

void Murmurhash3CloseFile(FileHasher& hasher)
{
    hasher.Close();
}
