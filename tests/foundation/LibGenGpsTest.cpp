/*
 * Checks GpsDistance, which answers metres along the Earth's surface, and ParseGpsCoordinates,
 * which reads a latitude and longitude pair from text and answers 0 on success or 1 on failure,
 * setting both outputs to 0 when it fails.
 */
#include "foundation/LibGenGps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LibGenGps, DistanceIsHaversineAndNeverNaN)
{
    EXPECT_EQ(GpsDistance(48.8566f, 2.3522f, 48.8566f, 2.3522f), 0.0f);
    // One degree along a meridian or the equator: 6371000 m × π / 180 ≈ 111195 m.
    EXPECT_NEAR(GpsDistance(10.0f, 20.0f, 11.0f, 20.0f), 111195.0f, 2.0f);
    EXPECT_NEAR(GpsDistance(0.0f, 0.0f, 0.0f, 1.0f), 111195.0f, 2.0f);
    // Nearly opposite points: in single precision a rounds to just above 1.
    struct Case {
        float lat1, lon1, lat2, lon2;
    } const opposite[] = {
        {84.2870941f, 108.992706f, -84.2870941f, -71.0072937f},
        {-39.5200806f, -19.391571f, 39.5200806f, 160.608429f},
        {0.0f, 0.0f, 0.0f, 180.0f},
    };
    for (const Case& c : opposite) {
        const float d = GpsDistance(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_FALSE(std::isnan(d)) << c.lat1 << "," << c.lon1;
        // Half the circumference, π × 6371000 ≈ 20015086 m.
        EXPECT_NEAR(d, 20015100.0f, 2000.0f) << c.lat1 << "," << c.lon1;
    }
}

TEST(LibGenGps, ParsesPositionsAsWritten)
{
    struct Case {
        const char* text;
        int32_t result;
        float latitude, longitude;
    } const cases[] = {
        {"48.8566, 2.3522", 0, 48.8566f, 2.3522f},
        {"48,8566 2,3522", 0, 48.8566f, 2.3522f},
        {"  -33.8688,151.2093 ", 0, -33.8688f, 151.2093f},
        {"+1 -179", 0, 1.0f, -179.0f},
        {"95 10", 0, 95.0f, 10.0f},
        {"123.4 10", 1, 0.0f, 0.0f},
        {"48.8566; 2.3522", 1, 0.0f, 0.0f},
        {"48.8566", 1, 0.0f, 0.0f},
        {"48.8566 2.3522 7", 1, 0.0f, 0.0f},
        {"\u0664\u0668 2", 1, 0.0f, 0.0f},
        {"", 1, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float latitude = -1.0f, longitude = -1.0f;
        EXPECT_EQ(ParseGpsCoordinates(QString::fromUtf8(c.text), &latitude, &longitude), c.result) << c.text;
        EXPECT_FLOAT_EQ(latitude, c.latitude) << c.text;
        EXPECT_FLOAT_EQ(longitude, c.longitude) << c.text;
    }
    float latitude = -1.0f;
    // The output pointers are optional: with only latitude given, or none, parsing still answers
    // 0.
    EXPECT_EQ(ParseGpsCoordinates(QStringLiteral("1 2"), &latitude), 0);
    EXPECT_EQ(ParseGpsCoordinates(QStringLiteral("1 2")), 0);
    EXPECT_FLOAT_EQ(latitude, 1.0f);
}

} // namespace
