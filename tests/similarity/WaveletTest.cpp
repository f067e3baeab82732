#include "similarity/Wavefilt.h"
#include "similarity/Waveletlib.h"
#include "similarity/Wavelib.h"
#include "similarity/Wtmath.h"

#include "foundation/ExceptionEx.h"
#include "similarity/ReferenceData.h"
#include "sysinfo/QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>

namespace {

QString refusal(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ExceptionEx& e) {
        return e.Message;
    }
    return QStringLiteral("(accepted)");
}

TEST(Wavelib, Db2FiltersAndUnknownNames)
{
    EXPECT_EQ(WaveletFilterLength(QStringLiteral("db2")), 4);
    std::vector<double> lpd, hpd, lpr, hpr;
    ASSERT_EQ(WaveletFilterCoefficients(QStringLiteral("db2"), lpd, hpd, lpr, hpr), 4);
    const double h0 = (1 + std::sqrt(3.0)) / (4 * std::sqrt(2.0));
    const double h3 = (1 - std::sqrt(3.0)) / (4 * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(lpd[3], h0);
    EXPECT_DOUBLE_EQ(lpd[0], h3);
    for (size_t l = 0; l < 4; ++l) {
        EXPECT_EQ(lpr[l], lpd[3 - l]) << l;
        EXPECT_EQ(hpd[l], (l % 2 == 0 ? -1 : 1) * lpr[l]) << l;
        EXPECT_EQ(hpr[l], (l % 2 == 0 ? 1 : -1) * lpd[l]) << l;
    }
    EXPECT_NEAR(std::accumulate(lpd.begin(), lpd.end(), 0.0), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(std::accumulate(hpd.begin(), hpd.end(), 0.0), 0.0, 1e-15);

    for (const char* name : {"db39", "xyz", "bior2.2", ""}) {
        EXPECT_EQ(WaveletFilterLength(QString::fromLatin1(name)), -1) << name;
        EXPECT_EQ(refusal([&] { WaveletObject::Create(QString::fromLatin1(name)); }),
                  QStringLiteral("Filter Not in Database"))
            << name;
    }
}

// Every failed check answers an error; none ends the process.
TEST(Wavelib, CreationChecksRefuseWithTheLibraryMessages)
{
    const auto db2 = WaveletObject::Create(QStringLiteral("db2"));
    WaveletObject biorthogonal = *db2;
    biorthogonal.Name = QStringLiteral("bior2.2");
    const struct {
        const WaveletObject* wave;
        const char* method;
        int32_t rows, cols, levels;
        QString message;
    } cases[] = {
        {db2.get(), "modwt", 24, 24, 3, QStringLiteral("(accepted)")},
        {db2.get(), "modwt", 24, 24, 4,
         QStringLiteral("Error - The Signal Can only be iterated 3 times using this wavelet. Exiting")},
        {db2.get(), "modwt", 24, 48, 4,
         QStringLiteral("Error - The Signal Can only be iterated 3 times using this wavelet. Exiting")},
        {db2.get(), "dwt", 24, 24, 0, QStringLiteral("Error : J should be >= 1")},
        {&biorthogonal, "modwt", 24, 24, 3,
         QStringLiteral("MODWT is only implemented for orthogonal wavelet families - db, sym and coif")},
        {&biorthogonal, "dwt", 24, 24, 3, QStringLiteral("(accepted)")},
        {db2.get(), "SWT", 24, 24, 3, QStringLiteral("(accepted)")},
        {db2.get(), "swt", 24, 36, 3, QStringLiteral("For SWT data rows and columns must be a multiple of 2^J.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal([&] {
                      Wavelet2DTransform::Create(*c.wave, QString::fromLatin1(c.method), c.rows, c.cols, c.levels);
                  }),
                  c.message)
            << c.method << " " << c.rows << "x" << c.cols << " J=" << c.levels;

    const auto modwt = Wavelet2DTransform::Create(*db2, QStringLiteral("modwt"), 24, 24, 3);
    EXPECT_EQ(modwt->MaxLevels, 3);
    EXPECT_EQ(refusal([&] { modwt->SetExtension(QStringLiteral("sym")); }),
              QStringLiteral("Signal extension can only be per"));
    EXPECT_EQ(modwt->Extension, QStringLiteral("per"));
    const auto dwt = Wavelet2DTransform::Create(*db2, QStringLiteral("dwt"), 24, 24, 3);
    EXPECT_EQ(refusal([&] { dwt->SetExtension(QStringLiteral("sym")); }), QStringLiteral("(accepted)"));
    EXPECT_EQ(refusal([&] { dwt->SetExtension(QStringLiteral("zpd")); }),
              QStringLiteral("Signal extension can be either per or sym"));
}

TEST(Wavelib, MaxLevelOfSizes)
{
    EXPECT_EQ(WaveletMaxLevel(24, 4), 3);
    EXPECT_EQ(WaveletMaxLevel(23, 4), 2);
    EXPECT_EQ(WaveletMaxLevel(3, 4), 0);
    EXPECT_EQ(WaveletMaxLevel(2, 4), -1);
}

TEST(Wavelib, ConstantGridGivesEightTimesItsValueAndNoDetail)
{
    const auto wave = WaveletObject::Create(QStringLiteral("db2"));
    const auto t = Wavelet2DTransform::Create(*wave, QStringLiteral("modwt"), 24, 24, 3);
    const double v = 517.0;
    const std::vector<double> grid(576, v);
    const std::vector<double> out = t->Dwt2D(grid.data());
    ASSERT_EQ(out.size(), 576u);
    EXPECT_EQ(t->OutputLength, 576);
    EXPECT_EQ(t->LevelSizes, (std::vector<int32_t>{3, 3, 6, 6, 12, 12}));
    EXPECT_EQ(t->Offsets, (std::vector<int32_t>{0, 9, 18, 27, 36, 72, 108, 144, 288, 432}));
    for (size_t i = 0; i < 576; ++i)
        ASSERT_NEAR(out[i], i < 9 ? 8 * v : 0.0, 1e-9 * v) << i;
}

// The reference follows the same formula in numpy (and PyWavelets'
// periodization mode gives the same values, see the script's notes).
TEST(Wavelib, ImpulseGridsEqualTheReference)
{
    const auto wave = WaveletObject::Create(QStringLiteral("db2"));
    const auto t = Wavelet2DTransform::Create(*wave, QStringLiteral("modwt"), 24, 24, 3);
    for (const auto& [r, c] : {std::pair{0, 0}, {5, 7}, {23, 23}, {12, 1}}) {
        const std::vector<double>& ref =
            similaritytest::ReferenceArray("wavelet_impulse_" + std::to_string(r) + "_" + std::to_string(c));
        ASSERT_EQ(ref.size(), 576u);
        std::vector<double> grid(576, 0.0);
        grid[size_t(r * 24 + c)] = 1000.0;
        const std::vector<double> out = t->Dwt2D(grid.data());
        for (size_t i = 0; i < 576; ++i)
            ASSERT_NEAR(out[i], ref[i], 1e-10) << r << "," << c << " coefficient " << i;
    }
}

// Lengths the fingerprint never meets stay inside the signal.
TEST(Wavelib, OddAndTinyLengthsWrapInsideTheSignal)
{
    const double lpd[] = {1, 10, 100, 1000};
    const double hpd[] = {0, 0, 0, 0};
    const double x[] = {1, 2, 3};
    double approx[2] = {}, detail[2] = {};
    DwtPeriodicStride(x, 3, lpd, hpd, 4, approx, 2, detail, 1, 1);
    // t = 2i + 2: i = 0 reads x[2], x[1], x[0], x[2]; i = 1 reads x[1], x[0], x[2], x[1].
    EXPECT_EQ(approx[0], 3 + 20 + 100 + 3000);
    EXPECT_EQ(approx[1], 2 + 10 + 300 + 2000);
    const double one[] = {7};
    DwtPeriodicStride(one, 1, lpd, hpd, 4, approx, 1, detail, 1, 1);
    EXPECT_EQ(approx[0], 7 * 1111.0);
}

TEST(Waveletlib, RegionSums)
{
    WaveletGridTransform transform(24, 24, 3);
    EXPECT_EQ(transform.RegionSum({0, 0, 8, 0}), 0) << "before any transform";

    sMatrixI grid(24, 24);
    for (int32_t& v : grid.Cells())
        v = 300;
    transform.SetInput(grid);
    transform.Transform();
    EXPECT_NEAR(double(transform.RegionSum({0, 0, 8, 0})), 72 * 300.0, 1e-9);
    for (const TWaveletRegion region : {TWaveletRegion{9, 0, 11, 0}, {18, 0, 23, 0}, {0, 1, 11, 1}, {0, 2, 3, 4},
                                        {4, 2, 8, 3}, {0, 6, 23, 23}})
        EXPECT_NEAR(double(transform.RegionSum(region)), 0.0, 1e-9) << region.FirstCol << "," << region.FirstRow;
    EXPECT_EQ(transform.RegionSum({5, 0, 4, 0}), 0) << "empty rectangle";
    EXPECT_EQ(transform.RegionSum({-3, -2, 8, 0}), transform.RegionSum({0, 0, 8, 0})) << "clipped";
    EXPECT_EQ(transform.RegionSum({20, 20, 40, 40}), transform.RegionSum({20, 20, 23, 23})) << "clipped";

    // A second grid replaces the first entirely.
    sMatrixI other(24, 24);
    for (int32_t i = 0; i < 576; ++i)
        other.Cells()[size_t(i)] = (i * 7919) % 1000;
    transform.SetInput(other);
    transform.Transform();
    WaveletGridTransform fresh(24, 24, 3);
    fresh.SetInput(other);
    fresh.Transform();
    ASSERT_EQ(transform.Coefficients().size(), 576u);
    for (size_t i = 0; i < 576; ++i)
        ASSERT_EQ(transform.Coefficients()[i], fresh.Coefficients()[i]) << i;
}

} // namespace
