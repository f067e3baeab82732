/*
 * Reads a BMP's stated width and height from its first bytes, choosing the core or the later
 * header layout by the header size at offset 14.
 */
#include "decode/BmpHeader.h"

#include <cstdlib>

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kSmallestLaterHeaderSize = 16;

} // namespace

BmpStatedSize ReadBmpStatedSize(const QByteArray& head)
{
    const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
    const auto u16 = [p](qsizetype at) { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; };
    const auto u32 = [&u16](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    BmpStatedSize stated;
    // 18 bytes reach the header size; each layout then also needs its own fields to be present.
    if (head.size() < 18 || p[0] != 'B' || p[1] != 'M')
        return stated;
    const uint32_t headerSize = u32(14);
    if (headerSize == kCoreHeaderSize && head.size() >= 22) {
        stated.Width = u16(18);
        stated.Height = u16(20);
    } else if (headerSize >= kSmallestLaterHeaderSize && head.size() >= 26) {
        // Widening to 64 bits before abs keeps INT32_MIN from overflowing; a stored height of -480
        // reads as 480.
        stated.Width = std::abs(int64_t(int32_t(u32(18))));
        stated.Height = std::abs(int64_t(int32_t(u32(22))));
    } else {
        return stated;
    }
    stated.bValid = true;
    return stated;
}
