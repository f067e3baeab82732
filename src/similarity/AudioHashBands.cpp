/*
 * Builds the triangle filters of a mel filter bank and applies them to a power spectrum. The bank
 * converts the frequency range to mel, spaces band edges evenly and maps each edge back to a bin
 * index. Apply then sums the weighted power of each band and stores its log. Intermediate values
 * are rounded to float at set steps, and the results depend on those roundings.
 */
#include "similarity/AudioHashBands.h"

#include "similarity/Dct2dMatrix.h"

#include <cmath>

TTriangleFilter::TTriangleFilter(int32_t startBin, int32_t endBin)
    : StartBin(startBin)
    , EndBin(endBin)
    , Length(endBin - startBin + 1 > 0 ? endBin - startBin + 1 : 0)
    , Half(Length / 2)
    , bEven(Length % 2 == 0)
    , Weights(size_t(Length), 0.0f)
{
    // Lengths 1 and 2 get all-one weights, and an end bin before the start bin gives an empty
    // filter. In longer filters the first and last weights keep the 0 of the initial fill.
    if (Length <= 2) {
        for (float& w : Weights)
            w = 1.0f;
        return;
    }
    // The rising and falling sides are running sums of one rounded step.
    const int32_t top = bEven ? Half - 1 : Half;
    // Example, Length 7: Half 3, odd, top 3, step 1/3, weights 0, 1/3, 2/3, 1, 2/3, 1/3, 0.
    // Example, Length 6: Half 3, even, top 2, step 1/2, weights 0, 0.5, 1, 1, 0.5, 0.
    const float step = float(TExtended(1) / TExtended(top));
    TExtended value = 0;
    for (int32_t k = 1; k < top; ++k) {
        value += step;
        Weights[size_t(k)] = float(value);
    }
    Weights[size_t(top)] = 1.0f;
    if (bEven)
        Weights[size_t(Half)] = 1.0f;
    value = 1;
    for (int32_t k = Half + 1; k <= Length - 2; ++k) {
        value -= step;
        Weights[size_t(k)] = float(value);
    }
}

namespace {

float Mel(float hz)
{
    const float argument = float(TExtended(1) + TExtended(hz) / TExtended(700));
    return float(TExtended(1125) * std::log(TExtended(argument)));
}

int32_t Bin(TExtended mel, int32_t fftSize, int32_t sampleRate)
{
    const float exponent = float(mel / TExtended(1125));
    const TExtended hz = TExtended(700) * (std::exp(TExtended(exponent)) - TExtended(1));
    // The conversion truncates, so a frequency maps to the bin at or below it, hz * fftSize /
    // sampleRate.
    return int32_t(hz * TExtended(fftSize) / TExtended(sampleRate));
}

} // namespace

TMelFilterBank::TMelFilterBank(int32_t count, float lowHz, float highHz, int32_t fftSize, int32_t sampleRate)
    : energies_(size_t(count), 0.0f)
{
    const float low = Mel(lowHz);
    const float high = Mel(highHz);
    // Width is two spacings, and count + 1 spacings lie between low and high. The last band
    // therefore ends at high, and each band overlaps half of its neighbour.
    const float width = float((TExtended(high) - TExtended(low)) / (TExtended(count + 1) * TExtended(0.5)));
    const float spacing = float(TExtended(width) * TExtended(0.5));
    filters_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const TExtended start = TExtended(low) + TExtended(i) * TExtended(spacing);
        const TExtended end = TExtended(float(start)) + TExtended(width);
        filters_.emplace_back(Bin(start, fftSize, sampleRate), Bin(end, fftSize, sampleRate));
    }
}

void TMelFilterBank::Apply(std::span<const sComplex> spectrum)
{
    for (size_t i = 0; i < filters_.size(); ++i) {
        const TTriangleFilter& filter = filters_[i];
        TExtended energy = 0;
        for (int32_t j = 0; j < filter.Length; ++j)
            energy += TExtended(spectrum[size_t(filter.StartBin + j)].Power) * TExtended(filter.Weights[size_t(j)]);
        // Adding 1 before the log keeps a silent band at 0 instead of minus infinity.
        const float argument = float(TExtended(1) + energy);
        energies_[i] = float(std::log(TExtended(argument)));
    }
}
