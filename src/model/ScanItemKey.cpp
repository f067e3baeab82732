/*
 * Hashes texts into 128-bit keys and hex names. It feeds XXH3 the same little-endian UTF-16 bytes
 * whatever the machine's byte order, so keys and local-copy names agree across machines.
 */
#include "model/ScanItemKey.h"

#include <xxhash.h>

#include <bit>
#include <vector>

namespace {

XXH128_hash_t hashUtf16Le(QStringView text)
{
    // On a little-endian machine QString's code units already are the hashed bytes, so no copy is
    // made.
    if constexpr (std::endian::native == std::endian::little) {
        return XXH3_128bits(text.utf16(), size_t(text.size()) * sizeof(char16_t));
    } else {
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(text.size()) * 2);
        for (const QChar c : text) {
            // Low byte first: U+00E9 gives E9 then 00, the bytes a little-endian machine hashes.
            bytes.push_back(uint8_t(c.unicode() & 0xFF));
            bytes.push_back(uint8_t(c.unicode() >> 8));
        }
        return XXH3_128bits(bytes.data(), bytes.size());
    }
}

void storeLE(uint8_t* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

QString hex16(uint64_t value)
{
    // Zero-padded to 16 digits: 0xAB gives 00000000000000AB.
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TPathKey TextKey128(QStringView text)
{
    const XXH128_hash_t hash = hashUtf16Le(text);
    TPathKey key{};
    storeLE(key.data(), hash.low64);
    storeLE(key.data() + 8, hash.high64);
    return key;
}

QString HashTextToHex(QStringView text, bool bothHalves)
{
    const XXH128_hash_t hash = hashUtf16Le(text);
    return bothHalves ? hex16(hash.low64) + hex16(hash.high64) : hex16(hash.low64);
}
