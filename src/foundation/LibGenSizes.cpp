#include "foundation/LibGenSizes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A non-negative value written fixed-point with `decimals` digits after ".",
// rounded half up once, at 7 significant digits or at the last decimal,
// whichever comes first; places beyond the 7th digit read 0.
QString fixedText(double value, int32_t decimals)
{
    constexpr int kPrecision = 7;
    decimals = std::clamp(decimals, 0, 18);

    // The exact decimal digits of the value (the inputs are floats, whose
    // expansion is far shorter than this). to_chars, unlike printf, never
    // takes the user's decimal separator, which Qt installs at start.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, 40);
    *written.ptr = '\0';
    std::string digits;
    digits += buffer[0];
    const char* p = buffer + 2;
    while (*p >= '0' && *p <= '9')
        digits += *p++;
    int intDigits = std::atoi(p + 1) + 1; // digits before the point
    if (value == 0)
        digits.clear(), intDigits = 1;

    const int keep = std::min(kPrecision, intDigits + decimals);
    if (keep < int(digits.size())) {
        const bool up = keep >= 0 && digits[size_t(keep)] >= '5';
        digits.resize(size_t(std::max(keep, 0)));
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0)
                ++digits[size_t(i)];
            else
                digits.insert(digits.begin(), '1'), ++intDigits;
        }
    }

    const auto digitAt = [&](int k) { return k >= 0 && k < int(digits.size()) ? digits[size_t(k)] : '0'; };
    QString text;
    if (intDigits <= 0)
        text += QLatin1Char('0');
    for (int k = 0; k < intDigits; ++k)
        text += QLatin1Char(digitAt(k));
    if (decimals > 0) {
        text += QLatin1Char('.');
        for (int j = 0; j < decimals; ++j)
            text += QLatin1Char(digitAt(intDigits + j));
    }
    return text;
}

uint64_t magnitude(int64_t value)
{
    return value < 0 ? 0 - uint64_t(value) : uint64_t(value);
}

QString withSign(int64_t value, const QString& text)
{
    return value < 0 ? QLatin1Char('-') + text : text;
}

} // namespace

QString FormatByteSize(int64_t count, int32_t decimals, const QString& separator)
{
    const uint64_t m = magnitude(count);
    if (m == 0)
        return QLatin1Char('0') + separator + QLatin1Char('K');
    if (m <= 1023)
        return withSign(count, QString::number(m) + separator);

    char letter;
    float factor;
    if (m <= 0xFFFFF)
        letter = 'K', factor = 0x1p-10f;
    else if (m <= 0x3FFFFFFF)
        letter = 'M', factor = 0x1p-20f;
    else if (m < (uint64_t(1) << 40))
        letter = 'G', factor = 0x1p-30f;
    else if (m < (uint64_t(1) << 50))
        letter = 'T', factor = 0x1p-40f;
    else
        letter = 'P', factor = 0x1p-50f;
    const float scaled = static_cast<float>(m) * factor;
    return withSign(count, fixedText(scaled, decimals) + separator + QLatin1Char(letter));
}

QString FormatMetricValue(int64_t value, int32_t decimals, const QString& separator)
{
    const uint64_t m = magnitude(value);
    if (m == 0)
        return QLatin1Char('0') + separator + QLatin1Char('k');
    if (m <= 999)
        return withSign(value, QString::number(m) + separator);

    char letter;
    double divisor;
    if (m <= 999'999)
        letter = 'k', divisor = 1e3;
    else if (m <= 999'999'999)
        letter = 'M', divisor = 1e6;
    else if (m < 1'000'000'000'000)
        letter = 'G', divisor = 1e9;
    else if (m < 1'000'000'000'000'000)
        letter = 'T', divisor = 1e12;
    else
        letter = 'P', divisor = 1e15;
    const float scaled = static_cast<float>(static_cast<double>(m) / divisor);
    return withSign(value, fixedText(scaled, decimals) + separator + QLatin1Char(letter));
}

void SplitByteSizeUnit(int64_t count, int32_t& value, int32_t& index)
{
    const uint64_t x = uint64_t(count);
    if (x == 0) {
        value = 0;
        index = 0;
        return;
    }
    // Slightly more than ln 1024, so an exact power of 1024 stays below.
    index = int32_t(std::log(double(x)) / 6.93147182);
    value = int32_t(x >> (10 * index));
}

QString GroupThousands(const QString& digits, const QString& separator)
{
    const qsizetype signLength =
        !digits.isEmpty() && (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+')) ? 1 : 0;
    QString result = digits;
    const qsizetype length = digits.size() - signLength;
    // Inserting from the right keeps the positions on the left valid.
    for (qsizetype group = 3; group <= 15 && length > group; group += 3)
        result.insert(digits.size() - group, separator);
    return result;
}
