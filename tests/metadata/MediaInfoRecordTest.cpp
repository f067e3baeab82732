#include "decode/MediaInfoRecord.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaInfoRecord, StartsWithEveryValueUnknownAndNoBit)
{
    const MediaInfoRecord record;
    EXPECT_EQ(record.Width, 0);
    EXPECT_EQ(record.Height, 0);
    EXPECT_EQ(record.Duration, 0u);
    EXPECT_EQ(record.Latitude, -32768.0f);
    EXPECT_EQ(record.Longitude, -32768.0f);
    EXPECT_EQ(record.Altitude, -32768);
    EXPECT_EQ(record.Rotation, 32767);
    EXPECT_EQ(record.Date, 0u);
    EXPECT_TRUE(record.CameraModel.isEmpty());
    EXPECT_TRUE(record.Title.isEmpty());
    EXPECT_EQ(record.Cover, nullptr);
    EXPECT_EQ(record.Available, 0u);
}

TEST(MediaInfoRecord, OrientationCodesAndAnglesConvertBothWays)
{
    struct Case {
        uint8_t code;
        int32_t angle;
        int32_t signedAngle;
        bool quarter;
    };
    const Case cases[] = {
        {1, 0, 0, false},    {2, 0, 0, false}, {3, 180, 180, false}, {4, 0, 0, false}, {5, 0, 0, false},
        {6, 270, -90, true}, {7, 0, 0, false}, {8, 90, 90, true},    {0, 0, 0, false}, {9, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(OrientationToAngle(c.code, false), c.angle);
        EXPECT_EQ(OrientationToAngle(c.code, true), c.signedAngle);
        EXPECT_EQ(IsOrientation90or270(c.code), c.quarter);
    }

    EXPECT_EQ(AngleToOrientation(0), 1);
    EXPECT_EQ(AngleToOrientation(90), 8);
    EXPECT_EQ(AngleToOrientation(180), 3);
    EXPECT_EQ(AngleToOrientation(270), 6);
    EXPECT_EQ(AngleToOrientation(-90), 6);
    EXPECT_EQ(AngleToOrientation(32767), 1);
    EXPECT_EQ(AngleToOrientation(-270), 1);
    EXPECT_EQ(AngleToOrientation(45), 1);

    EXPECT_TRUE(IsRotation90or270(90));
    EXPECT_TRUE(IsRotation90or270(270));
    EXPECT_TRUE(IsRotation90or270(-90));
    EXPECT_FALSE(IsRotation90or270(180));
    EXPECT_FALSE(IsRotation90or270(-270));
    EXPECT_FALSE(IsRotation90or270(0));
    EXPECT_FALSE(IsRotation90or270(32767));
}

} // namespace
