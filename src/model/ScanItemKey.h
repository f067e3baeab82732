#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The 16-byte key of a text: XXH3-128 (seed 0) of its UTF-16 little-endian
// code units, without terminator. A scan item's path key is the key of its
// exact full path, with no case folding: "A.jpg" and "a.jpg" are two files
// and must never share a cache row. Bytes 0-7 hold the hash's low 64 bits,
// bytes 8-15 its high 64 bits, each little-endian.
using TPathKey = std::array<uint8_t, 16>;
TPathKey TextKey128(QStringView text);

// The same hash as text: its low 64 bits as 16 upper-case hexadecimal
// digits, followed with `bothHalves` by its high 64 bits as 16 more. The
// same text gives the same digits on every machine; local copies are named
// by it.
QString HashTextToHex(QStringView text, bool bothHalves);
