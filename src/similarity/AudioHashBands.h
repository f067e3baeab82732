#pragma once

#include "similarity/Dft1d.h"

#include <cstdint>
#include <span>
#include <vector>

// One band of the filter bank: triangle weights over the spectrum bins
// start to end, both included, peaking at the middle of the range.
struct TTriangleFilter {
    TTriangleFilter(int32_t startBin, int32_t endBin);

    int32_t StartBin;
    int32_t EndBin;
    int32_t Length;
    int32_t Half;
    bool bEven;
    std::vector<float> Weights;
};

// Bands spaced evenly on the mel scale, mel(f) = 1125 ln(1 + f / 700), each
// starting at the centre of the one before, laid over the bins of a
// `fftSize`-point spectrum of a signal sampled at `sampleRate`. Energies()
// holds ln(1 + band energy) of the last frame.
class TMelFilterBank {
public:
    TMelFilterBank(int32_t count, float lowHz, float highHz, int32_t fftSize, int32_t sampleRate);

    // The log band energies of a power spectrum, which reaches at least the
    // last band's end bin.
    void Apply(std::span<const sComplex> spectrum);

    std::span<const TTriangleFilter> Filters() const { return filters_; }
    std::span<const float> Energies() const { return energies_; }

private:
    std::vector<TTriangleFilter> filters_;
    std::vector<float> energies_;
};
