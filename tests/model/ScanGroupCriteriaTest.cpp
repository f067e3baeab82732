/*
 * Tests TScanCriteria, the record of a search's settings, through its Update step and the queries
 * built on it. Each case starts from a new record and sets the mode, the sensibility and the
 * chosen criteria through a setter. The mode is 0 identical, 1 similar or 2 not similar, as the
 * mode flags and printed text show. It then calls Update, whose derived flags, layouts and keys
 * the tests read. The checks cover the derived flags, which file kinds take part, the grouping key
 * per kind, whether a kind has tolerance criteria, and the full and brief text from GetText.
 */
#include "model/ScanGroupCriteria.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Setter = std::function<void(TScanCriteria&)>;

// Update is called after the setter so the derived flags reflect what the setter chose.
// Sensibility defaults to 3, which most cases use.
TScanCriteria criteria(uint32_t mode, const Setter& set, int32_t sensibility = 3)
{
    TScanCriteria c;
    c.Mode = mode;
    c.Sensibility = sensibility;
    set(c);
    c.Update();
    return c;
}

// A tolerance entry counts only when bActive is set; a Value alone is ignored, as the
// inactive-entry tolerance case checks. T is deduced from both arguments, so callers cast literals
// such as int64_t(0) or uint8_t(3) to the entry's exact type.
template <typename T>
void activate(TCritValue<T>& entry, T value)
{
    entry.bActive = true;
    entry.Value = value;
}

// The names of the derived flags that hold, so that a case lists only what
// it expects to be on.
std::set<std::string> derivedFlagsOn(const TScanCriteria& c)
{
    // Lists every derived flag a case may expect. A flag left out of this list could never make a
    // case fail. The set is compared without regard to order.
    const std::vector<std::pair<const char*, bool>> flags = {
        {"bPropertiesCrit", c.bPropertiesCrit},
        {"bAnyPropertiesCrit", c.bAnyPropertiesCrit},
        {"bCompareTexts", c.bCompareTexts},
        {"bAreInfoCritCalc", c.bAreInfoCritCalc},
        {"bAreInfoFiltCalc", c.bAreInfoFiltCalc},
        {"bIsInfoNeeded", c.bIsInfoNeeded},
        {"bAreMetadataCritCalc", c.bAreMetadataCritCalc},
        {"bAreMetadataFiltCalc", c.bAreMetadataFiltCalc},
        {"bIsMetadataNeeded", c.bIsMetadataNeeded},
        {"bInfoCritAtInit", c.bInfoCritAtInit},
        {"bInfoFiltAtInit", c.bInfoFiltAtInit},
        {"bMetadataCritAtInit", c.bMetadataCritAtInit},
        {"bMetadataFiltAtInit", c.bMetadataFiltAtInit},
        {"bMetadataOnDemand", c.bMetadataOnDemand},
        {"bInfoOnDemand", c.bInfoOnDemand},
        {"bInfoAtInit", c.bInfoAtInit},
        {"bMetadataAtInit", c.bMetadataAtInit},
        {"bAnyAtInit", c.bAnyAtInit},
        {"bAnyCrit", c.bAnyCrit},
        {"bImageInfoCrit", c.bImageInfoCrit},
        {"bImageInfoCritAtInit", c.bImageInfoCritAtInit},
        {"bImageMetadataCrit", c.bImageMetadataCrit},
        {"bImageMetadataCritAtInit", c.bImageMetadataCritAtInit},
        {"bImageInfoFilt", c.bImageInfoFilt},
        {"bImageInfoFiltAtInit", c.bImageInfoFiltAtInit},
        {"bImageMetadataFilt", c.bImageMetadataFilt},
        {"bImageMetadataFiltAtInit", c.bImageMetadataFiltAtInit},
        {"bImageAnyCrit", c.bImageAnyCrit},
        {"bVideoInfoCrit", c.bVideoInfoCrit},
        {"bVideoInfoCritAtInit", c.bVideoInfoCritAtInit},
        {"bVideoMetadataCrit", c.bVideoMetadataCrit},
        {"bVideoMetadataCritAtInit", c.bVideoMetadataCritAtInit},
        {"bVideoInfoFilt", c.bVideoInfoFilt},
        {"bVideoInfoFiltAtInit", c.bVideoInfoFiltAtInit},
        {"bVideoMetadataFilt", c.bVideoMetadataFilt},
        {"bVideoMetadataFiltAtInit", c.bVideoMetadataFiltAtInit},
        {"bVideoAnyCrit", c.bVideoAnyCrit},
        {"bAudioInfoCrit", c.bAudioInfoCrit},
        {"bAudioInfoCritAtInit", c.bAudioInfoCritAtInit},
        {"bAudioMetadataCrit", c.bAudioMetadataCrit},
        {"bAudioMetadataCritAtInit", c.bAudioMetadataCritAtInit},
        {"bAudioInfoFilt", c.bAudioInfoFilt},
        {"bAudioInfoFiltAtInit", c.bAudioInfoFiltAtInit},
        {"bAudioMetadataFilt", c.bAudioMetadataFilt},
        {"bAudioMetadataFiltAtInit", c.bAudioMetadataFiltAtInit},
        {"bAudioAnyCrit", c.bAudioAnyCrit},
    };
    std::set<std::string> on;
    for (const auto& [name, value] : flags)
        if (value)
            on.insert(name);
    return on;
}

// A record with only a mode set has no criterion, no text comparison and nothing computed at
// start. For each kind 0 to 3 it has no grouping key and no tolerance.
TEST(ScanGroupCriteriaTest, NewRecordHasEveryCriterionOff)
{
    for (uint32_t mode : {0u, 1u, 2u}) {
        const TScanCriteria c = criteria(mode, [](TScanCriteria&) {});
        EXPECT_FALSE(c.bAnyCrit) << mode;
        EXPECT_FALSE(c.bCompareTexts) << mode;
        EXPECT_FALSE(c.bAnyAtInit) << mode;
        for (int32_t kind = 0; kind <= 3; ++kind) {
            EXPECT_EQ(c.GetGroupingKey(kind), gkNone) << mode << " kind " << kind;
            EXPECT_FALSE(c.HasToleranceCriteria(kind)) << mode << " kind " << kind;
        }
    }
}

// The inputs (mode, level, the same-content switch and the extension criterion) and the expected
// mode flags and layouts.
struct ModeCase {
    uint32_t mode;
    int32_t sensibility;
    bool sameContent;
    // In these tests, -1 leaves an integer criterion off, 0 asks for an equal value and a positive
    // value is a tolerance.
    int32_t critFileExt;
    bool compareContent;
    bool withSameCRC2;
    bool mediaInFileX;
    uint32_t gridLayout;
    uint32_t thumbLayout;
};

TEST(ScanGroupCriteriaTest, ModeFlagsAndLayouts)
{
    // Mode 0 compares content only with same content set, and then uses grid layout 1 and
    // thumbnail layout 0. An exact extension (0) gives thumbnail layout 1, and the other rows give
    // layout 2. In mode 1, level 5 compares content without the second CRC, while level 6 adds it
    // and also sets the media-in-file flag.
    const ModeCase cases[] = {
        {0, 3, true, -1, true, true, false, 1, 0},
        {0, 3, false, 0, false, false, false, 0, 1},
        {0, 3, false, -1, false, false, false, 0, 2},
        {0, 3, false, 3, false, false, false, 0, 2},
        {1, 5, false, -1, true, false, false, 0, 2},
        {1, 6, false, -1, true, true, true, 0, 2},
        // Mode 2 ignores the level and "Same content".
        {2, 6, true, 0, false, false, true, 0, 2},
    };
    for (const ModeCase& t : cases) {
        // The content and extension switches go through the setter, and the level through the
        // criteria argument.
        const TScanCriteria c = criteria(
            t.mode,
            [&t](TScanCriteria& c) {
                c.CritAllFilesCRC = t.sameContent;
                c.CritFileExt = t.critFileExt;
            },
            t.sensibility);
        SCOPED_TRACE(testing::Message() << "mode " << t.mode << " level " << t.sensibility << " content "
                                        << t.sameContent << " ext " << t.critFileExt);
        EXPECT_EQ(c.bCompareContent, t.compareContent);
        EXPECT_EQ(c.bCompareContentWithSameCRC2, t.withSameCRC2);
        EXPECT_EQ(c.bModeMediaInModeFileX, t.mediaInFileX);
        EXPECT_EQ(c.GridLayout, t.gridLayout);
        EXPECT_EQ(c.ThumbLayout, t.thumbLayout);
        // The identical and similar flags follow the mode alone.
        EXPECT_EQ(c.bModeIdentical, t.mode == 0);
        EXPECT_EQ(c.bModeSimilar, t.mode == 1);
        // The grid command is visible in every case.
        EXPECT_TRUE(c.bGridCommandVisible);
    }
}

struct FlagCase {
    const char* name;
    uint32_t mode;
    Setter set;
    std::set<std::string> expectedOn;
};

TEST(ScanGroupCriteriaTest, DerivedFlagsPerModeKindAndCriterion)
{
    const std::set<std::string> anyImageInfoCrit = {"bImageAnyCrit", "bAnyCrit"};
    // Patterns in the expected sets: mode 0 sets only kind-level flags, never computed or at-start
    // ones. Mode 1 computes an information criterion but without AtInit flags, while filters still
    // run at start. Mode 2 does both at start. A criterion whose media kind is switched off sets
    // only the kind's Any flag and bAnyCrit. bMetadataOnDemand appears in modes 1 and 2 unless a
    // metadata criterion is set. bInfoOnDemand appears only in mode 2 when no information is
    // needed.
    const FlagCase cases[] = {
        {"nothing, identical", 0, [](TScanCriteria&) {}, {}},
        {"nothing, similar", 1, [](TScanCriteria&) {}, {"bMetadataOnDemand"}},
        {"nothing, not similar", 2, [](TScanCriteria&) {}, {"bMetadataOnDemand", "bInfoOnDemand"}},
        {"image proportion, not similar", 2,
         [](TScanCriteria& c) {
             c.Images = true;
             // CritImageProportion is a tolerance entry, and 0 asks for an equal proportion.
             activate(c.CritImageProportion, 0);
         },
         {"bImageInfoCrit", "bImageInfoCritAtInit", "bAreInfoCritCalc", "bIsInfoNeeded", "bInfoCritAtInit",
          "bInfoAtInit", "bAnyAtInit", "bMetadataOnDemand", "bImageAnyCrit", "bAnyCrit"}},
        {"image proportion, similar: information waits", 1,
         [](TScanCriteria& c) {
             c.Images = true;
             // In mode 1 the information is computed, but not at start.
             activate(c.CritImageProportion, 0);
         },
         {"bImageInfoCrit", "bAreInfoCritCalc", "bIsInfoNeeded", "bMetadataOnDemand", "bImageAnyCrit", "bAnyCrit"}},
        {"image proportion, identical: no media summary", 0,
         [](TScanCriteria& c) {
             c.Images = true;
             // Mode 0 keeps only the kind-level flags.
             activate(c.CritImageProportion, 0);
         },
         {"bImageInfoCrit", "bImageAnyCrit", "bAnyCrit"}},
        {"image proportion with images off", 2, [](TScanCriteria& c) { activate(c.CritImageProportion, 0); },
         {"bMetadataOnDemand", "bInfoOnDemand", "bImageAnyCrit", "bAnyCrit"}},
        {"video frame rate, not similar", 2,
         [](TScanCriteria& c) {
             c.Videos = true;
             // CritVideoFPS is a plain number: 0 asks for an equal frame rate with no active flag
             // needed.
             c.CritVideoFPS = 0;
         },
         {"bVideoInfoCrit", "bVideoInfoCritAtInit", "bAreInfoCritCalc", "bIsInfoNeeded", "bInfoCritAtInit",
          "bInfoAtInit", "bAnyAtInit", "bMetadataOnDemand", "bVideoAnyCrit", "bAnyCrit"}},
        {"video device name, not similar", 2,
         [](TScanCriteria& c) {
             c.Videos = true;
             // A device name with tolerance 2 is a metadata criterion and also needs text
             // comparison.
             activate(c.CritVideoMetadataDeviceName, 2);
         },
         {"bVideoMetadataCrit", "bVideoMetadataCritAtInit", "bAreMetadataCritCalc", "bIsMetadataNeeded",
          "bMetadataCritAtInit", "bMetadataAtInit", "bAnyAtInit", "bInfoOnDemand", "bCompareTexts", "bVideoAnyCrit",
          "bAnyCrit"}},
        {"audio title, similar", 1,
         [](TScanCriteria& c) {
             c.Audios = true;
             // A title criterion needs metadata at start even in mode 1, unlike the information
             // criteria above.
             c.CritAudioMetadataTitle = 2;
         },
         {"bAudioMetadataCrit", "bAudioMetadataCritAtInit", "bAreMetadataCritCalc", "bIsMetadataNeeded",
          "bMetadataCritAtInit", "bMetadataAtInit", "bAnyAtInit", "bCompareTexts", "bAudioAnyCrit", "bAnyCrit"}},
        {"audio sampling rate with audio off", 1, [](TScanCriteria& c) { c.CritAudioSampleRate = 5; },
         {"bMetadataOnDemand", "bAudioAnyCrit", "bAnyCrit"}},
        {"image GPS filter, similar: filters never wait", 1,
         [](TScanCriteria& c) {
             c.Images = true;
             // A filter in mode 1 is still computed at start, and it sets neither an Any flag nor
             // bAnyCrit.
             activate(c.FiltImageMetadataGPSLat, 48.5f);
         },
         {"bImageMetadataFilt", "bImageMetadataFiltAtInit", "bAreMetadataFiltCalc", "bIsMetadataNeeded",
          "bMetadataFiltAtInit", "bMetadataAtInit", "bAnyAtInit", "bMetadataOnDemand"}},
        {"video codec filter, not similar", 2,
         [](TScanCriteria& c) {
             c.Videos = true;
             activate(c.FiltVideoCodec, uint8_t(3));
         },
         {"bVideoInfoFilt", "bVideoInfoFiltAtInit", "bAreInfoFiltCalc", "bIsInfoNeeded", "bInfoFiltAtInit",
          "bInfoAtInit", "bAnyAtInit", "bMetadataOnDemand"}},
        {"audio year filter, identical", 0,
         [](TScanCriteria& c) {
             c.Audios = true;
             // In mode 0 a filter sets only its own kind flag.
             activate(c.FiltAudioMetadataYear, 1999);
         },
         {"bAudioMetadataFilt"}},
        {"image height filter alone does not count", 2,
         [](TScanCriteria& c) {
             c.Images = true;
             // A height filter sets no flag of its own, so the record looks as if nothing were
             // chosen.
             activate(c.FiltImageDimensionHeight, uint16_t(600));
         },
         {"bMetadataOnDemand", "bInfoOnDemand"}},
        {"same name", 0, [](TScanCriteria& c) { c.CritFileName = 0; },
         {"bPropertiesCrit", "bAnyPropertiesCrit", "bCompareTexts", "bAnyCrit"}},
        {"same size compares no text", 0, [](TScanCriteria& c) { activate(c.CritFileSize, int64_t(0)); },
         {"bPropertiesCrit", "bAnyPropertiesCrit", "bAnyCrit"}},
        {"same day", 2, [](TScanCriteria& c) { c.CritFileDay = 1; },
         {"bPropertiesCrit", "bAnyPropertiesCrit", "bAnyCrit", "bMetadataOnDemand", "bInfoOnDemand"}},
    };
    // The whole set is compared, so a flag that is on but not listed fails the case just as a
    // missing one does.
    for (const FlagCase& t : cases)
        EXPECT_EQ(derivedFlagsOn(criteria(t.mode, t.set)), t.expectedOn) << t.name;
}

TEST(ScanGroupCriteriaTest, KindsTakingPartFollowModeAndSwitches)
{
    const auto allSwitches = [](TScanCriteria& c) { c.Images = c.Videos = c.Audios = true; };
    // Mode 0 enables only the files pool, whichever media switches are on.
    const TScanCriteria identical = criteria(0, allSwitches);
    EXPECT_TRUE(identical.IsKindEnabled(skFiles));
    // Kinds 1 to 3, an out-of-range 4 and a negative kind are all refused in mode 0.
    for (int32_t kind : {1, 2, 3, 4, -1})
        EXPECT_FALSE(identical.IsKindEnabled(kind)) << kind;

    // Modes 1 and 2 enable exactly the switched-on media kinds and never the files pool.
    for (uint32_t mode : {1u, 2u}) {
        const TScanCriteria videosOnly = criteria(mode, [](TScanCriteria& c) { c.Videos = true; });
        EXPECT_FALSE(videosOnly.IsKindEnabled(skFiles)) << mode;
        EXPECT_FALSE(videosOnly.IsKindEnabled(skImage)) << mode;
        EXPECT_TRUE(videosOnly.IsKindEnabled(skVideo)) << mode;
        EXPECT_FALSE(videosOnly.IsKindEnabled(skAudio)) << mode;
        const TScanCriteria all = criteria(mode, allSwitches);
        EXPECT_TRUE(all.IsKindEnabled(skImage) && all.IsKindEnabled(skVideo) && all.IsKindEnabled(skAudio)) << mode;
        EXPECT_FALSE(all.IsKindEnabled(skFiles)) << mode;
    }
}

struct KeyCase {
    const char* name;
    uint32_t mode;
    int32_t sensibility;
    Setter set;
    int32_t kind;
    uint32_t expected;
};

TEST(ScanGroupCriteriaTest, GroupingKeyIsTheFirstExactCriterion)
{
    const auto images = [](TScanCriteria& c) { c.Images = true; };
    const auto videos = [](TScanCriteria& c) { c.Videos = true; };
    const auto audios = [](TScanCriteria& c) { c.Audios = true; };
    // Runs base, then more, on the same record. Both are captured by value, so the returned Setter
    // holds its own copies.
    const auto with = [](auto base, auto more) {
        return Setter([base, more](TScanCriteria& c) {
            base(c);
            more(c);
        });
    };
    // Each case sets the criterion under test together with one that would give a later key, so
    // the expected key shows which one wins. For example, proportion with tolerance 5 is no key
    // and falls through to the angle (17), and year (24) is taken before artist (21). The order
    // follows the checks, not the key numbers. File keys come before media keys. Tolerances,
    // switched-off kinds and media criteria in mode 0 give 0, while mode 1 at level 6 yields the
    // content key 1.
    const KeyCase cases[] = {
        // File properties, for every kind.
        {"same content first", 0, 3, [](TScanCriteria& c) { c.CritAllFilesCRC = true; c.CritFileDay = 0; }, 0, 1},
        {"identical content level", 1, 6,
         with(images, [](TScanCriteria& c) { activate(c.CritImageProportion, 0); }), 1, 1},
        {"same size", 0, 3, [](TScanCriteria& c) { activate(c.CritFileSize, int64_t(0)); c.CritFileDay = 0; }, 0, 1},
        {"size within a tolerance is no key", 0, 3, [](TScanCriteria& c) { activate(c.CritFileSize, int64_t(5)); },
         0, 0},
        {"same day", 0, 3, [](TScanCriteria& c) { c.CritFileDay = 0; activate(c.CritFileDateTime, 0); }, 0, 2},
        {"day within a tolerance is no key", 0, 3, [](TScanCriteria& c) { c.CritFileDay = 1; }, 0, 0},
        {"same date-time", 0, 3, [](TScanCriteria& c) { activate(c.CritFileDateTime, 0); c.CritFileName = 0; }, 0,
         3},
        {"same name and extension", 0, 3, [](TScanCriteria& c) { c.CritFileName = 0; c.CritFileExt = 0; }, 0, 5},
        {"same name, extension with tolerance", 0, 3, [](TScanCriteria& c) { c.CritFileName = 0; c.CritFileExt = 2; },
         0, 4},
        {"same name alone", 2, 3, with(images, [](TScanCriteria& c) { c.CritFileName = 0; }), 1, 4},
        {"same path before extension", 0, 3, [](TScanCriteria& c) { c.CritFilePath = 0; c.CritFileExt = 0; }, 0, 7},
        {"same extension", 0, 3, [](TScanCriteria& c) { c.CritFileExt = 0; }, 0, 6},
        {"file key before media key", 2, 3,
         with(images, [](TScanCriteria& c) { c.CritFileExt = 0; activate(c.CritImageProportion, 0); }), 1, 6},
        // Images.
        {"image proportion", 2, 3,
         with(images, [](TScanCriteria& c) { activate(c.CritImageProportion, 0); c.CritImageAngle = true; }), 1, 8},
        {"image proportion with tolerance, then angle", 2, 3,
         with(images, [](TScanCriteria& c) { activate(c.CritImageProportion, 5); c.CritImageAngle = true; }), 1, 17},
        {"image angle before orientation", 2, 3,
         with(images, [](TScanCriteria& c) { c.CritImageAngle = true; c.CritImageOrientation = true; }), 1, 17},
        {"image orientation", 2, 3,
         with(images, [](TScanCriteria& c) { c.CritImageOrientation = true; c.CritImageMetadataDay = 0; }), 1, 18},
        {"image shooting day", 2, 3,
         with(images,
              [](TScanCriteria& c) {
                  // Shooting day (14) is taken before device name, which gives 13 when it stands
                  // alone.
                  c.CritImageMetadataDay = 0;
                  activate(c.CritImageMetadataDeviceName, 0);
              }),
         1, 14},
        {"image device name", 2, 3, with(images, [](TScanCriteria& c) { activate(c.CritImageMetadataDeviceName, 0); }),
         1, 13},
        {"image device name with tolerance", 2, 3,
         with(images, [](TScanCriteria& c) { activate(c.CritImageMetadataDeviceName, 2); }), 1, 0},
        {"image criteria with images off", 2, 3, [](TScanCriteria& c) { activate(c.CritImageProportion, 0); }, 1, 0},
        {"image criteria seen from the video pool", 2, 3,
         with(images, [](TScanCriteria& c) { c.Videos = true; activate(c.CritImageProportion, 0); }), 2, 0},
        {"media criteria in the identical-files pool", 0, 3,
         with(images, [](TScanCriteria& c) { activate(c.CritImageProportion, 0); }), 0, 0},
        // Videos.
        {"video proportion", 2, 3,
         with(videos, [](TScanCriteria& c) { activate(c.CritVideoProportion, 0); c.CritVideoFPS = 0; }), 2, 8},
        {"video frame rate", 2, 3, with(videos, [](TScanCriteria& c) { c.CritVideoFPS = 0; c.CritVideoBitrate = 0; }),
         2, 9},
        {"video bit rate", 2, 3,
         with(videos, [](TScanCriteria& c) { c.CritVideoBitrate = 0; activate(c.CritVideoDuration, 0); }), 2, 10},
        {"video duration", 2, 3,
         with(videos, [](TScanCriteria& c) { activate(c.CritVideoDuration, 0); c.CritVideoCodec = true; }), 2, 11},
        {"video codec", 2, 3, with(videos, [](TScanCriteria& c) { c.CritVideoCodec = true; c.CritVideoAngle = true; }),
         2, 12},
        {"video angle", 2, 3,
         with(videos, [](TScanCriteria& c) { c.CritVideoAngle = true; c.CritVideoOrientation = true; }), 2, 17},
        {"video orientation", 2, 3,
         with(videos, [](TScanCriteria& c) { c.CritVideoOrientation = true; c.CritVideoMetadataDay = 0; }), 2, 18},
        {"video shooting day with images off", 2, 3, with(videos, [](TScanCriteria& c) { c.CritVideoMetadataDay = 0; }),
         2, 14},
        {"video shooting day with images on", 2, 3,
         with(videos, [](TScanCriteria& c) { c.Images = true; c.CritVideoMetadataDay = 0; }), 2, 14},
        {"video device name", 2, 3, with(videos, [](TScanCriteria& c) { activate(c.CritVideoMetadataDeviceName, 0); }),
         2, 13},
        {"video criteria with videos off", 2, 3, [](TScanCriteria& c) { c.CritVideoFPS = 0; }, 2, 0},
        // Audio.
        {"audio sampling rate", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioSampleRate = 0; c.CritAudioBitrate = 0; }), 3, 9},
        {"audio bit rate", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioBitrate = 0; activate(c.CritAudioDuration, 0); }), 3, 10},
        {"audio duration", 2, 3,
         with(audios, [](TScanCriteria& c) { activate(c.CritAudioDuration, 0); c.CritAudioCodec = true; }), 3, 11},
        {"audio codec", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioCodec = true; c.CritAudioMetadataTitle = 0; }), 3, 12},
        {"audio title", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioMetadataTitle = 0; c.CritAudioMetadataAlbum = 0; }), 3, 19},
        {"audio album", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioMetadataAlbum = 0; c.CritAudioMetadataYear = 0; }), 3, 20},
        {"audio year before artist", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioMetadataYear = 0; c.CritAudioMetadataArtist = 0; }), 3, 24},
        {"audio artist", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioMetadataArtist = 0; c.CritAudioMetadataGenre = 0; }), 3, 21},
        {"audio genre", 2, 3,
         with(audios, [](TScanCriteria& c) { c.CritAudioMetadataGenre = 0; c.CritAudioMetadataComment = 0; }), 3, 22},
        {"audio comment", 2, 3, with(audios, [](TScanCriteria& c) { c.CritAudioMetadataComment = 0; }), 3, 23},
        {"audio tag with tolerance", 2, 3, with(audios, [](TScanCriteria& c) { c.CritAudioMetadataComment = 1; }), 3,
         0},
    };
    // The sensibility matters only for the level-6 case.
    for (const KeyCase& t : cases)
        EXPECT_EQ(criteria(t.mode, t.set, t.sensibility).GetGroupingKey(t.kind), t.expected) << t.name;
}

struct ToleranceCase {
    const char* name;
    Setter set;
    int32_t kind;
    bool expected;
};

TEST(ScanGroupCriteriaTest, ToleranceCriteriaPerKind)
{
    // All cases use mode 1. Video period, position and day criteria alone are not tolerance
    // criteria for kind 2, while an image period is one for kind 1. An image criterion counts for
    // kind 1 even with images off, unlike for the grouping key. A name distance counts for kinds 0
    // and 3 but not for 4 or -1, and a criterion of another media kind does not count.
    const ToleranceCase cases[] = {
        {"video period alone", [](TScanCriteria& c) { c.Videos = true; activate(c.CritVideoMetadataDateTime, 60); }, 2,
         false},
        {"video position and day alone",
         [](TScanCriteria& c) {
             // Neither the GPS distance nor a day tolerance makes a video tolerance criterion.
             activate(c.CritVideoMetadataGPS, 100);
             c.CritVideoMetadataDay = 2;
         },
         2, false},
        {"image period", [](TScanCriteria& c) { activate(c.CritImageMetadataDateTime, 60); }, 1, true},
        {"image period seen from the video pool", [](TScanCriteria& c) { activate(c.CritImageMetadataDateTime, 60); },
         2, false},
        {"image proportion with images off", [](TScanCriteria& c) { activate(c.CritImageProportion, 5); }, 1, true},
        {"image angle has no tolerance", [](TScanCriteria& c) { c.CritImageAngle = true; }, 1, false},
        {"video frame rate", [](TScanCriteria& c) { c.CritVideoFPS = 5; }, 2, true},
        {"equal video frame rate", [](TScanCriteria& c) { c.CritVideoFPS = 0; }, 2, false},
        {"audio duration", [](TScanCriteria& c) { activate(c.CritAudioDuration, 500); }, 3, true},
        {"audio duration seen from the image pool", [](TScanCriteria& c) { activate(c.CritAudioDuration, 500); }, 1,
         false},
        {"audio comment", [](TScanCriteria& c) { c.CritAudioMetadataComment = 3; }, 3, true},
        {"name distance, identical files", [](TScanCriteria& c) { c.CritFileName = 2; }, 0, true},
        {"name distance, audio", [](TScanCriteria& c) { c.CritFileName = 2; }, 3, true},
        {"name distance, unknown kind", [](TScanCriteria& c) { c.CritFileName = 2; }, 4, false},
        {"name distance, negative kind", [](TScanCriteria& c) { c.CritFileName = 2; }, -1, false},
        {"size in percent", [](TScanCriteria& c) { activate(c.CritFileSize, int64_t(10)); }, 0, true},
        {"equal size", [](TScanCriteria& c) { activate(c.CritFileSize, int64_t(0)); }, 0, false},
        {"date-time tolerance", [](TScanCriteria& c) { activate(c.CritFileDateTime, 2000); }, 2, true},
        {"inactive entry with a value", [](TScanCriteria& c) { c.CritFileDateTime.Value = 2000; }, 0, false},
    };
    for (const ToleranceCase& t : cases)
        EXPECT_EQ(criteria(1, t.set).HasToleranceCriteria(t.kind), t.expected) << t.name;
}

TEST(ScanGroupCriteriaTest, TextOfAnIdenticalFilesSearch)
{
    const TScanCriteria c = criteria(0, [](TScanCriteria& c) {
        c.CritAllFilesCRC = true;
        c.CritFileName = 0;
        // A size above 32 bits is printed whole.
        activate(c.CritFileSize, int64_t(5000000000));
        c.Images = true; // media blocks are not printed in this mode
    });
    // The properties block gives each property's flag and, when it is on, its value. The brief
    // text stops after this block.
    const QString properties = QStringLiteral("Mode: Identical\tSame content:true\r\n"
                                              "Display Groups With 1 Item:false\r\n"
                                              "Properties criteria\r\n"
                                              "\tSame filename:true 0\r\n"
                                              "\tSame extension:false\r\n"
                                              "\tSame path:false\r\n"
                                              "\tSame size:true 5000000000\r\n"
                                              "\tSame day:false\r\n"
                                              "\tSame datetime:false\r\n"
                                              "\r\n");
    // GetText appends, so the existing prefix stays in front.
    QString full = QStringLiteral("sCriteria:\r\n");
    // The full form adds the computed constants after a blank line.
    c.GetText(full, false);
    EXPECT_EQ(full, QStringLiteral("sCriteria:\r\n") + properties
                        + QStringLiteral("\r\n"
                                         "Constantes calculated\r\n"
                                         "\tbCompareContent:true\r\n"
                                         "\tbCompareContentWithSameCRC2:true\r\n"
                                         "\tbAreInfoCritCalc:false\r\n"
                                         "\tbModeMediaInModeFileX:false\r\n"
                                         "\tbAreMetadataCritCalc:false\r\n"));

    QString brief;
    c.GetText(brief, true);
    // The brief form prints only the mode line, the groups line and the properties.
    EXPECT_EQ(brief, properties);

    // With no property criterion, the properties block is left out entirely.
    const TScanCriteria plain = criteria(0, [](TScanCriteria& c) { c.DisplayGroupsWith1Item = true; });
    QString plainBrief;
    plain.GetText(plainBrief, true);
    EXPECT_EQ(plainBrief, QStringLiteral("Mode: Identical\tSame content:false\r\n"
                                         "Display Groups With 1 Item:true\r\n"));
}

TEST(ScanGroupCriteriaTest, TextOfAMediaSearch)
{
    const auto set = [](TScanCriteria& c) {
        c.Images = true;
        c.CritImageRot = true;
        activate(c.CritImageMetadataDeviceName, 2);
        c.CritImageMetadataDay = 0;
        c.CritImageAngle = true;
        activate(c.CritVideoDuration, 1500); // printed although videos are off
        activate(c.CritVideoMetadataDeviceName, 1); // never printed
        c.CritVideoFPS = 10;
        c.Audios = true;
        c.CritAudioMetadataYear = 1;
        c.CritAudioCodec = true;
        activate(c.FiltImageProportion, 1.5f); // filters are never printed
    };
    // One media block serves both modes: images, videos and audio in that order. Each criterion
    // shows its flag, followed by its value when it is on and has one, as in "Same day:true 0".
    const QString media = QStringLiteral("Image criteria:\r\n"
                                         "\tImages:true\r\n"
                                         "\tSame proportion:false\r\n"
                                         "\tSame Dimension:false\r\n"
                                         "\tInclude Rot:true\r\n"
                                         "\tInclude Sym:false\r\n"
                                         "\tInclude Negative:false\r\n"
                                         "\tSame device name:true 2\r\n"
                                         "\tSame day:true 0\r\n"
                                         "\tSame period:false\r\n"
                                         "\tSame position GPS:false\r\n"
                                         "\tSame orientation:false\r\n"
                                         "\tSame angle:true\r\n"
                                         "Video criteria:\r\n"
                                         "\tVideos:false\r\n"
                                         "\tSame proportion:false\r\n"
                                         "\tSame dimension:false\r\n"
                                         "\tSame orientation:false\r\n"
                                         "\tSame angle:false\r\n"
                                         "\tSame fps:true 10\r\n"
                                         "\tSame Bitrate:false\r\n"
                                         "\tSame duration:true 1500\r\n"
                                         "\tSame codec:false\r\n"
                                         "\tSame day:false\r\n"
                                         "\tSame period:false\r\n"
                                         "\tSame position GPS:false\r\n"
                                         "Audio criteria:\r\n"
                                         "\tAudios:true\r\n"
                                         "\tSame title:false\r\n"
                                         "\tSame album:false\r\n"
                                         "\tSame artist:false\r\n"
                                         "\tSame genre:false\r\n"
                                         "\tSame comment:false\r\n"
                                         "\tSame year:true 1\r\n"
                                         "\tSame sampling rate:false\r\n"
                                         "\tSame Bitrate:false\r\n"
                                         "\tSame duration:false\r\n"
                                         "\tSame codec:true\r\n");

    QString similar;
    // Mode 1 prints the sensibility on the mode line, and at level 6 every listed constant comes
    // out true.
    criteria(1, set, 6).GetText(similar, false);
    EXPECT_EQ(similar, QStringLiteral("Mode: Media Similar Content\tSensibility:6\r\n"
                                      "Display Groups With 1 Item:false\r\n")
                           + media
                           + QStringLiteral("\r\n"
                                            "Constantes calculated\r\n"
                                            "\tbCompareContent:true\r\n"
                                            "\tbCompareContentWithSameCRC2:true\r\n"
                                            "\tbAreInfoCritCalc:true\r\n"
                                            "\tbModeMediaInModeFileX:true\r\n"
                                            "\tbAreMetadataCritCalc:true\r\n"));

    QString notSimilar;
    // The mode 2 brief form prints no sensibility and no constants.
    criteria(2, set).GetText(notSimilar, true);
    EXPECT_EQ(notSimilar, QStringLiteral("Mode: Media Not Similar Content\r\n"
                                         "Display Groups With 1 Item:false\r\n")
                              + media);
}

} // namespace
