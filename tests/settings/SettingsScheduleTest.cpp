// The schedules kept in the settings: the new-version check, the cache-age
// check and the run statistics.

#include "SettingsTestSupport.h"

#include "settings/SettingsCachePurge.h"
#include "settings/SettingsRunStats.h"
#include "settings/SettingsUpdateCheck.h"

#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using SettingsScheduleTest = SettingsFixture;

namespace {
// Fixed current time in seconds since 1970, so the cases do not depend on the clock.
constexpr int64_t kNow = 1700000000;
}

TEST_F(SettingsScheduleTest, UpdateCheckDueAfterFiveDays)
{
    struct Case {
        int64_t lastCheck;
        int64_t now;
        bool due;
    };
    // A check is due when more than 432000 s (five days) have passed, when none was ever made, or
    // when the stored time lies ahead of now. The elapsed time is taken modulo 2^32, so from 2^32
    // - 10 to 100 is 110 s.
    const Case cases[] = {
        {kNow - 432000, kNow, false},
        {kNow - 432001, kNow, true},
        {0, kNow, true},                    // never checked
        {kNow + 60, kNow, true},            // the clock was set back
        {int64_t(uint32_t(-10)), 100, false}, // 110 s, across the 32-bit wrap
        {100, -5, true},                    // before 1970 counts as 0
    };
    for (const Case& c : cases) {
        // The setting holds the time as the 32-bit pattern of an unsigned value.
        Settings.LastCheckUpdate.store(int32_t(uint32_t(c.lastCheck)));
        EXPECT_EQ(UpdateCheckDue(c.now), c.due) << c.lastCheck << " " << c.now;
    }
    MarkUpdateCheck(kNow);
    EXPECT_EQ(Settings.LastCheckUpdate.load(), int32_t(kNow));
    // After marking, exactly five days later is not yet due.
    EXPECT_FALSE(UpdateCheckDue(kNow + 432000));
}

TEST_F(SettingsScheduleTest, AnnouncedVersionShowsOnceWhenNewer)
{
    struct Parse {
        const char* text;
        TVersionNumber version;
    };
    // Only "major.minor" with both parts numeric parses; anything else gives 0.0.
    for (const Parse& c : {Parse{"13.004", {13, 4}}, Parse{"14.1", {14, 1}}, Parse{"13", {0, 0}}, Parse{"", {0, 0}},
                           Parse{"x.5", {0, 0}}, Parse{"13.004.2", {0, 0}}})
        EXPECT_EQ(ParseVersionNumber(c.text), c.version) << c.text;

    struct Case {
        const char* lastShown;
        const char* announced;
        bool shown;
    };
    // An announced version is taken when it is newer than the last one shown. With none recorded,
    // 13.004 is not taken but 13.005 is, and unparsable text never is.
    const Case cases[] = {
        {"13.005", "13.005", false}, {"13.005", "13.006", true}, {"13.005", "13.004", false},
        {"", "13.004", false},       {"", "13.005", true},       {"13.005", "14.000", true},
        {"", "garbage", false},
    };
    for (const Case& c : cases) {
        Settings.LastCheckUpdateVersion.set(QString::fromLatin1(c.lastShown));
        EXPECT_EQ(TakeAnnouncedVersion(QString::fromLatin1(c.announced)), c.shown) << c.lastShown << " " << c.announced;
        // Only a taken version replaces the recorded one.
        EXPECT_EQ(Settings.LastCheckUpdateVersion.get(), QString::fromLatin1(c.shown ? c.announced : c.lastShown));
    }
}

TEST_F(SettingsScheduleTest, StartCountGatesUpdateCheckAndInstallStatistics)
{
    // After the load, the start counter is raised, so the first start runs with 1.
    RegistryLoadStep1();
    CountProgramStart();
    EXPECT_EQ(Settings.NumStarts.load(), 1); // the first start runs with 1
    struct Case {
        int32_t starts;
        bool updateCheck;
        bool installStatistics;
    };
    // The automatic check is allowed from the third start on; install statistics are due on the
    // third start only.
    for (const Case& c : {Case{2, false, false}, Case{3, true, true}, Case{4, true, false}}) {
        Settings.NumStarts.store(c.starts);
        EXPECT_EQ(AutomaticUpdateCheckAllowed(), c.updateCheck) << c.starts;
        EXPECT_EQ(InstallStatisticsDue(), c.installStatistics) << c.starts;
    }
    Settings.NumStarts.store(12);
    Settings.NumAppliCr.store(2);
    Settings.NumThreadCr.store(30);
    // Each counter is on its own line, ending in CR LF.
    EXPECT_EQ(RunStatisticsLines(), QStringLiteral("Num Starts:12\r\nNum appli crash:2\r\nNum thread crash:30\r\n"));
}

TEST_F(SettingsScheduleTest, CachePurgeRequestedEveryThirtyDays)
{
    struct Case {
        const char* what;
        int64_t scheduled; // as stored, unsigned
        int32_t days;
        int32_t request;
        int64_t scheduledAfter;
    };
    // 2592000 s is 30 days. A stored 0 only schedules. A time before now requests the configured
    // days, even 0 or a negative number, and reschedules. A time equal to now is not yet due, and
    // 4294967295 is never due and stays as it is.
    const Case cases[] = {
        {"first start schedules, requests nothing", 0, 180, 0, kNow + 2592000},
        {"one second overdue", kNow - 1, 180, 180, kNow + 2592000},
        {"due this very second: not yet", kNow, 180, 0, kNow},
        {"4294967295 is never due", 4294967295, 180, 0, 4294967295},
        {"0 days asks for no purge but moves on", kNow - 1, 0, 0, kNow + 2592000},
        {"a negative age is handed on", kNow - 1, -5, -5, kNow + 2592000},
    };
    for (const Case& c : cases) {
        // The time is stored as the 32-bit pattern of an unsigned value and compared back the same
        // way.
        Settings.NextCheckDeleteCacheTooOld.store(int32_t(uint32_t(c.scheduled)));
        Settings.DeleteCacheTooOldDays.store(c.days);
        EXPECT_EQ(CachePurgeRequest(kNow), c.request) << c.what;
        EXPECT_EQ(uint32_t(Settings.NextCheckDeleteCacheTooOld.load()), uint32_t(c.scheduledAfter)) << c.what;
    }
}
