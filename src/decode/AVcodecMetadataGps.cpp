/*
 * Turns a GPS text into latitude and longitude. It first tries the "degrees N/S, degrees E/W" form
 * and then falls back to two signed decimal numbers. On success the altitude is set to 0; on
 * failure the outputs are left as they were.
 */
#include "decode/AVcodecMetadata.h"

#include "foundation/LibGenNumbers.h"

#include <QRegularExpression>

bool ParseGpsText(const QString& text, float& latitude, float& longitude, int16_t& altitude)
{
    // Texts of three characters or fewer, such as "1,2", are rejected before any match is tried.
    if (text.size() <= 3)
        return false;
    // Hemispheres first: the signed form, backtracking, would split the
    // "48.85" of "48.85 N, 2.29 E" into 48.8 and 5.
    static const QRegularExpression hemispheres(
        QStringLiteral("([0-9]+(?:\\.[0-9]+)?)\\s*([NS])\\s*,\\s*([0-9]+(?:\\.[0-9]+)?)\\s*([EW])"));
    static const QRegularExpression signedDegrees(QStringLiteral("([+-]?\\d+(?:\\.\\d+)?)[,\\s]*([+-]?\\d+(?:\\.\\d+)?)"));
    QRegularExpressionMatch match = hemispheres.match(text);
    if (match.hasMatch()) {
        latitude = StrToFloatDot(match.captured(1));
        // South and west turn the unsigned degrees negative, so "10 S, 20 W" gives -10 and -20.
        if (match.captured(2) == QLatin1String("S"))
            latitude = -latitude;
        longitude = StrToFloatDot(match.captured(3));
        if (match.captured(4) == QLatin1String("W"))
            longitude = -longitude;
        altitude = 0;
        return true;
    }
    match = signedDegrees.match(text);
    if (!match.hasMatch())
        return false;
    // In this form the signs are read from the numbers themselves, so "-33.9, 151.2" keeps
    // latitude -33.9.
    latitude = StrToFloatDot(match.captured(1));
    longitude = StrToFloatDot(match.captured(2));
    altitude = 0;
    return true;
}
