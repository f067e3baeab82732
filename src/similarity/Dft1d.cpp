/*
 * Computes windowed power spectra of real 16-bit frames of one size N. The constructor builds
 * every table once: the window always, the bit-reversal and twiddle tables when N is a power of
 * two, and the complex N x N matrix when N is not one or fullMatrix is set. PowerSpectrum copies
 * the samples in, windows them, transforms them in place by Radix2 or from input_ by MatrixDft,
 * then fills the powers.
 */
#include "similarity/Dft1d.h"

#include "foundation/LibGenTrigo.h"
#include "similarity/DCT1D.h"
#include "similarity/Dct2dMatrix.h"

#include <cmath>
#include <utility>

TDft1d::TDft1d(int32_t size, bool fullMatrix)
    : spectrum_(size)
    , input_(size)
    , window_(size)
    , size_(size)
    , halfSize_(size >> 1)
    , powerOfTwo_(IntLog2(size) != -1)
    , log2_(IntLog2(size))
    , fullMatrix_(fullMatrix)
{
    // The trigonometric tables exist only for a power-of-two size; the builders take a null
    // pointer as the signal to call std::cos and std::sin instead.
    std::unique_ptr<TFastTrigo> trigo;
    if (powerOfTwo_)
        trigo = std::make_unique<TFastTrigo>(size_);
    if (!powerOfTwo_ || fullMatrix_)
        BuildMatrix(trigo.get());
    BuildWindow(trigo.get());
    // Entry i is i with its log2_ low bits reversed; for N = 8, i = 1 (001) maps to 4 (100) and i
    // = 3 (011) to 6 (110).
    if (powerOfTwo_) {
        bitReversal_.resize(size_t(size_));
        for (int32_t i = 0; i < size_; ++i) {
            int32_t reversed = 0;
            for (int32_t bit = 0; bit < log2_; ++bit)
                reversed |= ((i >> bit) & 1) << (log2_ - 1 - bit);
            bitReversal_[size_t(i)] = reversed;
        }
        // Twiddle k is cos minus i sin of the angle 2 pi k / N, read from the tables; the
        // butterflies only ever need k below N / 2.
        twiddles_.resize(size_t(size_ / 2));
        for (int32_t k = 0; k < size_ / 2; ++k)
            twiddles_[size_t(k)] = {trigo->CosTable[size_t(k)], -trigo->SinTable[size_t(k)], 0.0f};
    }
}

TDft1d::~TDft1d() = default;

// Entry (i, j) is cos minus i sin of 2 pi i j / N. The matrix is symmetric, so only entries with j
// >= i are computed, and a row's first i entries are copied from the columns that earlier rows
// already filled.
void TDft1d::BuildMatrix(const TFastTrigo* trigo)
{
    auto matrix = std::make_unique<sComplexMatrix>();
    matrix->Count = size_;
    matrix->Rows.assign(size_t(size_), std::vector<sComplex>(size_t(size_)));
    for (int32_t j = 0; j < size_; ++j)
        matrix->Rows[0][size_t(j)] = {1.0f, 0.0f, 0.0f};
    for (int32_t i = 1; i < size_; ++i) {
        for (int32_t j = i; j < size_; ++j) {
            sComplex& entry = matrix->Rows[size_t(i)][size_t(j)];
            if (trigo != nullptr) {
                const size_t index = size_t((int64_t(i) * j) % size_);
                entry = {trigo->CosTable[index], -trigo->SinTable[index], 0.0f};
            } else {
                // Single precision throughout, the product not reduced.
                const float theta = twoPi_ * float(int64_t(i) * j) / float(size_);
                entry = {std::cos(theta), -std::sin(theta), 0.0f};
            }
        }
        for (int32_t j = 0; j < i; ++j)
            matrix->Rows[size_t(i)][size_t(j)] = matrix->Rows[size_t(j)][size_t(i)];
    }
    matrix_ = std::move(matrix);
}

// Builds a raised cosine: w[i] = 0.5 (1 - cos(2 pi i / N)) up to i = N / 2 - 2, then w[N / 2 - 1]
// = 1, with the second half mirroring the first. For N = 8 this gives 0, 0.146, 0.5, 1, 1, 0.5,
// 0.146, 0.
void TDft1d::BuildWindow(const TFastTrigo* trigo)
{
    std::vector<sComplex>& w = window_.Entries;
    const int32_t half = size_ / 2;
    for (int32_t i = 0; i <= half - 2; ++i) {
        const float c = trigo != nullptr ? trigo->CosTable[size_t(i)]
                                         : std::cos(float(i) * twoPi_ / float(size_));
        w[size_t(i)].Real = float(TExtended(0.5) * (TExtended(1) - TExtended(c)));
    }
    if (half >= 1)
        w[size_t(half - 1)].Real = 1.0f;
    for (int32_t i = half; i < size_; ++i)
        w[size_t(i)].Real = w[size_t(size_ - 1 - i)].Real;
    // An odd size has one middle sample, the window's top.
    if (size_ % 2 == 1)
        w[size_t(half)].Real = 1.0f;
}

void TDft1d::ApplyWindow(sComplexVector& vector) const
{
    for (int32_t i = 0; i < vector.Count && i < size_; ++i)
        vector.Entries[size_t(i)].Real = float(TExtended(vector.Entries[size_t(i)].Real) *
                                              TExtended(window_.Entries[size_t(i)].Real));
}

// Only the real parts of `in` are read, so bins above HalfCount are the conjugates of their
// mirrors: for N = 6, bins 0 to 3 are summed, and bins 4 and 5 copy bins 2 and 1 with the
// imaginary sign flipped.
void TDft1d::MatrixDft(sComplexVector& out, const sComplexMatrix& matrix, const sComplexVector& in) const
{
    for (sComplex& entry : out.Entries)
        entry = {};
    const int32_t n = matrix.Count;
    for (int32_t k = 0; k <= out.HalfCount && k < n; ++k) {
        TExtended real = 0, imaginary = 0;
        const std::vector<sComplex>& row = matrix.Rows[size_t(k)];
        for (int32_t i = 0; i < n; ++i) {
            real += TExtended(row[size_t(i)].Real) * TExtended(in.Entries[size_t(i)].Real);
            imaginary += TExtended(row[size_t(i)].Imaginary) * TExtended(in.Entries[size_t(i)].Real);
        }
        out.Entries[size_t(k)].Real = float(real);
        out.Entries[size_t(k)].Imaginary = float(imaginary);
    }
    for (int32_t k = out.HalfCount + 1; k < n; ++k) {
        out.Entries[size_t(k)].Real = out.Entries[size_t(n - k)].Real;
        out.Entries[size_t(k)].Imaginary = -out.Entries[size_t(n - k)].Imaginary;
    }
}

// Expects every imaginary part of spectrum_ to be zero, which is why the permutation swaps only
// real parts; indices 0 and N - 1 map to themselves and are skipped.
void TDft1d::Radix2()
{
    std::vector<sComplex>& x = spectrum_.Entries;
    for (int32_t i = 1; i < size_ - 1; ++i) {
        const int32_t j = bitReversal_[size_t(i)];
        if (i < j)
            std::swap(x[size_t(i)].Real, x[size_t(j)].Real);
    }
    // Stage s merges pairs of blocks into blocks of length s, using twiddle k * N / s at position
    // k: for N = 8, stage 2 uses only twiddle 0 and stage 8 uses twiddles 0 to 3.
    for (int32_t s = 2; s <= size_; s <<= 1) {
        const int32_t h = s / 2;
        const int32_t stride = size_ / s;
        for (int32_t g = 0; g < size_; g += s) {
            for (int32_t k = 0; k < h; ++k) {
                sComplex& a = x[size_t(g + k)];
                sComplex& b = x[size_t(g + k + h)];
                const sComplex& w = twiddles_[size_t(k * stride)];
                const TExtended tReal = TExtended(b.Real) * w.Real - TExtended(b.Imaginary) * w.Imaginary;
                const TExtended tImaginary = TExtended(b.Real) * w.Imaginary + TExtended(b.Imaginary) * w.Real;
                // b must be written before a, since both results are formed from the old value of
                // a.
                b.Real = float(TExtended(a.Real) - tReal);
                b.Imaginary = float(TExtended(a.Imaginary) - tImaginary);
                a.Real = float(TExtended(a.Real) + tReal);
                a.Imaginary = float(TExtended(a.Imaginary) + tImaginary);
            }
        }
    }
}

void TDft1d::PowerSpectrum(const int16_t* samples, bool applyWindow)
{
    // The FFT path is taken whenever N is a power of two, even when the matrix was also built;
    // `samples` must hold N values.
    if (powerOfTwo_) {
        for (int32_t i = 0; i < size_; ++i)
            spectrum_.Entries[size_t(i)] = {float(samples[i]), 0.0f, 0.0f};
        if (applyWindow)
            ApplyWindow(spectrum_);
        Radix2();
    } else {
        for (int32_t i = 0; i < size_; ++i)
            input_.Entries[size_t(i)] = {float(samples[i]), 0.0f, 0.0f};
        if (applyWindow)
            ApplyWindow(input_);
        MatrixDft(spectrum_, *matrix_, input_);
    }
    std::vector<sComplex>& x = spectrum_.Entries;
    // Only bins 0 to N / 2 are squared, because a real input's spectrum has |X[k]| = |X[N - k]|.
    for (int32_t k = 0; k <= halfSize_ && k < size_; ++k)
        x[size_t(k)].Power = float(TExtended(x[size_t(k)].Real) * x[size_t(k)].Real +
                                   TExtended(x[size_t(k)].Imaginary) * x[size_t(k)].Imaginary);
    for (int32_t k = halfSize_ + 1; k < size_; ++k)
        x[size_t(k)].Power = x[size_t(size_ - k)].Power;
}
