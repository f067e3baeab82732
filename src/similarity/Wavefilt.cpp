/*
 * Serves the db2 filters of the wavelet library from their closed form; any other name gets -1.
 */
#include "similarity/Wavefilt.h"

#include <cmath>

namespace {

const QString kDb2 = QStringLiteral("db2");

} // namespace

int32_t WaveletFilterLength(const QString& name)
{
    return name == kDb2 ? 4 : -1;
}

int32_t WaveletFilterCoefficients(const QString& name, std::vector<double>& lpd, std::vector<double>& hpd,
                                  std::vector<double>& lpr, std::vector<double>& hpr)
{
    if (name != kDb2)
        return -1;
    // The db2 scaling filter h0..h3 = (1 + s3, 3 + s3, 3 - s3, 1 - s3) / 4 s2.
    const double s3 = std::sqrt(3.0);
    const double d = 4.0 * std::sqrt(2.0);
    const double h0 = (1.0 + s3) / d;
    const double h1 = (3.0 + s3) / d;
    const double h2 = (3.0 - s3) / d;
    const double h3 = (1.0 - s3) / d;
    // Each high-pass filter is its low-pass reversed with alternating signs, and the decomposition
    // pair is the reconstruction pair reversed.
    lpd = {h3, h2, h1, h0};
    hpd = {-h0, h1, -h2, h3};
    lpr = {h0, h1, h2, h3};
    hpr = {h3, -h2, h1, -h0};
    return 4;
}
