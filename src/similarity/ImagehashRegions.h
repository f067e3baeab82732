#pragma once

#include "similarity/Dct2dMatrix.h"

#include <cstdint>

// The DCT bits of the image fingerprint: each low-frequency coefficient of
// the 24 x 24 output is marked against the mean of its region, and the marks
// are read in the diagonal (zig-zag free) order of rising frequency.

// Marks every cell of the six low-frequency regions: 1 when the coefficient
// is strictly above its region's mean (formed in extended precision, the DC
// coefficient counted as 0), else 0 (also for a NaN). Other marks are left
// unwritten. `coefficients` comes back unchanged.
void ThresholdRegions(sMatrixF& coefficients, sMatrixB& marks);

// 64 marks in diagonal order from the `first`-th cell read (0 or 64): each
// anti-diagonal from its top row down, starting at (0, 1); bit k is the k-th
// mark read.
uint64_t ReadDiagonalMarks(const sMatrixB& marks, int32_t first);
