#include "metadata/MediaInfoPropertyValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PropertyValues, Iso6709GivesEachCoordinateOnlyWhenReadWhole)
{
    struct Case {
        const char* text;
        std::optional<double> latitude, longitude, altitude;
    };
    const Case cases[] = {
        {"+48.8583+002.2945+35.000/", 48.8583, 2.2945, 35.0},
        {"-33.8568+151.2153/", -33.8568, 151.2153, std::nullopt},
        {"+40.6894-074.0445-12.7/", 40.6894, -74.0445, -12.7},
        {"+4851.498+00217.670/", 48.8583, 2.29450, std::nullopt},     // DDMM.MMM
        {"+485129.6+0021740.2/", 48.858222, 2.294500, std::nullopt},  // DDMMSS.S
        {"+48.8583/", 48.8583, std::nullopt, std::nullopt},           // no longitude
        {"+48.8583+/", 48.8583, std::nullopt, std::nullopt},          // a sign without digits
        {"+48.8583+2.x/", 48.8583, std::nullopt, std::nullopt},       // a cut longitude
        {"+91.0000+002.0000/", std::nullopt, 2.0, std::nullopt},      // no such latitude
        {"+4870.00+00200.00/", std::nullopt, 2.0, std::nullopt},      // 70 minutes
        {"48.8583+002.2945/", std::nullopt, std::nullopt, std::nullopt},
        {"+.5+002.0/", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TIso6709 p = ParseIso6709(QString::fromLatin1(c.text));
        ASSERT_EQ(p.Latitude.has_value(), c.latitude.has_value());
        ASSERT_EQ(p.Longitude.has_value(), c.longitude.has_value());
        ASSERT_EQ(p.Altitude.has_value(), c.altitude.has_value());
        if (c.latitude) {
            EXPECT_NEAR(*p.Latitude, *c.latitude, 1e-5);
        }
        if (c.longitude) {
            EXPECT_NEAR(*p.Longitude, *c.longitude, 1e-5);
        }
        if (c.altitude) {
            EXPECT_DOUBLE_EQ(*p.Altitude, *c.altitude);
        }
    }
}

TEST(PropertyValues, AltitudeIsCutTowardZeroWithinSixteenBits)
{
    EXPECT_EQ(AltitudeToInt16(35.9), 35);
    EXPECT_EQ(AltitudeToInt16(-12.7), -12);
    EXPECT_EQ(AltitudeToInt16(32767.9), 32767);
    EXPECT_EQ(AltitudeToInt16(-32768.5), -32768);
    EXPECT_EQ(AltitudeToInt16(40000.0), -32768);
    EXPECT_EQ(AltitudeToInt16(-40000.0), -32768);
    EXPECT_EQ(AltitudeToInt16(std::numeric_limits<double>::quiet_NaN()), -32768);
    EXPECT_EQ(AltitudeToInt16(std::numeric_limits<double>::infinity()), -32768);
}

TEST(PropertyValues, TrackAndYearTakeTheLeadingInteger)
{
    EXPECT_EQ(LeadingInteger(QStringLiteral("3/12")), 3);
    EXPECT_EQ(LeadingInteger(QStringLiteral("07")), 7);
    EXPECT_EQ(LeadingInteger(QStringLiteral("2019-05-01")), 2019);
    EXPECT_EQ(LeadingInteger(QStringLiteral("65535")), 65535);
    EXPECT_EQ(LeadingInteger(QStringLiteral("65536")), std::nullopt);
    EXPECT_EQ(LeadingInteger(QStringLiteral("99999999999999999999")), std::nullopt);
    EXPECT_EQ(LeadingInteger(QStringLiteral("/12")), std::nullopt);
    EXPECT_EQ(LeadingInteger(QStringLiteral("-3")), std::nullopt);
    EXPECT_EQ(LeadingInteger(QString()), std::nullopt);
}

TEST(PropertyValues, FrameRateIsPerThousandSecondsInSixteenBits)
{
    EXPECT_EQ(FrameRateField(10, 1), 10000);
    EXPECT_EQ(FrameRateField(30000, 1001), 29970);
    EXPECT_EQ(FrameRateField(120, 1), 54464); // 120000 keeps its low 16 bits
    EXPECT_EQ(FrameRateField(0, 1), std::nullopt);
    EXPECT_EQ(FrameRateField(25, 0), std::nullopt);
    EXPECT_EQ(FrameRateField(-25, 1), std::nullopt);
    EXPECT_EQ(FrameRateField(INT32_MAX, 1), uint16_t((uint64_t(INT32_MAX) * 1000) & 0xFFFF));
}

TEST(PropertyValues, ContainerDatesBecomeUtcFileTimes)
{
    // 2021-06-30 14:05:09 UTC is 1625061909 s after 1970.
    const uint64_t expected = (1625061909ULL + 11644473600ULL) * 10000000ULL;
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("2021-06-30T14:05:09.000000Z")), expected);
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("2021-06-30T14:05:09Z")), expected);
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("2021-06-30T14:05:09.250000Z")), expected + 2500000);
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("2021-06-30")), expected - 50709ULL * 10000000ULL);
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("2021-02-30T00:00:00Z")), std::nullopt);
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("yesterday")), std::nullopt);
    EXPECT_EQ(MetaDateToFileTime(QStringLiteral("20ab-06-30")), std::nullopt);
    EXPECT_EQ(MetaDateToFileTime(QString()), std::nullopt);
}

} // namespace
