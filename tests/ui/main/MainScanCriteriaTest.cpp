/*
 * Checks the unit conversion helpers for criteria values, and checks how a set of dialog control
 * states is turned into a scan criteria record. A TMapControls holds control states keyed by
 * control name: checked and disabled sets, spin positions, combo indexes, edit texts, dates and
 * tags. Build passes it through BuildScanCriteria, and each test compares the fields that come
 * out. The CritUnits tests call the conversion helpers directly. The ScanCriteria fixture pins
 * Settings.StrDistFilter to 4 around each test and restores it afterwards.
 */
#include "settings/Settings.h"
#include "ui/main/config/MainCritValues.h"
#include "ui/main/config/MainScanConfigRules.h"
#include "ui/main/config/MainScanCriteria.h"
#include "MainMapControls.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <limits>

namespace {

// Fills a freshly default-constructed TScanCriteria on every call, so any field a test never
// drives keeps its reset state, such as -1 or an inactive entry.
TScanCriteria Build(const TMapControls& controls)
{
    TScanCriteria criteria;
    BuildScanCriteria(controls, criteria);
    return criteria;
}

// Saves the global StrDistFilter setting before each test and forces it to 4, so the results do
// not depend on what earlier code stored there; TearDown writes the saved value back.
class ScanCriteria : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Settings.StrDistFilter.load();
        Settings.StrDistFilter = 4;
    }
    void TearDown() override { Settings.StrDistFilter = saved; }
    int32_t saved = 0;
};

} // namespace

// Each row converts with the full int64 range as bounds, so only scaling and rounding are under
// test. For example, 5 MB is 5 × 1048576 = 5242880 bytes, and a year is 365 × 86400000 =
// 31536000000 ms.
TEST(CritUnits, ConvertsExactlyRoundsHalfAwayAndSaturates)
{
    const struct {
        int64_t value;
        uint32_t from, to;
        int64_t expected;
    } cases[] = {
        {5, vuMegaByte, vuByte, 5242880},
        {2, vuMinute, vuMillisecond, 120000},
        {3, vuHour, vuSecond, 10800},
        {2, vuKilometre, vuMetre, 2000},
        {3, vuKbps, vuBps, 3000},
        {1, vuYear, vuMillisecond, 31536000000},
        {12, vuBit, vuByte, 2},     // 1.5 rounds up
        {-12, vuBit, vuByte, -2},   // and away from zero below it
        {1499, vuMillisecond, vuSecond, 1},
        {1500, vuMillisecond, vuSecond, 2},
        {16777217, vuSecond, vuMillisecond, 16777217000}, // beyond single precision
    };
    // The value and the unit pair are streamed into each assertion so that a failing row
    // identifies itself.
    for (const auto& c : cases) {
        int64_t result = 0;
        ASSERT_TRUE(ConvertCritUnitValue(c.value, c.from, c.to, std::numeric_limits<int64_t>::min(),
                                         std::numeric_limits<int64_t>::max(), result))
            << c.value << " " << c.from << "->" << c.to;
        EXPECT_EQ(result, c.expected) << c.value << " " << c.from << "->" << c.to;
    }

    // 25 days in milliseconds no longer fits an int32 entry: it saturates.
    TCritInt32 days;
    // 25 days is 2160000000 ms, above the int32 maximum of 2147483647, so Value is clamped. sText
    // and DisplayUnit keep what the user entered, and only Unit moves to milliseconds.
    SetCritValue<int32_t>(days, 25, vuDay);
    ASSERT_TRUE(ConvertCritUnit(days, vuMillisecond));
    EXPECT_EQ(days.Value, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(days.Unit, uint32_t(vuMillisecond));
    EXPECT_EQ(days.sText, "25");
    EXPECT_EQ(days.DisplayUnit, uint32_t(vuDay));
}

// ConvertCritUnit returns false and leaves the entry unchanged when its unit has no conversion
// group or belongs to a different group than the target, as with seconds to bytes.
TEST(CritUnits, UnitsWithoutGroupOrOfOtherGroupsAreLeftAlone)
{
    for (uint32_t unit : {uint32_t(vuPercent), uint32_t(vuPixel), uint32_t(vuNumber), uint32_t(vuText)}) {
        TCritInt32 entry;
        SetCritValue<int32_t>(entry, 10, unit);
        EXPECT_FALSE(ConvertCritUnit(entry, vuMillisecond));
        EXPECT_EQ(entry.Value, 10);
        EXPECT_EQ(entry.Unit, unit);
    }
    TCritInt64 size;
    SetCritValue<int64_t>(size, 3, vuSecond);
    EXPECT_FALSE(ConvertCritUnit(size, vuByte));
    EXPECT_EQ(size.Unit, uint32_t(vuSecond));
}

// Combo indexes map to units through fixed tables. An index outside a table, such as -1, still
// yields one of that table's units, here vuMetre for Distance, rather than failing.
TEST(CritUnits, TablesMatchTheCombosAndNeverLeaveTheirRange)
{
    EXPECT_EQ(CritUnit(TCritUnitTable::DurationCriterion, 1), uint32_t(vuSecond));
    EXPECT_EQ(CritUnit(TCritUnitTable::DurationCriterion, 4), uint32_t(vuDay));
    EXPECT_EQ(CritUnit(TCritUnitTable::Size, 3), uint32_t(vuMegaByte));
    EXPECT_EQ(CritUnitCodes(TCritUnitTable::DurationFilter).size(), 4u);
    EXPECT_EQ(CritUnitCodes(TCritUnitTable::DurationTolerance).size(), 3u);
    EXPECT_EQ(CritUnit(TCritUnitTable::Bitrate, 3), uint32_t(vuBps));
    EXPECT_EQ(CritUnit(TCritUnitTable::Distance, -1), uint32_t(vuMetre));
}

// Without explicit text, SetCritValue formats a float with two decimals and shows a uint8 of 0xFF
// as "-1". When text, a display unit and an active flag are passed, they are stored exactly as
// given.
TEST(CritUnits, DisplayTextIsBuiltFromTheValueWhenNoneIsGiven)
{
    TCritFloat ratio;
    SetCritValue<float>(ratio, 1.5f, vuNumber);
    EXPECT_EQ(ratio.sText, "1.50");
    TCritUInt8 angle;
    SetCritValue<uint8_t>(angle, uint8_t(0xFF), vuNumber);
    EXPECT_EQ(angle.sText, "-1");
    TCritInt32 given;
    SetCritValue<int32_t>(given, 120000, vuMillisecond, "2", vuMinute, false);
    EXPECT_EQ(given.sText, "2");
    EXPECT_EQ(given.DisplayUnit, uint32_t(vuMinute));
    EXPECT_FALSE(given.bActive);
}

// Mode follows the two picture tags: both at 1 gives smIdentical, the first at 0 gives similar
// content, and both at 0 gives not-similar content. A kind box that is disabled counts as off even
// when checked, so Videos is false.
TEST_F(ScanCriteria, GeneralFieldsFollowPicturesKindsAndSlider)
{
    TMapControls c;
    const auto& pictures = ModePictureNames();
    c.tags[pictures[0]] = 1;
    c.tags[pictures[1]] = 1;
    c.level = 2;
    c.checked = {"sbImages", "sbVideos", "cbFiltDisplayGroupsWith1Item"};
    c.disabled = {"sbVideos"};
    TScanCriteria k = Build(c);
    EXPECT_EQ(k.Mode, uint32_t(smIdentical));
    EXPECT_EQ(k.Sensibility, 4);
    EXPECT_TRUE(k.Images);
    EXPECT_FALSE(k.Videos);
    EXPECT_FALSE(k.Audios);
    EXPECT_TRUE(k.DisplayGroupsWith1Item);
    EXPECT_TRUE(k.CritAllFilesCRC); // "Allow different contents" enabled and unchecked

    c.tags[pictures[0]] = 0;
    EXPECT_EQ(Build(c).Mode, uint32_t(smMediaSimilarContent));
    c.tags[pictures[1]] = 0;
    EXPECT_EQ(Build(c).Mode, uint32_t(smMediaNotSimilarContent));
}

// Each checked criterion reads its spin position with the unit picked in its combo and stores it
// converted to the engine unit. Here 5 becomes 5242880 bytes, 2 becomes 120000 ms, 3 becomes 10800
// s and 2 becomes 2000 m.
TEST_F(ScanCriteria, CriteriaWithUnitsAreStoredInTheEnginesUnits)
{
    TMapControls c;
    c.checked = {"cbCritFileSize", "cbCritVideoDuration", "cbCritImageMetadataDateTime", "cbCritImageMetadataGPS",
                 "cbCritFileName", "cbCritImageMetadataDay", "cbCritAudioDuration"};
    c.positions = {{"udCritFileSize", 5},         {"udCritVideoDuration", 2}, {"udCritImageMetadataDateTime", 3},
                   {"udCritImageMetadataGPS", 2}, {"udCritFileName", 4},      {"udCritImageMetadataDay", 1},
                   {"udCritAudioDuration", 10},   {"udCritVideoMetadataDeviceName", 7}};
    c.indexes = {{"cmbCritFileSize", 3},
                 {"cmbCritVideoDuration", 2},
                 {"cmbCritImageMetadataDateTime", 2},
                 {"cmbCritImageMetadataGPS", 1},
                 {"cmbCritAudioDuration", 0}};
    // The box is both checked and disabled, so CritFileExt must stay at -1.
    c.disabled = {"cbCritFileExt"};
    c.checked.insert("cbCritFileExt");
    TScanCriteria k = Build(c);

    EXPECT_TRUE(k.CritFileSize.bActive);
    EXPECT_EQ(k.CritFileSize.Value, 5242880);
    EXPECT_EQ(k.CritFileSize.Unit, uint32_t(vuByte));
    EXPECT_EQ(k.CritVideoDuration.Value, 120000);
    EXPECT_EQ(k.CritImageMetadataDateTime.Value, 10800);
    EXPECT_EQ(k.CritImageMetadataDateTime.Unit, uint32_t(vuSecond));
    EXPECT_EQ(k.CritImageMetadataGPS.Value, 2000);
    EXPECT_EQ(k.CritAudioDuration.Value, 10); // percent stays as it is
    EXPECT_EQ(k.CritAudioDuration.Unit, uint32_t(vuPercent));
    EXPECT_EQ(k.CritFileName, 4);
    EXPECT_EQ(k.CritFileExt, -1); // the file criteria also need their box enabled
    EXPECT_EQ(k.CritImageMetadataDay, 1);
    EXPECT_EQ(k.CritVideoFPS, -1);

    // Unchecked criteria keep their reset state; device names are always written.
    EXPECT_FALSE(k.CritFileDateTime.bActive);
    EXPECT_EQ(k.CritFileDateTime.Unit, 0u);
    EXPECT_FALSE(k.CritVideoMetadataDeviceName.bActive);
    EXPECT_EQ(k.CritVideoMetadataDeviceName.Value, 7);
    EXPECT_EQ(k.CritVideoMetadataDeviceName.Unit, uint32_t(vuNumber));

    // Index 0 selects percent, which has no conversion, so the raw 10 is stored with vuPercent.
    c.indexes["cmbCritFileSize"] = 0;
    c.positions["udCritFileSize"] = 10;
    k = Build(c);
    EXPECT_EQ(k.CritFileSize.Value, 10);
    EXPECT_EQ(k.CritFileSize.Unit, uint32_t(vuPercent));
}

// Filters are parsed from their edit texts and written even when unchecked, with bActive carrying
// the box state. "29.97" is stored as 29970, "70000" clamps to 65535, "-5" becomes 0 and "abc"
// gives 0. "1,5" reads as 1.5, and "48.85, 2.35" splits into latitude and longitude. Device names
// are lowercased and become vuPattern with a wildcard, vuText without one.
TEST_F(ScanCriteria, FiltersAreWrittenWhetherCheckedOrNot)
{
    TMapControls c;
    c.checked = {"cbFiltVideoFPS", "cbFiltImageAngle", "cbFiltImageMetadataDeviceName"};
    c.texts = {{"eFiltVideoFPS", "29.97"},
               {"eFiltImageMetadataDeviceName", "Canon*"},
               {"eFiltVideoMetadataDeviceName", "NIKON D750"},
               {"eFiltImageDimensionWidth", "70000"},
               {"eFiltImageDimensionHeight", "-5"},
               {"eFiltVideoBitrate", "2"},
               {"eFiltAudioDuration", "abc"},
               {"eFiltImageProportion", "1,5"},
               {"eFiltImageMetadataGPS", "48.85, 2.35"},
               {"eFiltVideoMetadataGPS", "somewhere"}};
    c.indexes = {{"cmbFiltImageAngle", 2}, {"cmbFiltVideoBitrate", 2}, {"cmbFiltImageMetadataGPSDelta", 1},
                 {"cmbFiltAudioDurationDelta", 1}};
    c.positions = {{"udFiltImageMetadataGPSDelta", 2}, {"udFiltAudioDurationDelta", 3},
                   {"udFiltImageMetadataDeviceNameDelta", 2}};
    // 1970-01-02 00:00 as the picker shows it.
    c.dates = {{"dtpFiltImageMetadataDay", 25570.0}};
    TScanCriteria k = Build(c);

    EXPECT_EQ(k.FiltVideoFPS.Value, 29970);
    EXPECT_TRUE(k.FiltVideoFPS.bActive);
    EXPECT_EQ(k.FiltImageAngle.Value, 6);
    EXPECT_EQ(k.FiltImageMetadataDeviceName.Unit, uint32_t(vuPattern));
    EXPECT_EQ(k.FiltImageMetadataDeviceName.Value, "canon*");
    EXPECT_EQ(k.FiltImageMetadataDeviceNameDelta, 2u);
    EXPECT_EQ(k.FiltVideoMetadataDeviceName.Unit, uint32_t(vuText));
    EXPECT_EQ(k.FiltVideoMetadataDeviceName.Value, "nikon d750");
    EXPECT_FALSE(k.FiltVideoMetadataDeviceName.bActive); // unchecked, still written
    EXPECT_EQ(k.FiltImageDimensionWidth.Value, 65535);   // clamped, not its low 16 bits
    EXPECT_EQ(k.FiltImageDimensionHeight.Value, 0);
    // Bitrate "2" with combo index 2 is stored in bps as 2000000, and the audio delta position 3
    // with index 1 becomes 3000.
    EXPECT_EQ(k.FiltVideoBitrate.Value, 2000000);
    EXPECT_EQ(k.FiltVideoBitrate.Unit, uint32_t(vuBps));
    EXPECT_FALSE(k.FiltVideoBitrate.bActive);
    EXPECT_EQ(k.FiltAudioDuration.Value, 0);
    EXPECT_EQ(k.FiltAudioDurationDelta.Value, 3000);
    EXPECT_TRUE(k.FiltAudioDurationDelta.bActive);
    EXPECT_FLOAT_EQ(k.FiltImageProportion.Value, 1.5f);
    EXPECT_FLOAT_EQ(k.FiltImageMetadataGPSLat.Value, 48.85f);
    EXPECT_FLOAT_EQ(k.FiltImageMetadataGPSLon.Value, 2.35f);
    EXPECT_EQ(k.FiltVideoMetadataGPSLat.Value, 0.0f);
    EXPECT_EQ(k.FiltImageMetadataGPSDelta.Value, 2000);
    EXPECT_EQ(k.FiltImageMetadataDay.Value, 86400u);
    EXPECT_EQ(k.FiltImageMetadataDay.sText, "");

    // A whole-number text is scaled the same way, so 25 becomes 25000.
    c.texts["eFiltVideoFPS"] = "25";
    EXPECT_EQ(Build(c).FiltVideoFPS.Value, 25000);
}
