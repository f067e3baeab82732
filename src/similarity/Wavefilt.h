#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The filter database of the wavelet library. The program asks only for the
// Daubechies 4-tap filter "db2"; every other name is unknown here.

// The filter length of `name`: 4 for "db2", -1 for a name not in the database.
int32_t WaveletFilterLength(const QString& name);

// Fills the decomposition low-pass and high-pass and the reconstruction
// low-pass and high-pass filters of `name` (each resized to the length) and
// returns their length; -1 and nothing filled for an unknown name.
int32_t WaveletFilterCoefficients(const QString& name, std::vector<double>& lpd, std::vector<double>& hpd,
                                  std::vector<double>& lpr, std::vector<double>& hpr);
