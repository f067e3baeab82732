#pragma once

#include <QString>

#include <cstdint>

// Raw byte helpers for tag readers, hexadecimal keys and binary views.

// 0-based position of the first occurrence of `pattern` in `buffer`, or -1.
// An empty pattern is found at 0; a pattern longer than the buffer never.
int64_t FindBytes(const void* buffer, int64_t length, const void* pattern, int64_t patternLength);

uint32_t ByteSwap32(uint32_t value);
uint64_t ByteSwap64(uint64_t value);

// Two upper-case hexadecimal characters per byte into `out` (2 * count
// characters, no terminator): byte k at pair k, or at pair count - 1 - k with
// `reverse`. Returns 0.
int32_t BytesToHex(const uint8_t* bytes, char16_t* out, int32_t count, bool reverse);

// Each hexadecimal character as four binary digits ("1f" -> "00011111");
// any other character as "????".
QString HexToBinaryText(const QString& text);
