#pragma once

#include <QByteArray>

#include <cstdint>

// zlib streams (header and Adler-32 trailer) of byte strings, as the HTTP
// exchange sends and receives them.

// Level 0 stored, 1 fastest, 2 zlib's default, 3 best; any other level is
// taken as 2.
QByteArray ZCompressString(const QByteArray& bytes, int32_t level);

// Output cap of ZDecompressString when the caller names none. The HTTP
// exchange passes its own, smaller one.
constexpr int64_t kZDecompressDefaultCap = int64_t(64) << 20;

// The bytes of a zlib stream. Raises ExceptionEx for anything that is not one
// whole zlib stream (damaged, cut short) and when the output would exceed
// `cap` bytes, so a small reply cannot expand into all memory.
QByteArray ZDecompressString(const QByteArray& stream, int64_t cap = kZDecompressDefaultCap);
