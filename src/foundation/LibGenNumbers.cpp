#include "foundation/LibGenNumbers.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace {

// Sign, digits with at most one ".", optional exponent; blanks around are
// allowed. Nothing else (no "inf", "nan", hexadecimal or group separators),
// as a user would type a number.
std::optional<float> parseDotNumber(const QString& text)
{
    QString work = text.trimmed();
    work.replace(QLatin1Char(','), QLatin1Char('.'));
    const QByteArray bytes = work.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();

    const char* start = p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    bool digits = false;
    while (p != end && *p >= '0' && *p <= '9')
        ++p, digits = true;
    if (p != end && *p == '.') {
        ++p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p, digits = true;
    }
    if (!digits)
        return std::nullopt;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || *p < '0' || *p > '9')
            return std::nullopt;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (p != end)
        return std::nullopt;

    // from_chars takes no "+" and never looks at the locale.
    if (*start == '+')
        ++start;
    double value = 0;
    const auto [last, error] = std::from_chars(start, end, value);
    if (error != std::errc() || last != end)
        return std::nullopt;
    const float single = static_cast<float>(value);
    if (!std::isfinite(single))
        return std::nullopt;
    return single;
}

} // namespace

float StrToFloatDot(const QString& text)
{
    if (const std::optional<float> value = parseDotNumber(text))
        return *value;
    throw ExceptionEx(QStringLiteral("LibGen"), __LINE__, QStringLiteral("StrToFloatDot"),
                      QStringLiteral("'%1' is not a valid floating point value").arg(text), LOG_ERROR, QString(), -1);
}

float StrToFloatDefDot(const QString& text, float fallback)
{
    return parseDotNumber(text).value_or(fallback);
}

namespace {

template <typename Pair, typename Result>
Result interpolate(float x, std::span<const Pair> table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (!(Result(table[i].x) >= Result(x)))
            continue;
        if (i == 0)
            return Result(table[0].y);
        const Pair& a = table[i - 1];
        const Pair& b = table[i];
        return Result(a.y) + (Result(b.y) - Result(a.y)) / (Result(b.x) - Result(a.x)) * (Result(x) - Result(a.x));
    }
    return table.empty() ? Result(0) : Result(table.back().y);
}

} // namespace

float InterpolateFloatTable(float x, std::span<const TFloatPair> table)
{
    return interpolate<TFloatPair, float>(x, table);
}

double InterpolateIntTable(float x, std::span<const TIntPair> table)
{
    return interpolate<TIntPair, double>(x, table);
}

double InterpolateLinear(float x, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (double(x) <= x0)
        return y0;
    if (double(x) >= x1)
        return y1;
    return (double(y1) - y0) / (double(x1) - x0) * (double(x) - x0) + y0;
}
