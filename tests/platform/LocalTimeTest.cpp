#include "platform/LocalTime.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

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

namespace {

// What localtime_r says, without the cache.
int64_t offsetByTheCLibrary(int64_t utc)
{
    const time_t t = time_t(utc);
    struct tm local {};
    return ::localtime_r(&t, &local) != nullptr ? int64_t(local.tm_gmtoff) : 0;
}

struct ZoneChanges {
    const char* Tz;
    // UTC seconds of a spring and an autumn change in 2024.
    int64_t Spring;
    int64_t Autumn;
};

// Times close to each change, in an order that grows a span up to the
// change from either side, then crosses it both ways and asks for times
// between the two crossing ones; the cache must give the C library's answer
// for every one of them.
std::vector<int64_t> timesAround(int64_t change)
{
    const int64_t limit = platform::LocalOffsetCache::kMaxSpanSeconds;
    return {
        // Up to the change from before it, then from after it.
        change - limit, change - 3600, change - 1, change, change + 1, change - 2, change + 3600, change + limit - 1,
        // Across it one way and the other, then between the two.
        change - 30, change + 30, change + 10, change - 10, change + 30, change - 30, change - 10, change + 10,
        // Just past the limit.
        change - limit - 1, change + 2 * limit};
}

// Northern and southern rules, a half-hour change among them: the cached
// offsets equal localtime_r's on both sides of every change, and a cache
// made after the zone changed (a new scan's walk) follows the new zone.
TEST(LocalTime, CachedOffsetsEqualTheCLibraryAroundChanges)
{
    const ZoneChanges zones[] = {
        // 2024-03-31 01:00 UTC and 2024-10-27 01:00 UTC.
        {zt::test::kZoneCentralEurope, 1711846800, 1729990800},
        // 2024-03-10 07:00 UTC and 2024-11-03 06:00 UTC.
        {"EST5EDT,M3.2.0,M11.1.0", 1710054000, 1730613600},
        // Lord Howe Island, 30 minutes of daylight saving: 2024-04-06 15:00
        // UTC (02:00 local) back, 2024-10-05 15:30 UTC (02:00 local) forward.
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1712415600, 1728142200},
    };
    for (const ZoneChanges& zone : zones) {
        ScopedTimeZone scoped(zone.Tz);
        platform::LocalOffsetCache cache;
        for (const int64_t change : {zone.Spring, zone.Autumn}) {
            ASSERT_NE(offsetByTheCLibrary(change - 1), offsetByTheCLibrary(change)) << zone.Tz << " " << change;
            for (const int64_t t : timesAround(change))
                EXPECT_EQ(cache.offsetAt(t), offsetByTheCLibrary(t)) << zone.Tz << " at change " << change << " + "
                                                                     << t - change;
        }
    }
}

} // namespace
