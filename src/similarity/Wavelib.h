#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The wave object: a filter and its four filters of equal length.
struct WaveletObject {
    // A new wave object of `name`; raises ExceptionEx "Filter Not in
    // Database" for a name the filter database does not hold.
    static std::unique_ptr<WaveletObject> Create(const QString& name);

    QString Name;
    int32_t FilterLength = 0;
    // Decomposition low-pass and high-pass, reconstruction low-pass and high-pass.
    std::vector<double> Lpd;
    std::vector<double> Hpd;
    std::vector<double> Lpr;
    std::vector<double> Hpr;
};

// The two-dimensional transform object: a wave, a method and an array size,
// checked once at creation. Its transform is the decimated discrete wavelet
// transform with periodic extension, the only one the program uses. A failed
// check raises ExceptionEx with the library's message; the process goes on.
class Wavelet2DTransform {
public:
    // Checks, in this order: `levels` within what the wave allows for the
    // size ("Error - The Signal Can only be iterated N times using this
    // wavelet. Exiting"), `levels` >= 1, and the method's own condition
    // ("swt": rows and columns multiples of 2^levels; "modwt": an orthogonal
    // family, haar, db, sym or coif). The wave must outlive the object.
    static std::unique_ptr<Wavelet2DTransform> Create(const WaveletObject& wave, const QString& method, int32_t rows,
                                                      int32_t cols, int32_t levels);

    // "dwt" takes "per" or "sym"; the other methods only "per".
    void SetExtension(const QString& name);

    // The coefficients of `input` (Rows x Cols doubles, row-major): the
    // level-J approximation, then for each level from J down to 1 its LH
    // (rows low-pass, columns high-pass), HL and HH blocks, each row-major.
    // Sets OutputLength, LevelSizes and Offsets.
    std::vector<double> Dwt2D(const double* input);

    const WaveletObject* Wave = nullptr;
    QString Method;
    int32_t Rows = 0;
    int32_t Cols = 0;
    int32_t OutputLength = 0;
    int32_t Levels = 0;
    int32_t MaxLevels = 0;
    QString Extension;
    int32_t OffsetCount = 0;
    // Rows and columns of each level, deepest level first.
    std::vector<int32_t> LevelSizes;
    // The start of each block of the output, the approximation first.
    std::vector<int32_t> Offsets;

private:
    Wavelet2DTransform() = default;
};
