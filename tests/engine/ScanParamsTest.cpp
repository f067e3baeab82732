/*
 * Tests how BuildScanParams turns the start dialog's choices into ScanParams, and how
 * ScanParams2Text prints them. The BuildScanParams tests cover filter modes and open bounds, local
 * picker dates converted to UTC minutes, the refusal of impossible dates, size units through
 * SizeInBytes, the thread limit, and three values read from Settings when the scan starts. The
 * text tests check the full and the brief layout on one fully set sample. The fixture pins the
 * three settings to known values in SetUp and restores the old ones in TearDown.
 */
#include "engine/ScanParams.h"

#include "foundation/ExceptionEx.h"
#include "settings/Settings.h"
#include "support/CalendarTimes.h"
#include "support/ScopedTimeZone.h"
#include "sysinfo/SysinfoProcessorCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using zt::test::fileTime;
using zt::test::ScopedTimeZone;
using zt::test::systemTime;

// This is the open upper size bound, cast to unsigned so it compares with the uint64 size fields.
constexpr uint64_t kInt64Max = uint64_t(std::numeric_limits<int64_t>::max());

// The settings the scan start reads, put back as they were after each test.
class ScanParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        skipHiddenDir = Settings.SkipHiddenDir.load();
        slowMin = Settings.FileSizeSlowMin.load();
        slowMax = Settings.FileSizeSlowMax.load();
        // Hidden folders are not skipped, and the slow-size range is 0 to 104857600, which is 100
        // << 20, the same value as the {100, 2} size case below.
        Settings.SkipHiddenDir = 0;
        Settings.FileSizeSlowMin = 0;
        Settings.FileSizeSlowMax = 104857600;
    }
    void TearDown() override
    {
        Settings.SkipHiddenDir = skipHiddenDir;
        Settings.FileSizeSlowMin = slowMin;
        Settings.FileSizeSlowMax = slowMax;
    }

private:
    int32_t skipHiddenDir = 0;
    int32_t slowMin = 0;
    int32_t slowMax = 0;
};

// When a filter's switch is off, its bounds are replaced by open ones whatever the controls hold.
// Sizes become 0 to kInt64Max and dates run from 0 to a value that the printed text shows as
// 9999/12/31 00:00.
TEST_F(ScanParamsTest, FiltersOffCarryTheirOpenBoundsAndPrintThem)
{
    TScanStartChoices choices;
    // Whatever the controls hold while their switches are off.
    choices.FileDateFrom = systemTime(2024, 5, 1, 10, 0);
    choices.FileDateTo = systemTime(2024, 5, 2, 10, 0);
    choices.FileSizeMin = {5, 2};
    choices.FileSizeMax = {7, 2};
    // Negation set while the switch is off still leaves the mode at 0.
    choices.FileSizeFilter.bInverted = true;
    const ScanParams p = BuildScanParams(choices, 4);

    EXPECT_EQ(p.FilterFileNameMode, 0);
    EXPECT_EQ(p.FilterPathMode, 0);
    EXPECT_EQ(p.FilterFileDateMode, 0);
    EXPECT_EQ(p.FilterFileSizeMode, 0);
    EXPECT_EQ(p.FilterFileDateMin, 0u);
    EXPECT_EQ(p.FilterFileDateMax, 2650466880000000000u);
    EXPECT_EQ(p.FilterFileSizeMin, 0u);
    EXPECT_EQ(p.FilterFileSizeMax, kInt64Max);

    // A default TDateSeparators prints dates with '/' and ':', as the expected lines show.
    const QString text = ScanParams2Text(p, false, TDateSeparators());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFilter FileDate:[0] 1601/01/01 00:00 < Date < 9999/12/31 00:00\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nFilter FileSize:[0] 0 < Size < 9223372036854775807\r\n")))
        << text.toStdString();
}

TEST_F(ScanParamsTest, FilterModesFollowSwitchAndNegation)
{
    struct Case {
        TFilterChoice choice;
        int8_t mode;
    };
    // When the switch is off the mode is 0 whatever the negation. When it is on the mode is 1, and
    // -1 if it is negated.
    const Case cases[] = {{{false, false}, 0}, {{false, true}, 0}, {{true, false}, 1}, {{true, true}, -1}};
    for (const Case& t : cases) {
        TScanStartChoices choices;
        choices.FileNameFilter = choices.PathFilter = choices.FileDateFilter = choices.FileSizeFilter = t.choice;
        // A valid date range is set because an impossible one throws once the date filter is on.
        choices.FileDateFrom = systemTime(2024, 1, 1);
        choices.FileDateTo = systemTime(2024, 12, 31);
        const ScanParams p = BuildScanParams(choices, 1);
        SCOPED_TRACE(testing::Message() << "on " << t.choice.bOn << " inverted " << t.choice.bInverted);
        EXPECT_EQ(p.FilterFileNameMode, t.mode);
        EXPECT_EQ(p.FilterPathMode, t.mode);
        EXPECT_EQ(p.FilterFileDateMode, t.mode);
        EXPECT_EQ(p.FilterFileSizeMode, t.mode);
    }
}

TEST_F(ScanParamsTest, DateBoundsAreTheLocalPickerTimesInUtcToTheMinute)
{
    struct Case {
        const char* zone;
        SYSTEMTIME local;
        FILETIME utc;
    };
    // Seconds and milliseconds are dropped, so 10:30:45.500 gives 10:30. Central Europe is UTC+1
    // in winter, so 10:30 becomes 9:30. It is UTC+2 in summer, so 1 July 00:00 becomes 30 June
    // 22:00.
    const Case cases[] = {
        {zt::test::kZoneUtc, systemTime(2024, 1, 15, 10, 30, 45, 500), fileTime(2024, 1, 15, 10, 30)},
        {zt::test::kZoneCentralEurope, systemTime(2024, 1, 15, 10, 30, 45), fileTime(2024, 1, 15, 9, 30)},
        // Summer time, and a day that starts before UTC's.
        {zt::test::kZoneCentralEurope, systemTime(2024, 7, 1, 0, 0, 59), fileTime(2024, 6, 30, 22, 0)},
        {zt::test::kZoneCentralEurope, systemTime(2024, 12, 31, 23, 59), fileTime(2024, 12, 31, 22, 59)},
    };
    for (const Case& t : cases) {
        // The zone is restored at the end of each iteration, so no case sees the previous case's
        // zone.
        ScopedTimeZone zone(t.zone);
        SCOPED_TRACE(testing::Message() << t.zone << " " << t.local.wYear << "-" << t.local.wMonth << "-"
                                        << t.local.wDay << " " << t.local.wHour << ":" << t.local.wMinute);
        TScanStartChoices choices;
        choices.FileDateFilter = {true, false};
        choices.FileDateFrom = t.local;
        // With equal From and To dates, both converted bounds must equal the same UTC minute.
        choices.FileDateTo = t.local;
        const ScanParams p = BuildScanParams(choices, 1);
        EXPECT_EQ(p.FilterFileDateMin, t.utc);
        EXPECT_EQ(p.FilterFileDateMax, t.utc);
    }
}

TEST_F(ScanParamsTest, ImpossibleDateRefusesTheStartOnlyWhileTheDateFilterIsOn)
{
    TScanStartChoices choices;
    choices.FileDateFrom = systemTime(2024, 1, 1);
    // 30 February 2023 cannot be converted. This throws ExceptionEx only once the date filter is
    // switched on, and a negated filter counts as on.
    choices.FileDateTo = systemTime(2023, 2, 30);
    EXPECT_NO_THROW(BuildScanParams(choices, 1));
    choices.FileDateFilter = {true, true};
    EXPECT_THROW(BuildScanParams(choices, 1), ExceptionEx);
}

TEST_F(ScanParamsTest, SizesInBytes)
{
    struct Case {
        TSizeChoice size;
        uint64_t bytes;
    };
    // Each unit step multiplies by 1024: {3, 1} is 3 × 1024 = 3072, and {2, 3} is 2 × 1024³ =
    // 2147483648. Negative numbers give 0. Index 9 gives the same result as index 3, index -1
    // counts plain bytes, and int64 max at index 3 saturates to uint64 max instead of wrapping.
    const Case cases[] = {
        {{0, 0}, 0},
        {{3, 1}, 3072},
        {{2, 3}, 2147483648u},
        {{100, 2}, 104857600},
        {{-1, 0}, 0}, // never a huge limit
        {{-5, 3}, 0},
        {{7, 9}, 7ull << 30}, // the largest unit
        {{7, -1}, 7},
        {{std::numeric_limits<int64_t>::max(), 3}, std::numeric_limits<uint64_t>::max()},
    };
    for (const Case& t : cases)
        EXPECT_EQ(SizeInBytes(t.size), t.bytes) << t.size.Number << " unit " << t.size.UnitIndex;

    // A minimum and maximum of 0 with the filter on keep only empty files. The archive limits
    // still convert on their own: 500 MiB is 500 << 20 and 2 GiB is 2 << 30.
    TScanStartChoices emptyFilesOnly;
    emptyFilesOnly.FileSizeFilter = {true, false};
    emptyFilesOnly.FileSizeMin = {0, 0};
    emptyFilesOnly.FileSizeMax = {0, 0};
    emptyFilesOnly.ArchivesSizeMax = {500, 2};
    emptyFilesOnly.ArchivesFileSizeMax = {2, 3};
    const ScanParams p = BuildScanParams(emptyFilesOnly, 1);
    EXPECT_EQ(p.FilterFileSizeMode, 1);
    EXPECT_EQ(p.FilterFileSizeMin, 0u);
    EXPECT_EQ(p.FilterFileSizeMax, 0u);
    EXPECT_EQ(p.ArchivesSizeMax, 500u << 20);
    EXPECT_EQ(p.ArchivesFileSizeMax, 2ull << 30);
}

TEST_F(ScanParamsTest, ThreadLimit)
{
    struct Case {
        bool debug;
        int32_t override;
        int32_t index;
        int32_t expected;
    };
    // Debug mode forces 1 thread. Otherwise a nonzero override wins over the index, a nonzero
    // index is the thread count itself, and index 0 means every logical processor.
    const int32_t processors = GetLogicalProcessorCount();
    const Case cases[] = {
        {true, 0, 5, 1},  {true, 4, 0, 1}, // debug mode wins over everything
        {false, 1, 5, 1}, {false, 0, 3, 3}, {false, 0, 0, processors},
    };
    for (const Case& t : cases) {
        TScanStartChoices choices;
        choices.bDebugMode = t.debug;
        choices.ThreadOverride = t.override;
        choices.MaxThreadsIndex = t.index;
        EXPECT_EQ(BuildScanParams(choices, 1).NumMaxThread, t.expected)
            << "debug " << t.debug << " override " << t.override << " index " << t.index;
    }
}

TEST_F(ScanParamsTest, SettingsReadAtTheStart)
{
    TScanStartChoices choices;
    choices.ScanHiddenFolders = true;
    EXPECT_TRUE(BuildScanParams(choices, 1).ScanHiddenFolders);
    // Each BuildScanParams call reads the settings again, so the changes below take effect without
    // other steps.
    EXPECT_EQ(BuildScanParams(choices, 1).FilterFileSizeSlowMax, 104857600);

    // SkipHiddenDir 1 overrides the dialog's choice to scan hidden folders. A slow-size maximum of
    // 0 becomes the open bound int64 max, while the minimum is passed as it is.
    Settings.SkipHiddenDir = 1;
    Settings.FileSizeSlowMin = 4096;
    Settings.FileSizeSlowMax = 0;
    const ScanParams p = BuildScanParams(choices, 1);
    EXPECT_FALSE(p.ScanHiddenFolders);
    EXPECT_EQ(p.FilterFileSizeSlowMin, 4096);
    EXPECT_EQ(p.FilterFileSizeSlowMax, std::numeric_limits<int64_t>::max());
}

// Every filter is on, the name filter is negated, the size maximum is beyond 32 bits and archives
// are scanned, so every optional line of the full text appears.
ScanParams sampleParams()
{
    ScanParams p;
    p.SearchId = 3;
    p.NumMaxThread = 6;
    p.SearchFilesMode = true;
    p.DuplicateFoldersFastMode = true;
    p.FilterFileNameMode = -1;
    p.FilterFileName = QStringLiteral("*.tmp|*.bak");
    p.FilterPathMode = 1;
    // The path list mixes CRLF and LF line breaks, and the text joins its entries with " | "
    // either way.
    p.FilterPath = QStringLiteral("/home/*/a\r\n/media/**\n/srv/b");
    p.FilterFileDateMode = 1;
    p.FilterFileDateMin = fileTime(2024, 5, 31, 14, 5);
    p.FilterFileDateMax = fileTime(2024, 6, 1, 8, 0);
    p.FilterFileSizeMode = 1;
    p.FilterFileSizeMin = 1024;
    p.FilterFileSizeMax = 5000000000;
    p.FilterFileSizeSlowMin = 0;
    p.FilterFileSizeSlowMax = 104857600;
    p.ArchivesSizeMax = 524288000;
    p.ArchivesFileSizeMax = 2147483648;
    p.ScanHiddenFiles = true;
    p.ScanArchives = true;
    return p;
}

TEST_F(ScanParamsTest, FullText)
{
    // In Central Europe a local conversion would shift the hours by two. The text still prints
    // 14:05 and 08:00, which shows the stored values are printed unconverted.
    ScopedTimeZone zone(zt::test::kZoneCentralEurope); // the stored UTC values print as they are
    ScanParams p = sampleParams();
    // Layout: the id and three mode flags, a blank line, the filter lines, a blank line, the scan
    // flags, the two archive limits only when archives are scanned, and the thread count last.
    EXPECT_EQ(ScanParams2Text(p, false, TDateSeparators()), QStringLiteral("Search Id:3\r\n"
                                                        "SearchFilesMode:true\r\n"
                                                        "CompareFilesMode:false\r\n"
                                                        "DuplicateFoldersFastMode:true\r\n"
                                                        "\r\n"
                                                        "Filter FileName:[-1] *.tmp|*.bak\r\n"
                                                        "Filter Path:[1] /home/*/a | /media/** | /srv/b\r\n"
                                                        "Filter FileDate:[1] 2024/05/31 14:05 < Date < 2024/06/01 08:00\r\n"
                                                        "Filter FileSize:[1] 1024 < Size < 5000000000\r\n"
                                                        "Filter FileSizeSlow:0 < Size < 104857600\r\n"
                                                        "Filter FileSizeZip:524288000 2147483648\r\n"
                                                        "\r\n"
                                                        "ScanHiddenFolders:false\r\n"
                                                        "ScanHiddenFiles:true\r\n"
                                                        "ScanSystemFolders:false\r\n"
                                                        "FollowJunctionPoints:false\r\n"
                                                        "ProcessExcludedFiles:false\r\n"
                                                        "ScanArchives:true\r\n"
                                                        "ScanArchivesUnalterable:false\r\n"
                                                        "ArchivesSizeMax:524288000 bytes\r\n"
                                                        "ArchivesFileSizeMax:2147483648 bytes\r\n"
                                                        "NumMaxThread:6\r\n"));

    // The user's own separators replace the pattern's stand-ins; the values
    // stay the stored UTC ones.
    EXPECT_TRUE(ScanParams2Text(p, false, {u'.', u':'})
                    .contains(QStringLiteral("Filter FileDate:[1] 2024.05.31 14:05 < Date < 2024.06.01 08:00\r\n")));

    // Turning archives off drops the two archive-limit lines, while the FileSizeZip filter line
    // still prints its values.
    p.ScanArchives = false;
    const QString withoutArchives = ScanParams2Text(p, false, TDateSeparators());
    EXPECT_FALSE(withoutArchives.contains(QStringLiteral("ArchivesSizeMax:")));
    EXPECT_TRUE(withoutArchives.contains(QStringLiteral("Filter FileSizeZip:524288000 2147483648\r\n\r\n")));
    EXPECT_TRUE(withoutArchives.endsWith(QStringLiteral("ScanArchivesUnalterable:false\r\nNumMaxThread:6\r\n")));
}

TEST_F(ScanParamsTest, ShortText)
{
    ScanParams p = sampleParams();
    p.SearchFilesMode = false;
    p.DuplicateFoldersFastMode = false;
    // The brief form keeps only the id, the three mode flags, a blank line and the thread count,
    // so the filters above do not appear. A thread count of 0 is printed as it is.
    p.NumMaxThread = 0;
    EXPECT_EQ(ScanParams2Text(p, true), QStringLiteral("Search Id:3\r\n"
                                                       "SearchFilesMode:false\r\n"
                                                       "CompareFilesMode:false\r\n"
                                                       "DuplicateFoldersFastMode:false\r\n"
                                                       "\r\n"
                                                       "NumMaxThread:0\r\n"));
}

} // namespace
