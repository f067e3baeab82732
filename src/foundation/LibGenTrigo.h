#pragma once

#include <cstdint>
#include <memory>

// Cosine and sine of one full turn in Count equal steps, looked up by the
// fingerprint transforms instead of evaluated in their inner loops. The
// tables are exactly symmetric: only the first quarter of the cosine is
// evaluated, the rest is mirrored from it. Read-only once built, so one
// object may serve several threads.
class TFastTrigo {
public:
    // Count must be a positive multiple of 4; otherwise raises ExceptionEx
    // "FastTrigo conceptual error!!!".
    explicit TFastTrigo(int32_t count);

    const int32_t Count;
    // CosTable[i] = cos(2 pi i / Count), SinTable[i] = sin(2 pi i / Count),
    // for 0 <= i < Count.
    const std::unique_ptr<const float[]> CosTable;
    const std::unique_ptr<const float[]> SinTable;
};
