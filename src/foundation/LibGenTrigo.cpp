/*
 * Builds the cosine and sine lookup tables of TFastTrigo. The constructor first checks the count,
 * then builds the cosine table, and the sine table is copied entirely from the cosine one. Members
 * are initialised in the order Count, CosTable, SinTable, which lets each initializer use the
 * member before it.
 */
#include "foundation/LibGenTrigo.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <cmath>

namespace {

int32_t checkedCount(int32_t count)
{
    if (count % 4 != 0)
        throw ExceptionEx(QStringLiteral("LibGen"), __LINE__, QStringLiteral("TFastTrigo"),
                          QStringLiteral("FastTrigo conceptual error!!!"), LOG_ERROR,
                          QString::number(count) + QStringLiteral(" is not devided by 4"), -1);
    // A count of 0 or below would index an empty table.
    if (count <= 0)
        throw ExceptionEx(QStringLiteral("LibGen"), __LINE__, QStringLiteral("TFastTrigo"),
                          QStringLiteral("FastTrigo conceptual error!!!"), LOG_ERROR,
                          QString::number(count) + QStringLiteral(" is not positive"), -1);
    return count;
}

std::unique_ptr<float[]> cosTable(int32_t count)
{
    constexpr double kTwoPi = 6.283185307179586;
    const int32_t q = count / 4;
    const int32_t h = count / 2;
    auto c = std::make_unique<float[]>(size_t(count));
    // Only the first quarter is evaluated. c[q] is set to exactly 0, the second quarter is the
    // negated mirror of the first, and the second half mirrors the first. For count 8: q 2, h 4,
    // c[3] = -c[1], c[4] = -c[0] = -1, c[5] = c[3], c[7] = c[1].
    for (int32_t i = 0; i < q; ++i)
        c[i] = static_cast<float>(std::cos(i * kTwoPi / count));
    c[q] = 0.0f;
    for (int32_t j = 1; j <= q; ++j)
        c[q + j] = -c[q - j];
    for (int32_t j = 1; j < h; ++j)
        c[h + j] = c[h - j];
    return c;
}

std::unique_ptr<float[]> sinTable(const float* c, int32_t count)
{
    const int32_t q = count / 4;
    const int32_t h = count / 2;
    auto s = std::make_unique<float[]>(size_t(count));
    // sin x = cos(x + 3pi/2), so the first quarter comes from the cosine's last quarter, the
    // second from its first quarter, and the second half negates the first.
    for (int32_t i = 0; i < q; ++i)
        s[i] = c[3 * q + i];
    for (int32_t i = 0; i < q; ++i)
        s[q + i] = c[i];
    for (int32_t i = 0; i < h; ++i)
        s[h + i] = -s[i];
    return s;
}

} // namespace

TFastTrigo::TFastTrigo(int32_t count)
    : Count(checkedCount(count))
    , CosTable(cosTable(Count))
    , SinTable(sinTable(CosTable.get(), Count))
{
}
