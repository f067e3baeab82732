/*
 * Converts container texts and numbers into record fields. For positions, one cursor walks through
 * up to three signed numbers, and Degrees turns each coordinate into decimal degrees. Degrees
 * chooses its form from how many digits come before the point.
 */
#include "metadata/MediaInfoPropertyValues.h"

#include "foundation/ExceptionEx.h"
#include "foundation/LibGenDateTexts.h"
#include "foundation/SystemTime.h"

#include <cmath>

namespace {

// One signed ISO 6709 number from `at`: its sign, the digits before the
// decimal point and the value. False when there is none.
bool ReadSigned(const QString& text, qsizetype& at, double& value, int& integerDigits)
{
    // A number must start with an explicit sign; "48.85" without one gives nothing.
    if (at >= text.size() || (text[at] != u'+' && text[at] != u'-'))
        return false;
    const bool negative = text[at] == u'-';
    qsizetype i = at + 1;
    const qsizetype start = i;
    // isDigit alone also accepts non-ASCII digits, so only code points below 128 are counted.
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    integerDigits = int(i - start);
    if (integerDigits == 0)
        return false;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        const qsizetype fraction = i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
        // A point must be followed by a digit. "+48." fails, and `at` is left where it was,
        // because it is only moved on success.
        if (i == fraction)
            return false;
    }
    bool ok = false;
    const double magnitude = text.mid(start, i - start).toDouble(&ok);
    if (!ok)
        return false;
    value = negative ? -magnitude : magnitude;
    at = i;
    return true;
}

// Degrees from the DD(D), DD(D)MM and DD(D)MMSS forms, by the digits
// before the point; none for another digit count or minutes or seconds
// of 60 and more.
std::optional<double> Degrees(double value, int integerDigits, int degreeDigits, double limit)
{
    const double magnitude = std::fabs(value);
    double degrees = 0.0;
    // With 2 degree digits (latitude), "+48.8583" is plain degrees. "+4851.5" gives 48 + 51.5/60 =
    // 48.8583. "+485130" gives 48 + 51/60 + 30/3600 = 48.8583.
    if (integerDigits <= degreeDigits) {
        degrees = magnitude;
    } else if (integerDigits == degreeDigits + 2) {
        const double whole = std::floor(magnitude / 100.0);
        const double minutes = magnitude - whole * 100.0;
        if (minutes >= 60.0)
            return std::nullopt;
        degrees = whole + minutes / 60.0;
    } else if (integerDigits == degreeDigits + 4) {
        const double whole = std::floor(magnitude / 10000.0);
        const double minutes = std::floor((magnitude - whole * 10000.0) / 100.0);
        const double seconds = magnitude - whole * 10000.0 - minutes * 100.0;
        if (minutes >= 60.0 || seconds >= 60.0)
            return std::nullopt;
        degrees = whole + minutes / 60.0 + seconds / 3600.0;
    } else {
        return std::nullopt;
    }
    // The limit is tested on the magnitude, so a latitude of -91 is refused just like 91.
    if (degrees > limit)
        return std::nullopt;
    return value < 0 ? -degrees : degrees;
}

} // namespace

TIso6709 ParseIso6709(const QString& text)
{
    TIso6709 position;
    qsizetype at = 0;
    double value = 0.0;
    int digits = 0;
    if (!ReadSigned(text, at, value, digits))
        return position;
    // An out-of-range latitude is still consumed, so parsing goes on to the longitude and only the
    // latitude stays empty.
    position.Latitude = Degrees(value, digits, 2, 90.0);
    if (!ReadSigned(text, at, value, digits))
        return position;
    position.Longitude = Degrees(value, digits, 3, 180.0);
    // The altitude is kept as read, with no degree conversion. Anything after it, such as the
    // closing "/", is ignored.
    if (ReadSigned(text, at, value, digits))
        position.Altitude = value;
    return position;
}

int16_t AltitudeToInt16(double metres)
{
    if (!std::isfinite(metres))
        return -32768;
    // Cut toward zero: 35.9 gives 35, and -0.7 gives 0.
    const double cut = std::trunc(metres);
    if (cut < -32768.0 || cut > 32767.0)
        return -32768;
    return int16_t(cut);
}

std::optional<uint16_t> LeadingInteger(const QString& text)
{
    uint32_t value = 0;
    qsizetype i = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + uint32_t(text[i].unicode() - u'0');
        // The check runs after each digit, so the 32-bit value never exceeds 65535*10+9. "65536"
        // fails on its last digit.
        if (value > 0xFFFF)
            return std::nullopt;
    }
    if (i == 0)
        return std::nullopt;
    return uint16_t(value);
}

std::optional<uint16_t> FrameRateField(int64_t num, int64_t den)
{
    if (num <= 0 || den <= 0)
        return std::nullopt;
    // 30000/1001 gives 30000000/1001 = 29970; the fraction is dropped.
    const uint64_t milli = uint64_t(num) * 1000 / uint64_t(den);
    return uint16_t(milli & 0xFFFF);
}

std::optional<uint64_t> MetaDateToFileTime(const QString& text)
{
    SYSTEMTIME st;
    try {
        // Only ExceptionEx from the parser becomes none; any other exception reaches the caller.
        st = ParseMetaDateTime(text);
    } catch (const ExceptionEx&) {
        return std::nullopt;
    }
    FILETIME time = 0;
    // A parsed date is checked before conversion, and a failed conversion also gives none.
    if (!IsValidSystemTime(st) || !SystemTimeToFileTime(st, time))
        return std::nullopt;
    return uint64_t(time);
}
