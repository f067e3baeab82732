#include "platform/LocalTime.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

using zt::test::ScopedTimeZone;

constexpr int64_t kJanuary15Noon2024 = 1705320000;
constexpr int64_t kJuly15Noon2024 = 1721044800;

// Each date takes the offset in force on it, not today's.
TEST(LocalTime, OffsetOfTheDateItself)
{
    {
        ScopedTimeZone zone(zt::test::kZoneCentralEurope);
        EXPECT_EQ(platform::localOffsetAt(kJanuary15Noon2024), 3600);
        EXPECT_EQ(platform::localOffsetAt(kJuly15Noon2024), 7200);
        EXPECT_EQ(platform::utcFromLocal(kJanuary15Noon2024 + 3600), kJanuary15Noon2024);
        EXPECT_EQ(platform::utcFromLocal(kJuly15Noon2024 + 7200), kJuly15Noon2024);
        EXPECT_EQ(platform::localOffsetAt(-2000000000), 3600) << "before 1970 too";
    }
    {
        ScopedTimeZone zone(zt::test::kZoneUtc);
        EXPECT_EQ(platform::localOffsetAt(kJuly15Noon2024), 0);
        EXPECT_EQ(platform::utcFromLocal(kJuly15Noon2024), kJuly15Noon2024);
    }
}

// Around a change the answer is one of the two sides: local 02:30 on the
// spring change (2024-03-31) does not exist in Central Europe.
TEST(LocalTime, WallClockTimesAroundAChange)
{
    ScopedTimeZone zone(zt::test::kZoneCentralEurope);
    const int64_t springChangeUtc = 1711846800; // 2024-03-31 01:00 UTC = 03:00 CEST
    const int64_t localGap = springChangeUtc + 3600 + 1800; // 02:30 local
    const int64_t utc = platform::utcFromLocal(localGap);
    EXPECT_TRUE(utc == localGap - 3600 || utc == localGap - 7200) << utc - localGap;
    const int64_t beforeChange = springChangeUtc - 600; // 01:50 local, winter
    EXPECT_EQ(platform::utcFromLocal(beforeChange + 3600), beforeChange);
    const int64_t afterChange = springChangeUtc + 600; // 03:10 local, summer
    EXPECT_EQ(platform::utcFromLocal(afterChange + 7200), afterChange);
}

} // namespace
