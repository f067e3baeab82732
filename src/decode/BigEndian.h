#pragma once

#include <cstdint>

// Big-endian numbers of the file formats read byte by byte (PSD, ISO-BMFF).
inline uint16_t ReadBigEndian16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

inline uint32_t ReadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
