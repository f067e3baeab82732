#include "foundation/LibGenGps.h"

#include "foundation/LibGenNumbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

float GpsDistance(float latitude1, float longitude1, float latitude2, float longitude2)
{
    constexpr float kDegToRad = 0.0174533f;
    constexpr float kHalf = 0.5f;
    constexpr float kEarthRadius = 6371000.0f;

    const float lat1 = latitude1 * kDegToRad;
    const float lat2 = latitude2 * kDegToRad;
    const float dLat = (latitude2 - latitude1) * kDegToRad;
    const float dLon = (longitude2 - longitude1) * kDegToRad;
    const float sinLat = std::sin(dLat * kHalf);
    const float sinLon = std::sin(dLon * kHalf);
    float a = sinLat * sinLat + std::cos(lat1) * std::cos(lat2) * sinLon * sinLon;
    // Rounding can push a just past 1 for nearly opposite points, and
    // sqrt(1 - a) would then be NaN and fail every distance test.
    a = std::clamp(a, 0.0f, 1.0f);
    return 2.0f * std::atan2(std::sqrt(a), std::sqrt(1.0f - a)) * kEarthRadius;
}

int32_t ParseGpsCoordinates(const QString& text, float* latitude, float* longitude)
{
    // [0-9] rather than \d: Qt matches \d against every Unicode digit, which
    // the number conversion would then read as 0.
    static const QRegularExpression position(
        QStringLiteral(R"(^\s*([+-]?[0-9]{1,2}(?:[.,][0-9]+)?)(?:\s+|\s*,\s*)([+-]?[0-9]{1,3}(?:[.,][0-9]+)?)\s*$)"));
    const QRegularExpressionMatch match = position.match(text);
    const bool found = match.hasMatch();
    if (latitude)
        *latitude = found ? StrToFloatDefDot(match.captured(1), 0.0f) : 0.0f;
    if (longitude)
        *longitude = found ? StrToFloatDefDot(match.captured(2), 0.0f) : 0.0f;
    return found ? 0 : 1;
}
