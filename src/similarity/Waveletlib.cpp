/*
 * Runs a db2 two-dimensional wavelet transform over an integer grid of a fixed size. SetInput
 * copies the grid row by row into doubles, Transform computes the coefficients, and RegionSum adds
 * those in a rectangle; RegionSum returns 0 until Transform has run.
 */
#include "similarity/Waveletlib.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <algorithm>

WaveletGridTransform::WaveletGridTransform(int32_t columns, int32_t rows, int32_t levels)
    : columns_(columns)
    , rows_(rows)
    , levels_(levels)
    , wave_(WaveletObject::Create(QStringLiteral("db2")))
{
    // The method only selects the creation checks; the transform itself is
    // the decimated periodic one.
    transform_ = Wavelet2DTransform::Create(*wave_, QStringLiteral("modwt"), rows_, columns_, levels_);
    transform_->SetExtension(QStringLiteral("per"));
    // Sized once here; SetInput overwrites every cell, so no input is left over from the previous
    // grid.
    input_.assign(size_t(rows_) * size_t(columns_), 0.0);
}

void WaveletGridTransform::SetInput(const sMatrixI& grid)
{
    // A grid of another size throws rather than write past input_.
    if (grid.Rows() != rows_ || grid.Cols() != columns_)
        throw MAKE_EXCEPTION_EX(QStringLiteral("Wrong wavelet grid size!"), LOG_ERROR,
                                QString::number(grid.Rows()) + u'x' + QString::number(grid.Cols()), -1);
    for (int32_t r = 0; r < rows_; ++r)
        for (int32_t c = 0; c < columns_; ++c)
            input_[size_t(r) * size_t(columns_) + size_t(c)] = double(grid[r][c]);
}

void WaveletGridTransform::Transform()
{
    coefficients_.clear();
    coefficients_ = transform_->Dwt2D(input_.data());
}

TExtended WaveletGridTransform::RegionSum(const TWaveletRegion& region) const
{
    if (coefficients_.empty() || columns_ <= 0)
        return 0;
    // The row count comes from the coefficient count: 64 coefficients over 16 columns give 4 rows.
    const int32_t viewRows = int32_t(coefficients_.size() / size_t(columns_));
    const int32_t firstCol = std::max(region.FirstCol, 0);
    const int32_t lastCol = std::min(region.LastCol, columns_ - 1);
    const int32_t firstRow = std::max(region.FirstRow, 0);
    // Clamped to the coefficients: rows -2..5 over 4 rows read rows 0..3, and a region wholly
    // outside them sums to 0.
    const int32_t lastRow = std::min(region.LastRow, viewRows - 1);
    TExtended sum = 0;
    for (int32_t r = firstRow; r <= lastRow; ++r)
        for (int32_t c = firstCol; c <= lastCol; ++c)
            sum += TExtended(coefficients_[size_t(r) * size_t(columns_) + size_t(c)]);
    return sum;
}
