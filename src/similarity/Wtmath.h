#pragma once

#include <cstdint>

// One level of the one-dimensional discrete wavelet transform with periodic
// extension: for i < outLength, with t = 2i + filterLength / 2,
// approx[i] = sum over l of lpd[l] * x[(t - l) mod n] and detail[i] likewise
// with hpd, summed in ascending l from 0. The input is read every
// `inStride` values, the outputs written every `outStride`.
void DwtPeriodicStride(const double* x, int32_t n, const double* lpd, const double* hpd, int32_t filterLength,
                       double* approx, int32_t outLength, double* detail, int32_t inStride, int32_t outStride);

// floor(log2(n / (filterLength - 1))): how many levels a signal of n values
// allows with that filter; -1 when it allows none.
int32_t WaveletMaxLevel(int32_t n, int32_t filterLength);

// Whether n is a multiple of 2^levels.
bool IsMultipleOfPow2(int32_t n, int32_t levels);
