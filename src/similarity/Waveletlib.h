#pragma once

#include "similarity/Dct2dMatrix.h"
#include "similarity/Wavelib.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A rectangle of the coefficient array viewed as rows of `columns`
// coefficients, both ends included.
struct TWaveletRegion {
    int32_t FirstCol;
    int32_t FirstRow;
    int32_t LastCol;
    int32_t LastRow;
};

// The program's wavelet transform of a grid: the db2 filters, periodic
// extension, the decimated 2-D transform of `levels` levels, and sums of
// coefficients over rectangles. Reused for every grid of its owner, one
// thread at a time.
class WaveletGridTransform {
public:
    // Raises ExceptionEx when the library refuses the size or the levels.
    WaveletGridTransform(int32_t columns, int32_t rows, int32_t levels);

    // Copies a grid of rows x columns integers into the input.
    void SetInput(const sMatrixI& grid);
    // Replaces the coefficients with those of the current input.
    void Transform();
    // The sum of the coefficients in `region`, added row by row from 0 in
    // extended precision. The rectangle is clipped to the array; before the
    // first transform, and for an empty rectangle, the sum is 0.
    TExtended RegionSum(const TWaveletRegion& region) const;

    // The coefficients of the last transform; empty before the first.
    std::span<const double> Coefficients() const { return coefficients_; }

private:
    int32_t columns_;
    int32_t rows_;
    int32_t levels_;
    std::vector<double> input_;
    std::unique_ptr<WaveletObject> wave_;
    std::unique_ptr<Wavelet2DTransform> transform_;
    std::vector<double> coefficients_;
};
