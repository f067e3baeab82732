/*
 * Low-level helpers for the wavelet code: one strided filtering step with periodic wrap, the level
 * limit for a signal length, and the power-of-two test used by the transform's checks.
 */
#include "similarity/Wtmath.h"

void DwtPeriodicStride(const double* x, int32_t n, const double* lpd, const double* hpd, int32_t filterLength,
                       double* approx, int32_t outLength, double* detail, int32_t inStride, int32_t outStride)
{
    if (n <= 0)
        return;
    for (int32_t i = 0; i < outLength; ++i) {
        // With a filter of length 4 and i = 0, t is 2 and the taps read x[2], x[1], x[0] and x[n -
        // 1].
        const int64_t t = 2 * int64_t(i) + filterLength / 2;
        double a = 0.0;
        double d = 0.0;
        for (int32_t l = 0; l < filterLength; ++l) {
            // The even lengths of the fingerprint need one wrap at most; a
            // full modulo keeps odd and tiny lengths inside the signal.
            int64_t k = (t - l) % n;
            // The remainder keeps the sign of t - l, so a negative one is lifted into 0..n-1.
            if (k < 0)
                k += n;
            const double v = x[k * inStride];
            a += lpd[l] * v;
            d += hpd[l] * v;
        }
        approx[int64_t(i) * outStride] = a;
        detail[int64_t(i) * outStride] = d;
    }
}

int32_t WaveletMaxLevel(int32_t n, int32_t filterLength)
{
    if (n < 1 || filterLength < 2)
        return -1;
    const int32_t ratio = n / (filterLength - 1);
    if (ratio < 1)
        return -1;
    int32_t level = 0;
    // Counts halvings until ratio drops to 1: a ratio of 21 gives level 4.
    while ((ratio >> (level + 1)) != 0)
        ++level;
    return level;
}

bool IsMultipleOfPow2(int32_t n, int32_t levels)
{
    // Shifting 1 by 31 or more would leave the int32 range.
    if (levels < 0 || levels > 30)
        return false;
    return n % (int32_t(1) << levels) == 0;
}
