#pragma once

#include "similarity/Dct2dMatrix.h"

#include <cstdint>

namespace similaritytest {

// A 24 x 24 grid of brightness sums from a fixed seed, in the range the
// sampler produces (nine samples of up to 2550 per cell).
inline sMatrixI RandomGrid(uint32_t seed)
{
    sMatrixI grid(24, 24);
    uint32_t state = seed * 2654435761u + 1;
    for (int32_t& v : grid.Cells()) {
        state = state * 1664525u + 1013904223u;
        v = int32_t((state >> 8) % 22951);
    }
    return grid;
}

// A smooth picture: a slope with a bright disc, as photographs mostly are.
inline sMatrixI SmoothGrid()
{
    sMatrixI grid(24, 24);
    for (int32_t r = 0; r < 24; ++r)
        for (int32_t c = 0; c < 24; ++c) {
            const int32_t dr = r - 9, dc = c - 14;
            grid[r][c] = 4000 + 250 * r + 120 * c + (dr * dr + dc * dc < 30 ? 9000 : 0);
        }
    return grid;
}

} // namespace similaritytest
