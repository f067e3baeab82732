/*
 * Builds wave objects from the filter database, checks the parameters of a two-dimensional
 * transform, and runs the decimated transform with periodic extension. WaveletObject::Create fills
 * the four filters. Wavelet2DTransform::Create keeps a pointer to that wave, checks the levels and
 * the method, and sizes LevelSizes and Offsets. Dwt2D fills both tables and, level by level,
 * filters rows into scratch buffers and then columns into the output, reusing the output's head as
 * the next level's input. Every refused condition throws ExceptionEx through refuse.
 */
#include "similarity/Wavelib.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "similarity/Wavefilt.h"
#include "similarity/Wtmath.h"

#include <algorithm>

namespace {

// Throws ExceptionEx with this file, the caller's line and function, and an optional dump; being
// noreturn, callers need nothing after it.
[[noreturn]] void refuse(const QString& message, int32_t line, const char* function, const QString& dump = {})
{
    throw ExceptionEx(ZT_SOURCE_FILE, line, QString::fromLatin1(function), message, LOG_ERROR, dump, -1);
}

// A method is named in lower or upper case ("dwt" or "DWT").
bool isMethod(const QString& method, const char* name)
{
    // Only the all-lower or all-upper spelling matches, so "Dwt" matches neither.
    return method == QLatin1String(name) || method == QString::fromLatin1(name).toUpper();
}

} // namespace

std::unique_ptr<WaveletObject> WaveletObject::Create(const QString& name)
{
    // An unknown name must not size the filters.
    if (WaveletFilterLength(name) < 0)
        refuse(QStringLiteral("Filter Not in Database"), __LINE__, __func__, QStringLiteral("Name=") + name);
    auto wave = std::make_unique<WaveletObject>();
    wave->Name = name;
    // FilterLength is the count WaveletFilterCoefficients returns while it fills Lpd, Hpd, Lpr and
    // Hpr.
    wave->FilterLength = WaveletFilterCoefficients(name, wave->Lpd, wave->Hpd, wave->Lpr, wave->Hpr);
    return wave;
}

std::unique_ptr<Wavelet2DTransform> Wavelet2DTransform::Create(const WaveletObject& wave, const QString& method,
                                                               int32_t rows, int32_t cols, int32_t levels)
{
    // The smaller limit of the two sides wins: with a filter of length 4, 64 rows allow
    // floor(log2(64 / 3)) = 4 levels and 32 columns allow floor(log2(32 / 3)) = 3, so maxLevels is
    // 3.
    const int32_t maxLevels = std::min(WaveletMaxLevel(rows, wave.FilterLength),
                                       WaveletMaxLevel(cols, wave.FilterLength));
    // The level limit is checked before levels >= 1, so a side too short for any level (maxLevels
    // -1) reports the iteration message even for levels 0.
    if (levels > maxLevels)
        refuse(QStringLiteral("Error - The Signal Can only be iterated %1 times using this wavelet. Exiting")
                   .arg(maxLevels),
               __LINE__, __func__);
    if (levels < 1)
        refuse(QStringLiteral("Error : J should be >= 1"), __LINE__, __func__);
    if (isMethod(method, "swt")) {
        if (!IsMultipleOfPow2(rows, levels) || !IsMultipleOfPow2(cols, levels))
            refuse(QStringLiteral("For SWT data rows and columns must be a multiple of 2^J."), __LINE__, __func__);
    } else if (isMethod(method, "modwt")) {
        const bool orthogonal = wave.Name.contains(QLatin1String("haar")) || wave.Name.contains(QLatin1String("db"))
            || wave.Name.contains(QLatin1String("sym")) || wave.Name.contains(QLatin1String("coif"));
        if (!orthogonal)
            refuse(QStringLiteral("MODWT is only implemented for orthogonal wavelet families - db, sym and coif"),
                   __LINE__, __func__);
    }
    // The constructor is private, so std::make_unique cannot reach it; the object is built with
    // new inside this member.
    std::unique_ptr<Wavelet2DTransform> t(new Wavelet2DTransform());
    t->Wave = &wave;
    t->Method = method;
    t->Rows = rows;
    t->Cols = cols;
    t->Levels = levels;
    t->MaxLevels = maxLevels;
    t->Extension = QStringLiteral("per");
    // One approximation block plus three detail blocks per level: 3 levels give 10 offsets.
    t->OffsetCount = 3 * levels + 1;
    t->LevelSizes.assign(size_t(2 * levels), 0);
    t->Offsets.assign(size_t(t->OffsetCount), 0);
    return t;
}

void Wavelet2DTransform::SetExtension(const QString& name)
{
    if (isMethod(Method, "dwt")) {
        if (name != QLatin1String("sym") && name != QLatin1String("per"))
            refuse(QStringLiteral("Signal extension can be either per or sym"), __LINE__, __func__);
    } else if (name != QLatin1String("per")) {
        refuse(QStringLiteral("Signal extension can only be per"), __LINE__, __func__);
    }
    Extension = name;
}

std::vector<double> Wavelet2DTransform::Dwt2D(const double* input)
{
    // A "sym" extension that SetExtension accepts for "dwt" is refused here, before anything is
    // sized.
    if (Extension != QLatin1String("per"))
        refuse(QStringLiteral("Only the periodic extension is built"), __LINE__, __func__,
               QStringLiteral("Extension=") + Extension);
    const int32_t j = Levels;
    // Level sizes, each level halving both sides and rounding up.
    std::vector<int32_t> levelRows(size_t(j) + 1);
    std::vector<int32_t> levelCols(size_t(j) + 1);
    levelRows[0] = Rows;
    levelCols[0] = Cols;
    int64_t detailCells = 0;
    for (int32_t level = 1; level <= j; ++level) {
        // Rounding up keeps an odd side's last value: 7 rows give 4, then 2.
        levelRows[size_t(level)] = (levelRows[size_t(level) - 1] + 1) / 2;
        levelCols[size_t(level)] = (levelCols[size_t(level) - 1] + 1) / 2;
        detailCells += int64_t(levelRows[size_t(level)]) * levelCols[size_t(level)];
        // The deepest level lands at index 0: for 7 x 5 and j = 2, levels 1 and 2 are 4 x 3 and 2
        // x 2, so LevelSizes becomes 2, 2, 4, 3.
        LevelSizes[size_t(2 * (j - level))] = levelRows[size_t(level)];
        LevelSizes[size_t(2 * (j - level) + 1)] = levelCols[size_t(level)];
    }
    const int64_t approxCells = int64_t(levelRows[size_t(j)]) * levelCols[size_t(j)];
    // For that 7 x 5 example the detail cells are 12 + 4 = 16 and the approximation 4, so 3 * 16 +
    // 4 = 52 coefficients.
    OutputLength = int32_t(3 * detailCells + approxCells);
    std::vector<double> out(size_t(OutputLength), 0.0);

    // Block starts: the approximation, then LH, HL, HH from the deepest level.
    int32_t offset = int32_t(approxCells);
    Offsets[0] = 0;
    std::vector<int32_t> lhOffset(size_t(j) + 1);
    for (int32_t level = j; level >= 1; --level) {
        const int32_t cells = levelRows[size_t(level)] * levelCols[size_t(level)];
        lhOffset[size_t(level)] = offset;
        for (int32_t block = 0; block < 3; ++block) {
            // Continuing the example, Offsets becomes 0 for the approximation, 4, 8, 12 for level
            // 2's LH, HL, HH, then 16, 28, 40 for level 1; lhOffset keeps each level's first
            // detail block.
            Offsets[size_t(1 + 3 * (j - level) + block)] = offset;
            offset += cells;
        }
    }

    const double* lpd = Wave->Lpd.data();
    const double* hpd = Wave->Hpd.data();
    const int32_t filterLength = Wave->FilterLength;
    std::vector<double> low;
    std::vector<double> high;
    for (int32_t level = 1; level <= j; ++level) {
        const int32_t inRows = levelRows[size_t(level) - 1];
        const int32_t inCols = levelCols[size_t(level) - 1];
        const int32_t outRows = levelRows[size_t(level)];
        const int32_t outCols = levelCols[size_t(level)];
        // From level 2 on the input is the previous approximation at the
        // start of the output; the row pass copies it out before anything
        // is written there.
        const double* in = level == 1 ? input : out.data();
        low.assign(size_t(inRows) * size_t(outCols), 0.0);
        high.assign(size_t(inRows) * size_t(outCols), 0.0);
        // The row pass halves the columns only: each input row, read with stride 1, becomes one
        // row of outCols values in low and in high.
        for (int32_t r = 0; r < inRows; ++r)
            DwtPeriodicStride(in + size_t(r) * size_t(inCols), inCols, lpd, hpd, filterLength,
                              low.data() + size_t(r) * size_t(outCols), outCols,
                              high.data() + size_t(r) * size_t(outCols), 1, 1);
        const int32_t cells = outRows * outCols;
        double* approx = out.data();
        double* lh = out.data() + lhOffset[size_t(level)];
        double* hl = lh + cells;
        double* hh = hl + cells;
        // Each column of low is read every outCols values and split into the approximation and LH,
        // each column of high into HL and HH. The approximation is written at the output's start
        // with rows of outCols values, exactly the layout the next level reads as its input.
        for (int32_t c = 0; c < outCols; ++c) {
            DwtPeriodicStride(low.data() + c, inRows, lpd, hpd, filterLength, approx + c, outRows, lh + c, outCols,
                              outCols);
            DwtPeriodicStride(high.data() + c, inRows, lpd, hpd, filterLength, hl + c, outRows, hh + c, outCols,
                              outCols);
        }
    }
    return out;
}
