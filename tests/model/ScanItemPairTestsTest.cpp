/*
 * Checks the pair tests that decide whether two items may be grouped: the property, image, video
 * and audio information tests and the metadata test, plus the percent helpers, the data rate and
 * the codec key. Most tests are tables run by RunTable. For each row it resets the criteria, makes
 * two new items and lets the row's setup switch criteria on and fill the items. It then compares
 * the pair test's answer with the row's expectation. Scan flags such as ByFamily and Regroup live
 * on the fixture's device and are set by the row setups, not by RunTable.
 */
#include "model/ScanItemPairTests.h"

#include "model/ScanItemMediaTestSupport.h"

#include "foundation/LibclassDates.h"

#include <functional>
#include <limits>

using namespace mediatest;

namespace {

constexpr uint64_t kMs = 10000; // file-time units per millisecond
// A coordinate value meaning no position; Camera uses it as the default for both coordinates.
constexpr float kNoPosition = -32768.0f;

// One row of a table: what the case sets on the criteria and on two items
// (made from `nameA` and `nameB`), and whether the pair passes.
struct PairCase {
    const char* What;
    // Receives the criteria and items A and B, and runs after the criteria are reset, so it must
    // set every criterion its row needs.
    std::function<void(TScanCriteria&, TScanItem&, TScanItem&)> Setup;
    bool Passes;
};

class PairTests : public MediaItemFixture {
protected:
    // Runs each case on new items named nameA and nameB; the names' extensions choose the items'
    // cards.
    void RunTable(const std::vector<PairCase>& cases, const QString& nameA, const QString& nameB,
                  const std::function<bool(const TScanItem&, const TScanItem&)>& test)
    {
        for (const PairCase& c : cases) {
            SCOPED_TRACE(c.What);
            // Criteria start from a default object in each row so that no criterion of an earlier
            // row stays active; the compare-texts flag set by the fixture is set again on the new
            // object.
            scan.Crit = TScanCriteria();
            scan.Crit.bCompareTexts = true;
            TScanItem& a = Item(nameA);
            TScanItem& b = Item(nameB);
            // The setup runs after both items exist, so it can write their sizes, rows, texts and
            // metadata.
            c.Setup(scan.Crit, a, b);
            EXPECT_EQ(test(a, b), c.Passes);
        }
    }
};

TEST(TolerancePercent, FollowsTheRatioOfSmallerToLarger)
{
    // The difference is taken relative to the larger value: 1000 and 1010 give 10 / 1010 x 100,
    // about 0.990099 percent, and 0 against 50 gives 100.
    EXPECT_EQ(RelativeDifference(7, 7), 0);
    EXPECT_NEAR(double(RelativeDifference(1000, 1010)), 0.990099, 1e-6);
    EXPECT_EQ(RelativeDifference(0, 50), 100);
    // Nothing to divide by: the largest float.
    EXPECT_EQ(RelativeDifference(-5, 0), kNoRatio);
    // Two equal values give 0 even when both are kNoRatio, so two items without a ratio can still
    // match.
    EXPECT_EQ(RelativeDifference(kNoRatio, kNoRatio), 0);

    // About 0.99 percent is within 1 but not within 0; 0 and 0 pass at 0 percent.
    EXPECT_TRUE(WithinPercent(1000, 1010, 1));
    EXPECT_FALSE(WithinPercent(1000, 1010, 0));
    EXPECT_TRUE(WithinPercent(0, 0, 0));
}

TEST_F(PairTests, PropertiesCriteria)
{
    // Every property row needs bPropertiesCrit; the last row leaves it off to show that nothing is
    // tested then.
    auto on = [](TScanCriteria& c) { c.bPropertiesCrit = true; };
    // Builds a row setup that activates the size criterion with a value and unit and gives the two
    // items their sizes.
    auto size = [on](int64_t value, uint32_t unit, uint64_t a, uint64_t b) {
        return [=](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            on(c);
            Activate(c.CritFileSize, value, unit);
            x.Size = a;
            y.Size = b;
        };
    };
    auto day = [on](int32_t days, PackedDate a, PackedDate b) {
        return [=](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            on(c);
            c.CritFileDay = days;
            x.PackedDate = a;
            y.PackedDate = b;
        };
    };
    auto dateTime = [on](int32_t ms, uint64_t a, uint64_t b) {
        return [=](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            on(c);
            Activate(c.CritFileDateTime, ms, vuMillisecond);
            x.FileDate = a;
            y.FileDate = b;
        };
    };
    // Takes a pointer to the distance field of one text criterion, so one helper covers names,
    // extensions and folders.
    auto text = [on](int32_t TScanCriteria::*crit, int32_t distance, TCompareText which, const char* a,
                     const char* b) {
        return [=](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            on(c);
            c.*crit = distance;
            (*x.CompareTexts())[which] = QString::fromUtf8(a);
            (*y.CompareTexts())[which] = QString::fromUtf8(b);
        };
    };
    // Consecutive days, for the file-day criterion counted in whole days.
    const PackedDate march1 = PackDate(2024, 3, 1), march2 = PackDate(2024, 3, 2);
    const uint64_t t0 = 133000000000000000ull;

    // 1000 and 1010 bytes differ by about 0.99 percent, so 1 percent holds them and 0 does not.
    // 16777216 and 16777217 differ by one, which a float cannot represent, so that row needs an
    // exact comparison of sizes. t0 + 15009000 is 1500.9 ms after t0 at kMs units per millisecond.
    RunTable(
        {
            {"1 percent holds 1000 and 1010 bytes", size(1, vuPercent, 1000, 1010), true},
            {"0 percent refuses any difference", size(0, vuPercent, 1000, 1010), false},
            {"0 percent tells sizes apart that a float does not", size(0, vuPercent, 16777216, 16777217),
             false},
            {"10 bytes hold", size(10, vuByte, 1010, 1000), true},
            {"9 bytes do not", size(9, vuByte, 1000, 1010), false},
            {"next day at 1 day", day(1, march2, march1), true},
            {"next day at 0 days", day(0, march1, march2), false},
            {"1500.9 ms truncated to 1500", dateTime(1500, t0 + 15009000, t0), true},
            {"1500 ms at 1499", dateTime(1499, t0, t0 + 1500 * kMs), false},
            {"names equal but for case", text(&TScanCriteria::CritFileName, 0, kCompareBaseName, "Photo", "photo"),
             true},
            {"names one edit apart at 0", text(&TScanCriteria::CritFileName, 0, kCompareBaseName, "IMG1", "IMG2"),
             false},
            {"names one edit apart at 1", text(&TScanCriteria::CritFileName, 1, kCompareBaseName, "IMG1", "IMG2"),
             true},
            {"extensions", text(&TScanCriteria::CritFileExt, 0, kCompareExtension, ".jpg", ".jpeg"), false},
            {"folders", text(&TScanCriteria::CritFilePath, 0, kCompareFolderLower, "/a/b", "/a/b"), true},
            {"nothing tested without the properties flag",
             [](TScanCriteria& c, TScanItem& x, TScanItem&) {
                 // Sizes 5 and 0 would fail at 0 bytes, but without bPropertiesCrit the pair
                 // passes.
                 Activate(c.CritFileSize, 0, vuByte);
                 x.Size = 5;
             },
             true},
        },
        QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), TestPropertiesCriteria);
}

TEST_F(PairTests, ImageInformation)
{
    // Row setup that writes both items' media values and then applies one criterion builder.
    auto shape = [](Media a, Media b, std::function<void(TScanCriteria&)> crit) {
        return [=](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            SetMedia(x, a);
            SetMedia(y, b);
            crit(c);
        };
    };
    auto proportion = [](int32_t percent) {
        return [=](TScanCriteria& c) { Activate(c.CritImageProportion, percent, vuPercent); };
    };
    auto dimension = [](int32_t value, uint32_t unit) {
        return [=](TScanCriteria& c) { Activate(c.CritImageDimension, value, unit); };
    };
    auto orientation = [](TScanCriteria& c) { c.CritImageOrientation = true; };
    auto angle = [](TScanCriteria& c) { c.CritImageAngle = true; };
    // Both shapes are 16:9, and their widths differ by 640 / 1920, about 33.3 percent, which the
    // dimension rows test at 34 and 33.
    const Media fullHd{.Width = 1920, .Height = 1080}, hd{.Width = 1280, .Height = 720};

    // In the pixel rows, 100 x 90 and 110 x 80 differ by 10 in each side, which 10 pixels hold,
    // while 100 x 79 puts the height 11 away.
    RunTable(
        {
            {"0 x 0 twice: proportions 0 and 0", shape({}, {}, proportion(0)), true},
            {"100 x 0 and 50 x 0: both the largest float",
             shape({.Width = 100}, {.Width = 50}, proportion(0)), true},
            {"100 x 0 against a square", shape({.Width = 100}, {.Width = 100, .Height = 100}, proportion(50)),
             false},
            {"16:9 twice", shape(fullHd, hd, proportion(0)), true},
            {"33.3 percent apart at 34", shape(fullHd, hd, dimension(34, vuPercent)), true},
            {"33.3 percent apart at 33", shape(fullHd, hd, dimension(33, vuPercent)), false},
            {"10 pixels", shape({.Width = 100, .Height = 90}, {.Width = 110, .Height = 80}, dimension(10, vuPixel)),
             true},
            {"11 pixels of height at 10",
             shape({.Width = 100, .Height = 90}, {.Width = 100, .Height = 79}, dimension(10, vuPixel)), false},
            {"landscape and portrait", shape({.Width = 20, .Height = 10}, {.Width = 10, .Height = 20}, orientation),
             false},
            {"square and square", shape({.Width = 5, .Height = 5}, {.Width = 9, .Height = 9}, orientation), true},
            {"rotation 0 counts as upright", shape({.Rotation = 0}, {.Rotation = 1}, angle), true},
            {"upright and turned", shape({.Rotation = 1}, {.Rotation = 6}, angle), false},
        },
        QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), TestImageInfoCriteria);
}

TEST_F(PairTests, VideoInformation)
{
    scan.Kind = skVideo;
    // Ids 27 and 173 share video family 1, and id 12 is in family 7.
    families.Video = {{27, 1}, {173, 1}, {12, 7}};
    // Each row sets ByFamily itself, so a by-family row does not leak into the next.
    auto videos = [this](Media a, Media b, std::function<void(TScanCriteria&)> crit, bool byFamily = false) {
        return [=, this](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            SetMedia(x, a);
            SetMedia(y, b);
            scan.ByFamily = byFamily;
            crit(c);
        };
    };
    auto codec = [](TScanCriteria& c) { c.CritVideoCodec = true; };
    auto duration = [](int32_t value, uint32_t unit) {
        return [=](TScanCriteria& c) { Activate(c.CritVideoDuration, value, unit); };
    };
    // With both criteria on, the codecs match, so the pair fails only because 60 and 61 s differ
    // at 0 ms.
    auto codecAndDuration = [](TScanCriteria& c) {
        c.CritVideoCodec = true;
        Activate(c.CritVideoDuration, 0, vuMillisecond);
    };
    // Frame-rate and bit-rate criteria are plain percent fields, not entries with a unit.
    auto fps = [](int32_t percent) { return [=](TScanCriteria& c) { c.CritVideoFPS = percent; }; };
    auto bitrate = [](int32_t percent) { return [=](TScanCriteria& c) { c.CritVideoBitrate = percent; }; };

    // 1499 ms rounds to 1 s and 1500 ms to 2 s, 1000 ms apart, so 999 ms fails and 1000 passes,
    // while 1000 and 1499 ms both round to 1 s. 10 and 11 s differ by 1000 / 11000, about 9.1
    // percent; 25 and 30 fps by 5 / 30, about 16.7 percent; bit rates 1000 and 1010 by about 0.99
    // percent, above 0.
    RunTable(
        {
            {"same codec id", videos({.CodecId = 27}, {.CodecId = 27}, codec), true},
            {"two codecs of one family, by id", videos({.CodecId = 27}, {.CodecId = 173}, codec), false},
            {"two codecs of one family, by family", videos({.CodecId = 27}, {.CodecId = 173}, codec, true), true},
            {"two families", videos({.CodecId = 27}, {.CodecId = 12}, codec, true), false},
            {"same codec, other duration",
             videos({.Duration = 60000, .CodecId = 27}, {.Duration = 61000, .CodecId = 27}, codecAndDuration),
             false},
            {"1499 and 1500 ms round a second apart",
             videos({.Duration = 1499}, {.Duration = 1500}, duration(999, vuMillisecond)), false},
            {"1499 and 1500 ms within 1000 ms",
             videos({.Duration = 1499}, {.Duration = 1500}, duration(1000, vuMillisecond)), true},
            {"1000 and 1499 ms round alike", videos({.Duration = 1000}, {.Duration = 1499}, duration(0, vuPercent)),
             true},
            {"10 s and 11 s at 9 percent", videos({.Duration = 10000}, {.Duration = 11000}, duration(9, vuPercent)),
             false},
            {"10 s and 11 s at 10 percent",
             videos({.Duration = 10000}, {.Duration = 11000}, duration(10, vuPercent)), true},
            {"25 and 30 fps at 16 percent", videos({.Rate = 25000}, {.Rate = 30000}, fps(16)), false},
            {"25 and 30 fps at 17 percent", videos({.Rate = 25000}, {.Rate = 30000}, fps(17)), true},
            {"stored bit rates at 0", videos({.DataRate = 5000}, {.DataRate = 5000}, bitrate(0)), true},
            {"stored bit rates 1 percent apart", videos({.DataRate = 1000}, {.DataRate = 1010}, bitrate(0)), false},
        },
        QStringLiteral("a.mp4"), QStringLiteral("b.mp4"), TestVideoInfoCriteria);
}

TEST_F(PairTests, AudioInformation)
{
    scan.Kind = skAudio;
    // Ids 86017 and 86018 share audio family 1.
    families.Audio = {{86017, 1}, {86018, 1}};
    auto audio = [this](Media a, Media b, std::function<void(TScanCriteria&)> crit, bool byFamily = false) {
        return [=, this](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            SetMedia(x, a);
            SetMedia(y, b);
            scan.ByFamily = byFamily;
            crit(c);
        };
    };
    auto sampleRate = [](int32_t percent) { return [=](TScanCriteria& c) { c.CritAudioSampleRate = percent; }; };
    auto bitrate = [](int32_t percent) { return [=](TScanCriteria& c) { c.CritAudioBitrate = percent; }; };
    auto codec = [](TScanCriteria& c) { c.CritAudioCodec = true; };
    auto duration = [](TScanCriteria& c) { Activate(c.CritAudioDuration, 0, vuMillisecond); };

    // 44100 and 48000 differ by 3900 / 48000, about 8.1 percent, and 128000 and 192000 by 64000 /
    // 192000, about 33.3 percent. Durations round to seconds: 180400 and 179600 ms both give 180
    // s, while 180600 gives 181 s.
    RunTable(
        {
            {"44.1 and 48 kHz at 8 percent", audio({.Rate = 44100}, {.Rate = 48000}, sampleRate(8)), false},
            {"44.1 and 48 kHz at 9 percent", audio({.Rate = 44100}, {.Rate = 48000}, sampleRate(9)), true},
            {"128 and 192 kbps at 33 percent", audio({.DataRate = 128000}, {.DataRate = 192000}, bitrate(33)),
             false},
            {"128 and 192 kbps at 34 percent", audio({.DataRate = 128000}, {.DataRate = 192000}, bitrate(34)), true},
            {"one family by family", audio({.CodecId = 86017}, {.CodecId = 86018}, codec, true), true},
            {"one family by id", audio({.CodecId = 86017}, {.CodecId = 86018}, codec), false},
            {"durations rounding alike", audio({.Duration = 180400}, {.Duration = 179600}, duration), true},
            {"durations a second apart", audio({.Duration = 180400}, {.Duration = 180600}, duration), false},
        },
        QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), TestAudioInfoCriteria);
}

TEST_F(PairTests, InformationTestFollowsTheCardKindOfA)
{
    // One criterion per kind is switched on, as a flag or at 0 percent, so each card kind fails on
    // a different value: orientation for images and Rate for videos (frame rate) and audio (sample
    // rate).
    TScanCriteria& c = scan.Crit;
    c.CritImageOrientation = true;
    c.CritVideoFPS = 0;
    c.CritAudioSampleRate = 0;
    // wide and tall differ only in orientation, and wide and wideFaster only in Rate, so each row
    // shows which test the card of A selected.
    const Media wide{.Width = 20, .Height = 10, .Rate = 1}, tall{.Width = 10, .Height = 20, .Rate = 1};
    const Media wideFaster{.Width = 20, .Height = 10, .Rate = 2};
    struct Case {
        const char* Extension;
        Media A, B;
        bool Passes;
    };
    // A .txt pair passes although its orientations differ, because no information test applies to
    // its card.
    const Case cases[] = {
        {".jpg", wide, wideFaster, true}, {".jpg", wide, tall, false},
        {".mp4", wide, wideFaster, false}, {".mp4", wide, tall, true},
        {".mp3", wide, wideFaster, false}, {".mp3", wide, tall, true},
        {".txt", wide, tall, true},
    };
    for (const Case& k : cases) {
        const QString extension = QString::fromLatin1(k.Extension);
        SCOPED_TRACE(k.Extension);
        TScanItem& a = Item(QStringLiteral("a") + extension, k.A);
        TScanItem& b = Item(QStringLiteral("b") + extension, k.B);
        if (extension == QStringLiteral(".txt")) {
            // Guards that the .txt card really lies past the media kinds, so its pass cannot come
            // from one of their tests.
            ASSERT_GT(IdCardKind(*a.Card), FT_AUDIO);
        }
        EXPECT_EQ(TestInfoCriteria(a, b), k.Passes);
    }
}

struct DataRateCase {
    const char* What;
    int8_t PoolKind;
    uint64_t Size;
    Media Values;
    uint32_t Expected;
};

TEST_F(PairTests, DataRate)
{
    // A stored rate is used before anything is computed. 1000000 bytes over 2 s are 500000
    // bytes/s, times 8 is 4000000 bits/s; over 1499 ms, rounded to 1 s, the result is 8000000. 10
    // GiB in 1 s is about 8.6e10 bits, above 0xFFFFFFFF, so the result is clamped. 1000000 bytes
    // over 1000 x 500 = 0.5 million pixels gives 2000000.
    const DataRateCase cases[] = {
        {"stored rate first", skVideo, 1000, {.DataRate = 777, .Duration = 1000}, 777},
        {"video: bytes per rounded second, in bits", skVideo, 1000000, {.Duration = 2000}, 4000000},
        {"audio: 1499 ms count as one second", skAudio, 1000000, {.Duration = 1499}, 8000000},
        {"1500 ms count as two seconds", skAudio, 1000000, {.Duration = 1500}, 4000000},
        {"under half a second: unknown, not a division by 0", skVideo, 1000000, {.Duration = 499}, 0},
        {"no duration", skVideo, 1000000, {}, 0},
        {"past the 32-bit range", skVideo, 10ull << 30, {.Duration = 1000},
         std::numeric_limits<uint32_t>::max()},
        {"image: bytes per million pixels", skImage, 1000000, {.Width = 1000, .Height = 500}, 2000000},
        {"image without pixels", skImage, 1000000, {.Width = 1000}, 0},
        {"identical-files pool, whatever the file", skFiles, 123456789, {.Width = 3, .Duration = 5}, 10000},
    };
    for (const DataRateCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Every item is named a.mp4, so the pool kind set here, not the extension, chooses the
        // rule each case exercises.
        scan.Kind = c.PoolKind;
        EXPECT_EQ(GetDataRate(Item(QStringLiteral("a.mp4"), c.Values, c.Size)), c.Expected);
    }
}

TEST_F(PairTests, CodecKey)
{
    // Video id 27 is in family 1, and audio id 86017 in family 4.
    families.Video = {{27, 1}};
    families.Audio = {{86017, 4}};
    struct Case {
        int8_t PoolKind;
        uint32_t CodecId;
        bool ByFamily;
        int32_t Expected;
    };
    // By id the key is the id; by family it is the family, or -1 when the id is not in the table
    // of the pool's kind (27 is only a video id). An image pool keeps the id even when asked for a
    // family, and the identical-files pool gives 0.
    const Case cases[] = {
        {skVideo, 27, false, 27},   {skVideo, 27, true, 1},     {skVideo, 99, true, -1},
        {skAudio, 86017, true, 4},  {skAudio, 27, true, -1},    {skImage, 7, true, 7},
        {skFiles, 27, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.PoolKind) << " " << c.CodecId << " " << c.ByFamily);
        scan.Kind = c.PoolKind;
        EXPECT_EQ(GetCodecKey(Item(QStringLiteral("a.mp4"), Media{.CodecId = c.CodecId}), c.ByFamily), c.Expected);
    }
    // Without any family table a by-family key is -1, even for an id that was known before.
    gCodecFamilies.store(nullptr);
    scan.Kind = skVideo;
    EXPECT_EQ(GetCodecKey(Item(QStringLiteral("a.mp4"), Media{.CodecId = 27}), true), -1);
}

// Two metadata values of A and B, set by the case.
struct Camera {
    // An empty device name and a zero date taken count as missing values, as the rows without them
    // show.
    const char* Device = "";
    uint32_t DateTaken = 0;
    // Both coordinates default to kNoPosition, so a default Camera has no position.
    float Latitude = kNoPosition;
    float Longitude = kNoPosition;
};

// Writes the device name as a compare text, and the date taken and position into the item's
// metadata, creating the metadata if needed.
void SetCamera(TScanItem& item, const Camera& camera)
{
    (*item.CompareTexts())[kCompareDeviceName] = QString::fromUtf8(camera.Device);
    TItemMetadata& meta = MetadataOf(item);
    meta.DateTaken = camera.DateTaken;
    meta.Latitude = camera.Latitude;
    meta.Longitude = camera.Longitude;
}

TEST_F(PairTests, ImageMetadata)
{
    // Each row built here switches the image metadata flag on and sets Regroup; the two rows with
    // their own lambdas keep the Regroup of the row before them.
    auto photos = [this](Camera a, Camera b, std::function<void(TScanCriteria&)> crit, bool regroup = false) {
        return [=, this](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            SetCamera(x, a);
            SetCamera(y, b);
            c.bImageMetadataCrit = true;
            scan.Regroup = regroup;
            crit(c);
        };
    };
    auto device = [](int32_t distance) {
        return [=](TScanCriteria& c) { Activate(c.CritImageMetadataDeviceName, distance); };
    };
    auto day = [](int32_t days) { return [=](TScanCriteria& c) { c.CritImageMetadataDay = days; }; };
    auto period = [](int32_t seconds) {
        return [=](TScanCriteria& c) { Activate(c.CritImageMetadataDateTime, seconds); };
    };
    auto gps = [](int32_t metres) {
        return [=](TScanCriteria& c) { Activate(c.CritImageMetadataGPS, metres); };
    };
    // Farther than any two points of the Earth.
    const int32_t everywhere = 21000000;
    const Camera paris{.Latitude = 48.8566f, .Longitude = 2.3522f};
    const Camera london{.Latitude = 51.5074f, .Longitude = -0.1278f}; // about 343.5 km away
    const Camera unplaced{};
    const uint32_t noon = 1700049600; // 2023-11-15 12:00 UTC
    const uint32_t lateEvening = noon + 11 * 3600 + 59 * 60, nextMorning = noon + 12 * 3600 + 60;

    // In these rows two missing names, dates or positions fail unless Regroup is on, and a value
    // missing on one side fails even then. lateEvening is 23:59 and nextMorning 00:01 of the next
    // day, two minutes apart across midnight.
    RunTable(
        {
            {"no camera names", photos({}, {}, device(0)), false},
            {"no camera names, regrouped", photos({}, {}, device(0), true), true},
            {"one camera name", photos({.Device = "canon"}, {}, device(0), true), false},
            {"camera names within the distance", photos({.Device = "canon"}, {.Device = "Canon1"}, device(1)), true},
            {"no dates taken", photos({}, {}, day(0)), false},
            {"no dates taken, regrouped", photos({}, {}, day(0), true), true},
            {"one date taken", photos({.DateTaken = noon}, {}, day(0), true), false},
            {"two minutes across midnight", photos({.DateTaken = lateEvening}, {.DateTaken = nextMorning}, day(0)),
             false},
            {"next day at 1 day", photos({.DateTaken = lateEvening}, {.DateTaken = nextMorning}, day(1)), true},
            {"no dates for a period", photos({}, {}, period(60)), false},
            {"60 s apart at 60 s", photos({.DateTaken = noon}, {.DateTaken = noon + 60}, period(60)), true},
            {"61 s apart at 60 s", photos({.DateTaken = noon + 61}, {.DateTaken = noon}, period(60)), false},
            {"no positions", photos(unplaced, unplaced, gps(0)), false},
            {"no positions, regrouped", photos(unplaced, unplaced, gps(0), true), true},
            {"one position missing, any radius", photos(unplaced, paris, gps(everywhere), true), false},
            {"the other position missing", photos(paris, unplaced, gps(everywhere)), false},
            {"latitude out of range", photos({.Latitude = 91, .Longitude = 0}, {.Latitude = 89, .Longitude = 0},
                                             gps(everywhere)),
             false},
            {"Paris and London within 350 km", photos(paris, london, gps(350000)), true},
            {"Paris and London beyond 340 km", photos(paris, london, gps(340000)), false},
            {"criteria of videos do not act on images",
             [](TScanCriteria& c, TScanItem&, TScanItem&) {
                 // The video flag and criterion are on, but the items are images, so only the
                 // image criteria apply; all of them are off, and the pair passes.
                 c.bImageMetadataCrit = true;
                 c.bVideoMetadataCrit = true;
                 Activate(c.CritVideoMetadataGPS, 0);
             },
             true},
            {"nothing tested without the kind's flag",
             [](TScanCriteria& c, TScanItem&, TScanItem&) { Activate(c.CritImageMetadataGPS); }, true},
        },
        QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), TestMetadataCriteria);
}

TEST_F(PairTests, VideoMetadataUsesItsOwnCriteria)
{
    // Only A is placed; for videos the image GPS criterion is ignored, and then the video GPS
    // criterion with an all-Earth radius fails because B has no position, even with Regroup.
    TScanItem& a = Item(QStringLiteral("a.mp4"));
    TScanItem& b = Item(QStringLiteral("b.mp4"));
    SetCamera(a, {.Latitude = 10, .Longitude = 10});
    SetCamera(b, {});
    scan.Crit.bVideoMetadataCrit = true;
    Activate(scan.Crit.CritImageMetadataGPS, 0);
    EXPECT_TRUE(TestMetadataCriteria(a, b));
    Activate(scan.Crit.CritVideoMetadataGPS, 21000000);
    scan.Regroup = true;
    EXPECT_FALSE(TestMetadataCriteria(a, b));
}

TEST_F(PairTests, AudioMetadata)
{
    // Years stay 0 in rows that do not compare them; each row sets the audio metadata flag and
    // Regroup.
    auto songs = [this](int16_t yearA, int16_t yearB, std::function<void(TScanCriteria&, TScanItem&, TScanItem&)> crit,
                        bool regroup = false) {
        return [=, this](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            MetadataOf(x).Year = yearA;
            MetadataOf(y).Year = yearB;
            c.bAudioMetadataCrit = true;
            scan.Regroup = regroup;
            crit(c, x, y);
        };
    };
    auto year = [](int32_t years) {
        return [=](TScanCriteria& c, TScanItem&, TScanItem&) { c.CritAudioMetadataYear = years; };
    };
    // As with the property text helper, one member pointer selects which tag criterion gets the
    // distance.
    auto tag = [](int32_t TScanCriteria::*crit, TCompareText which, int32_t distance, const char* a, const char* b) {
        return [=](TScanCriteria& c, TScanItem& x, TScanItem& y) {
            c.*crit = distance;
            (*x.CompareTexts())[which] = QString::fromUtf8(a);
            (*y.CompareTexts())[which] = QString::fromUtf8(b);
        };
    };
    using C = TScanCriteria;

    // 2001 and 2003 are two years apart, so 1 fails and 2 passes. Abba and Aba are one deletion
    // apart, within 2. abcd against an empty comment fails at 3 even with Regroup.
    RunTable(
        {
            {"no years", songs(0, 0, year(0)), false},
            {"no years, regrouped", songs(0, 0, year(0), true), true},
            {"one year", songs(1999, 0, year(5), true), false},
            {"two years apart at 1", songs(2001, 2003, year(1)), false},
            {"two years apart at 2", songs(2003, 2001, year(2)), true},
            {"no titles", songs(0, 0, tag(&C::CritAudioMetadataTitle, kCompareTitle, 0, "", "")), false},
            {"no titles, regrouped", songs(0, 0, tag(&C::CritAudioMetadataTitle, kCompareTitle, 0, "", ""), true),
             true},
            {"titles equal but for case",
             songs(0, 0, tag(&C::CritAudioMetadataTitle, kCompareTitle, 0, "Song", "SONG")), true},
            {"albums", songs(0, 0, tag(&C::CritAudioMetadataAlbum, kCompareAlbum, 0, "One", "Two")), false},
            {"artists within 2", songs(0, 0, tag(&C::CritAudioMetadataArtist, kCompareArtist, 2, "Abba", "Aba")),
             true},
            {"genres", songs(0, 0, tag(&C::CritAudioMetadataGenre, kCompareGenre, 0, "Pop", "Rock")), false},
            {"one comment", songs(0, 0, tag(&C::CritAudioMetadataComment, kCompareComment, 3, "abcd", ""), true),
             false},
        },
        QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), TestMetadataCriteria);
}

} // namespace
