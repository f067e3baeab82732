#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TFastTrigo;

// One bin of a transform: its real and imaginary parts, and in a spectrum
// its power |X|^2.
struct sComplex {
    float Real = 0.0f;
    float Imaginary = 0.0f;
    float Power = 0.0f;
};

struct sComplexVector {
    explicit sComplexVector(int32_t count)
        : Count(count)
        , HalfCount(count / 2)
        , Entries(size_t(count))
    {
    }
    int32_t Count;
    int32_t HalfCount;
    std::vector<sComplex> Entries;
};

// N rows of N coefficients; row k gives output bin k.
struct sComplexMatrix {
    int32_t Count = 0;
    std::vector<std::vector<sComplex>> Rows;
};

// The discrete Fourier transform and power spectrum of real frames of one
// fixed size N, with a raised-cosine window. Every table is built once; a
// transform allocates nothing. A power-of-two N runs an in-place radix-2 FFT;
// any other N (or a request at construction) keeps the full N x N matrix and
// multiplies by it. Stored values (samples, windowed samples, butterfly
// results, powers) are 32-bit floats; the products and sums of one step are
// formed in extended precision, which is part of the fingerprint's
// definition. One thread at a time.
class TDft1d {
public:
    // A power of two below 4 raises ExceptionEx (the trigonometric tables
    // need a multiple of 4).
    TDft1d(int32_t size, bool fullMatrix);
    ~TDft1d();
    TDft1d(const TDft1d&) = delete;
    TDft1d& operator=(const TDft1d&) = delete;

    // Multiplies the real part of every entry by the window's value there.
    void ApplyWindow(sComplexVector& vector) const;
    // The transform of the real parts of `in` by `matrix` into `out`.
    void MatrixDft(sComplexVector& out, const sComplexMatrix& matrix, const sComplexVector& in) const;
    // The spectrum of `samples` (N values), with the power of every bin,
    // into Spectrum(); valid until the next call. Unscaled: a full-scale
    // sine on a bin's frequency gives |X| of about 32767 * N / 4 windowed.
    void PowerSpectrum(const int16_t* samples, bool applyWindow);

    const sComplexVector& Spectrum() const { return spectrum_; }
    const sComplexVector& Window() const { return window_; }
    int32_t Size() const { return size_; }
    bool PowerOfTwo() const { return powerOfTwo_; }
    bool HasMatrix() const { return matrix_ != nullptr; }

private:
    void BuildMatrix(const TFastTrigo* trigo);
    void BuildWindow(const TFastTrigo* trigo);
    void Radix2();

    sComplexVector spectrum_;
    sComplexVector input_;
    sComplexVector window_;
    int32_t size_;
    int32_t halfSize_;
    bool powerOfTwo_;
    int32_t log2_;
    bool fullMatrix_;
    std::vector<int32_t> bitReversal_;
    std::vector<sComplex> twiddles_;
    float twoPi_ = 6.2831855f;
    std::unique_ptr<sComplexMatrix> matrix_;
};
