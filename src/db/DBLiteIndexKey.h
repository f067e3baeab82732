#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

// A 16-byte key as the indexes order it: bytes 0 to 7 as an unsigned
// little-endian number first, then bytes 8 to 15 the same way. That is not
// the byte-by-byte order.
struct DBLiteKey128 {
    uint64_t Lo = 0; // bytes 0 to 7
    uint64_t Hi = 0; // bytes 8 to 15

    friend constexpr auto operator<=>(const DBLiteKey128&, const DBLiteKey128&) = default;
};

// The key as stored in a row.
DBLiteKey128 DBLiteKey128FromBytes(const uint8_t* bytes);
void DBLiteKey128ToBytes(const DBLiteKey128& key, uint8_t* bytes);

// Bytes of the key an index of a field of this type works on: 1, 2, 4, 8 or
// 16; 0 for a type that takes no index. Signed integers and floats are keyed
// by their bits as unsigned numbers of their width, so a negative value sorts
// after every non-negative one.
uint32_t DBLiteKeyWidth(uint16_t typeCode);

// A key of any width travels as a 16-byte key: widths 1 to 8 in the low
// bytes of Lo, the rest 0.
inline DBLiteKey128 DBLiteKeyOfWidth(uint64_t value, uint32_t width)
{
    const uint64_t mask = width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
    return DBLiteKey128{value & mask, 0};
}

// The travelling key as the key type of an index of its width.
template <typename Key>
Key DBLiteKeyAs(const DBLiteKey128& key)
{
    if constexpr (std::is_same_v<Key, DBLiteKey128>)
        return key;
    else
        return Key(key.Lo);
}
