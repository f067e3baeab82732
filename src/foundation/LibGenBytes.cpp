/*
 * Small byte helpers: a bounded search, byte-order swaps and two hexadecimal renderings.
 */
#include "foundation/LibGenBytes.h"

#include <cstring>

int64_t FindBytes(const void* buffer, int64_t length, const void* pattern, int64_t patternLength)
{
    if (patternLength < 0 || length < 0 || patternLength > length)
        return -1;
    if (patternLength == 0)
        return 0;
    // memmem is a GNU and BSD extension to the C library; the checks above make both lengths
    // non-negative before the size_t casts.
    const void* hit = memmem(buffer, size_t(length), pattern, size_t(patternLength));
    return hit ? static_cast<const uint8_t*>(hit) - static_cast<const uint8_t*>(buffer) : -1;
}

uint32_t ByteSwap32(uint32_t value)
{
    return __builtin_bswap32(value);
}

uint64_t ByteSwap64(uint64_t value)
{
    return __builtin_bswap64(value);
}

int32_t BytesToHex(const uint8_t* bytes, char16_t* out, int32_t count, bool reverse)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    for (int32_t k = 0; k < count; ++k) {
        // With reverse, the bytes {0x12, 0xAB} give AB12 instead of 12AB.
        const int32_t pair = reverse ? count - 1 - k : k;
        out[2 * pair] = kDigits[bytes[k] >> 4];
        out[2 * pair + 1] = kDigits[bytes[k] & 0x0F];
    }
    return 0;
}

QString HexToBinaryText(const QString& text)
{
    QString result;
    result.reserve(text.size() * 4);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        int value = -1;
        // Hexadecimal digits of either case are accepted.
        if (u >= u'0' && u <= u'9')
            value = u - u'0';
        else if (u >= u'A' && u <= u'F')
            value = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            value = u - u'a' + 10;
        if (value < 0) {
            result += QStringLiteral("????");
            continue;
        }
        // Most significant bit first: value 10 gives 1010.
        for (int bit = 3; bit >= 0; --bit)
            result += QLatin1Char((value >> bit) & 1 ? '1' : '0');
    }
    return result;
}
