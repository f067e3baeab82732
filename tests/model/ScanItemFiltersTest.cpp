/*
 * Checks the info and metadata filters of scan items through tables of cases. Each FilterCase sets
 * up the criteria and the item's media values or metadata, and RunTable resets the criteria, runs
 * that setup and compares TestInfoFilters or TestMetadataFilters with the expected outcome.
 * withMedia and withMetadata join an item setup to a lambda that switches filters on, so each row
 * reads as one value against one filter. The tables trace how deltas act in pixels, percent,
 * edits, days, seconds and distance, how durations round, how codec ids map to families, and that
 * a kind's filters only act when its flag is on.
 */
#include "model/ScanItemFilters.h"

#include "model/ScanItemMediaTestSupport.h"

#include <functional>

using namespace mediatest;

namespace {

// One row of a table: what the case sets on the criteria and on the item
// (made from the table's name), and whether the item passes.
struct FilterCase {
    // Shown by SCOPED_TRACE, so a failing row names itself.
    const char* What;
    // Receives the criteria and the item; it runs after the criteria are reset and before the test
    // function.
    std::function<void(TScanCriteria&, TScanItem&)> Setup;
    bool Passes;
};

class Filters : public MediaItemFixture {
protected:
    // Each case starts from default criteria, so no filter that an earlier row switched on carries
    // into the next; the item is fetched from the fixture by the table's file name.
    void RunTable(const std::vector<FilterCase>& cases, const QString& name,
                  const std::function<bool(const TScanItem&)>& test)
    {
        for (const FilterCase& c : cases) {
            SCOPED_TRACE(c.What);
            scan.Crit = TScanCriteria();
            TScanItem& item = Item(name);
            c.Setup(scan.Crit, item);
            EXPECT_EQ(test(item), c.Passes);
        }
    }
};

// Sets the item's row values and switches the criteria's filters on.
std::function<void(TScanCriteria&, TScanItem&)> withMedia(Media media, std::function<void(TScanCriteria&)> filters)
{
    // Captures media and filters by value, since the returned function runs long after withMedia
    // has returned.
    return [=](TScanCriteria& c, TScanItem& item) {
        SetMedia(item, media);
        filters(c);
    };
}

TEST_F(Filters, ImageInformation)
{
    // Width, height and one delta in the given unit. Against 1920 x 1080, 1280 x 720 leaves a gap
    // of 640 in width, 33.3 percent of 1920, so 34 percent passes and 33 fails. 1912 x 1088 is 8
    // pixels off each way and passes at 8 pixels, while 1 pixel off at 0 fails.
    auto dimension = [](uint16_t width, uint16_t height, int32_t delta, uint32_t unit) {
        return [=](TScanCriteria& c) {
            c.bImageInfoFilt = true;
            Activate(c.FiltImageDimensionWidth, width);
            Activate(c.FiltImageDimensionHeight, height);
            Activate(c.FiltImageDimensionDelta, delta, unit);
        };
    };
    // 1920 / 1080 is about 1.7778, roughly 0.12 percent from 1.78: inside a 1 percent delta but
    // not equal at 0.
    auto proportion = [](float reference, int32_t delta) {
        return [=](TScanCriteria& c) {
            c.bImageInfoFilt = true;
            Activate(c.FiltImageProportion, reference);
            Activate(c.FiltImageProportionDelta, delta, vuPercent);
        };
    };
    // The 1920 x 1080 item matches reference 1 and not 0.
    auto orientation = [](uint8_t reference) {
        return [=](TScanCriteria& c) {
            c.bImageInfoFilt = true;
            Activate(c.FiltImageOrientation, reference);
        };
    };
    // An item with rotation 0 matches reference 1, and rotation 1 does not match reference 6.
    auto angle = [](uint8_t reference) {
        return [=](TScanCriteria& c) {
            c.bImageInfoFilt = true;
            Activate(c.FiltImageAngle, reference);
        };
    };
    const Media fullHd{.Width = 1920, .Height = 1080};

    // The last two rows show that a filter only counts when its kind's flag is on: orientation 0
    // alone is ignored, and a video orientation filter is ignored for this image even with both
    // flags set.
    RunTable(
        {
            {"the same dimensions at 0", withMedia(fullHd, dimension(1920, 1080, 0, vuPixel)), true},
            {"the same dimensions at 0 percent", withMedia(fullHd, dimension(1920, 1080, 0, vuPercent)), true},
            {"one pixel off at 0", withMedia(fullHd, dimension(1920, 1079, 0, vuPixel)), false},
            {"1280 x 720 at 34 percent", withMedia(fullHd, dimension(1280, 720, 34, vuPercent)), true},
            {"1280 x 720 at 33 percent", withMedia(fullHd, dimension(1280, 720, 33, vuPercent)), false},
            {"within 8 pixels", withMedia(fullHd, dimension(1912, 1088, 8, vuPixel)), true},
            {"16:9 within 1 percent of 1.78", withMedia(fullHd, proportion(1.78f, 1)), true},
            {"16:9 is not exactly 1.78", withMedia(fullHd, proportion(1.78f, 0)), false},
            {"landscape", withMedia(fullHd, orientation(1)), true},
            {"portrait wanted", withMedia(fullHd, orientation(0)), false},
            {"rotation 0 counts as upright", withMedia({.Rotation = 0}, angle(1)), true},
            {"turned wanted", withMedia({.Rotation = 1}, angle(6)), false},
            {"nothing tested without the kind's flag",
             withMedia(fullHd,
                       [](TScanCriteria& c) {
                           Activate(c.FiltImageOrientation, 0);
                       }),
             true},
            {"filters of videos do not act on images",
             withMedia(fullHd,
                       [](TScanCriteria& c) {
                           c.bImageInfoFilt = c.bVideoInfoFilt = true;
                           Activate(c.FiltVideoOrientation, 0);
                       }),
             true},
        },
        QStringLiteral("a.jpg"), TestInfoFilters);
}

TEST_F(Filters, VideoInformation)
{
    scan.Kind = skVideo;
    // Maps codec id 27 to family 3; a codec with no entry reads as family 255, which the last row
    // checks.
    families.Video = {{27, 3}};
    // Wraps a filter setter so that the video flag is switched on with it.
    auto on = [](std::function<void(TScanCriteria&)> set) {
        return [=](TScanCriteria& c) {
            c.bVideoInfoFilt = true;
            set(c);
        };
    };
    // Rates are in thousandths: 25000 is 25 fps. 25 is 5 below 30, 16.7 percent of 30, so 17
    // passes and 16 fails.
    auto fps = [on](int32_t reference, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltVideoFPS, reference);
            Activate(c.FiltVideoFPSDelta, delta);
        });
    };
    // A stored rate of 900000 is 100000, 10 percent, below 1000000 and fails at 9.
    auto bitrate = [on](int32_t reference, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltVideoBitrate, reference);
            Activate(c.FiltVideoBitrateDelta, delta);
        });
    };
    // Durations in milliseconds round to whole seconds first: 1499 becomes 1000 and equals the
    // reference at 0, while 1500 becomes 2000, 1000 away, outside a delta of 999.
    auto duration = [on](int32_t reference, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltVideoDuration, reference);
            Activate(c.FiltVideoDurationDelta, delta);
        });
    };
    auto codec = [on](uint8_t family) {
        return on([=](TScanCriteria& c) { Activate(c.FiltVideoCodec, family); });
    };
    // The same percent rule as for images: 1280 against 1920 is 33.3 percent off, so 34 passes and
    // 33 fails.
    auto dimension = [on](uint16_t width, uint16_t height, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltVideoDimensionWidth, width);
            Activate(c.FiltVideoDimensionHeight, height);
            Activate(c.FiltVideoDimensionDelta, delta, vuPercent);
        });
    };

    RunTable(
        {
            {"1920 x 1080 against 1280 x 720 at 34 percent",
             withMedia({.Width = 1920, .Height = 1080}, dimension(1280, 720, 34)), true},
            {"1920 x 1080 against 1280 x 720 at 33 percent",
             withMedia({.Width = 1920, .Height = 1080}, dimension(1280, 720, 33)), false},
            {"25 fps against 30 at 17 percent", withMedia({.Rate = 25000}, fps(30000, 17)), true},
            {"25 fps against 30 at 16 percent", withMedia({.Rate = 25000}, fps(30000, 16)), false},
            {"stored bit rate", withMedia({.DataRate = 1000000}, bitrate(1000000, 0)), true},
            {"stored bit rate 10 percent off at 9", withMedia({.DataRate = 900000}, bitrate(1000000, 9)), false},
            {"1499 ms rounds to 1000", withMedia({.Duration = 1499}, duration(1000, 0)), true},
            {"1500 ms rounds to 2000", withMedia({.Duration = 1500}, duration(1000, 999)), false},
            {"the codec's family", withMedia({.CodecId = 27}, codec(3)), true},
            {"another family", withMedia({.CodecId = 27}, codec(4)), false},
            {"no known family reads as 255", withMedia({.CodecId = 99}, codec(255)), true},
        },
        QStringLiteral("a.mp4"), TestInfoFilters);
}

// No rate is stored here, so the bit rate comes from size and duration: 1000000 bytes over 2000 ms
// is 8000000 bits in 2 s, which is 4000000 and matches at delta 0. Over 2600 ms the rate comes out
// lower and fails.
TEST_F(Filters, VideoBitRateFromSizeAndDuration)
{
    scan.Kind = skVideo;
    scan.Crit.bVideoInfoFilt = true;
    Activate(scan.Crit.FiltVideoBitrate, 4000000);
    Activate(scan.Crit.FiltVideoBitrateDelta, 0);
    EXPECT_TRUE(TestInfoFilters(Item(QStringLiteral("a.mp4"), Media{.Duration = 2000}, 1000000)));
    EXPECT_FALSE(TestInfoFilters(Item(QStringLiteral("b.mp4"), Media{.Duration = 2600}, 1000000)));
}

TEST_F(Filters, AudioInformation)
{
    scan.Kind = skAudio;
    // Maps codec id 86017 to family 2.
    families.Audio = {{86017, 2}};
    auto on = [](std::function<void(TScanCriteria&)> set) {
        return [=](TScanCriteria& c) {
            c.bAudioInfoFilt = true;
            set(c);
        };
    };
    // 44100 against 48000 is a gap of 3900, about 8.1 percent of 48000, so 9 passes and 8 fails.
    auto sampleRate = [on](int32_t reference, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltAudioSampleRate, reference);
            Activate(c.FiltAudioSampleRateDelta, delta);
        });
    };
    // 128000 against 192000 is a gap of 64000, 33.3 percent of 192000: 34 passes, 33 fails.
    auto bitrate = [on](int32_t reference, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltAudioBitrate, reference);
            Activate(c.FiltAudioBitrateDelta, delta);
        });
    };
    // 182600 ms rounds to 183000, 3000 from 180000 and outside 2000. 181499 rounds to 181000,
    // exactly 1000 away, and passes at 1000, so the bound is inclusive.
    auto duration = [on](int32_t reference, int32_t delta) {
        return on([=](TScanCriteria& c) {
            Activate(c.FiltAudioDuration, reference);
            Activate(c.FiltAudioDurationDelta, delta);
        });
    };
    auto codec = [on](uint8_t family) {
        return on([=](TScanCriteria& c) { Activate(c.FiltAudioCodec, family); });
    };

    RunTable(
        {
            {"44.1 kHz equal", withMedia({.Rate = 44100}, sampleRate(44100, 0)), true},
            {"44.1 kHz against 48 at 8 percent", withMedia({.Rate = 44100}, sampleRate(48000, 8)), false},
            {"44.1 kHz against 48 at 9 percent", withMedia({.Rate = 44100}, sampleRate(48000, 9)), true},
            {"128 kbps against 192 at 34 percent", withMedia({.DataRate = 128000}, bitrate(192000, 34)), true},
            {"128 kbps against 192 at 33 percent", withMedia({.DataRate = 128000}, bitrate(192000, 33)), false},
            {"3 s off at 2 s", withMedia({.Duration = 182600}, duration(180000, 2000)), false},
            {"3 min within 2 s after rounding", withMedia({.Duration = 181499}, duration(180000, 1000)), true},
            {"the codec's family", withMedia({.CodecId = 86017}, codec(2)), true},
            {"another family", withMedia({.CodecId = 86017}, codec(3)), false},
        },
        QStringLiteral("a.mp3"), TestInfoFilters);
}

// The metadata an item holds, and the position filter around a point.
std::function<void(TScanCriteria&, TScanItem&)> withMetadata(TItemMetadata values,
                                                             std::function<void(TScanCriteria&)> filters)
{
    // Replaces the item's whole metadata, so fields a case leaves unset keep their defaults.
    return [=](TScanCriteria& c, TScanItem& item) {
        MetadataOf(item) = values;
        filters(c);
    };
}

TEST_F(Filters, ImageMetadata)
{
    // The device text is the camera model and serial joined and lower-cased; the text delta counts
    // edits. Dropping the serial's last digit is one edit, and empty texts against the five
    // letters of "canon" are five edits, so 4 fails and 5 passes. In patterns * takes any run, ?
    // one character, and a backslash makes ? literal.
    auto device = [](const char* text, uint32_t delta, uint32_t unit) {
        return [=](TScanCriteria& c) {
            c.bImageMetadataFilt = true;
            Activate(c.FiltImageMetadataDeviceName, QString::fromUtf8(text), unit);
            c.FiltImageMetadataDeviceNameDelta = delta;
        };
    };
    // Delta in days: taken 86400 s after the reference passes at 1, two days after fails, and a
    // date taken of 0 never matches.
    auto day = [](uint32_t reference, int32_t delta) {
        return [=](TScanCriteria& c) {
            c.bImageMetadataFilt = true;
            Activate(c.FiltImageMetadataDay, reference);
            Activate(c.FiltImageMetadataDayDelta, delta);
        };
    };
    // Delta in seconds, inclusive: 3600 s earlier passes, 3601 fails.
    auto period = [](uint32_t reference, int32_t delta) {
        return [=](TScanCriteria& c) {
            c.bImageMetadataFilt = true;
            Activate(c.FiltImageMetadataDateTime, reference);
            Activate(c.FiltImageMetadataDateTimeDelta, delta);
        };
    };
    // Radius around a point; the two points of the table lie between 340000 and 350000 apart, so
    // only the larger radius holds them. 21000000 is beyond any distance on the globe, so the rows
    // that still fail do so because the item has no position, the reference is -32768 in both
    // coordinates, or the item's longitude is 181.
    auto around = [](float latitude, float longitude, int32_t radius) {
        return [=](TScanCriteria& c) {
            c.bImageMetadataFilt = true;
            Activate(c.FiltImageMetadataGPSLat, latitude);
            Activate(c.FiltImageMetadataGPSLon, longitude);
            Activate(c.FiltImageMetadataGPSDelta, radius);
        };
    };
    auto camera = [](const char* model, const char* serial) {
        TItemMetadata meta;
        meta.CameraModel = QString::fromUtf8(model);
        meta.CameraSerial = QString::fromUtf8(serial);
        return meta;
    };
    auto taken = [](uint32_t seconds) {
        TItemMetadata meta;
        meta.DateTaken = seconds;
        return meta;
    };
    auto at = [](float latitude, float longitude) {
        TItemMetadata meta;
        meta.Latitude = latitude;
        meta.Longitude = longitude;
        return meta;
    };
    // Default metadata, which counts as no position.
    const TItemMetadata unplaced;
    const uint32_t noon = 1700049600; // 2023-11-15 12:00 UTC
    const int32_t everywhere = 21000000;

    RunTable(
        {
            {"model and serial, lower-cased",
             withMetadata(camera("Canon EOS", "123"), device("canon eos123", 0, vuText)), true},
            {"one edit away at 1", withMetadata(camera("Canon EOS", "12"), device("canon eos123", 1, vuText)), true},
            {"a pattern", withMetadata(camera("Canon EOS R5", ""), device("canon*r?", 0, vuPattern)), true},
            {"a pattern that does not fit", withMetadata(camera("Nikon Z6", ""), device("canon*", 0, vuPattern)),
             false},
            {"a literal question mark", withMetadata(camera("EOS?", ""), device("eos\\?", 0, vuPattern)), true},
            {"a literal question mark is not any character",
             withMetadata(camera("EOS1", ""), device("eos\\?", 0, vuPattern)), false},
            {"no camera texts at 4", withMetadata(camera("", ""), device("canon", 4, vuText)), false},
            {"no camera texts at 5", withMetadata(camera("", ""), device("canon", 5, vuText)), true},
            {"the next day at 1", withMetadata(taken(noon + 86400), day(noon, 1)), true},
            {"two days later at 1", withMetadata(taken(noon + 2 * 86400), day(noon, 1)), false},
            {"no date taken", withMetadata(taken(0), day(noon, 1)), false},
            {"an hour earlier at 3600 s", withMetadata(taken(noon - 3600), period(noon, 3600)), true},
            {"an hour and a second earlier", withMetadata(taken(noon - 3601), period(noon, 3600)), false},
            {"Paris, 350 km around London", withMetadata(at(48.8566f, 2.3522f), around(51.5074f, -0.1278f, 350000)),
             true},
            {"Paris, 340 km around London", withMetadata(at(48.8566f, 2.3522f), around(51.5074f, -0.1278f, 340000)),
             false},
            {"no position is never inside a radius", withMetadata(unplaced, around(-8, -8, everywhere)), false},
            {"no valid reference", withMetadata(at(10, 10), around(-32768, -32768, everywhere)), false},
            {"longitude out of range", withMetadata(at(10, 181), around(10, 10, everywhere)), false},
            {"nothing tested without the kind's flag",
             withMetadata(unplaced, [](TScanCriteria& c) { Activate(c.FiltImageMetadataGPSLat); }), true},
        },
        QStringLiteral("a.jpg"), TestMetadataFilters);
}

TEST_F(Filters, VideoMetadataUsesItsOwnFilters)
{
    TScanItem& video = Item(QStringLiteral("a.mp4"));
    // With only the video flag on, an active image device name filter is ignored and the item
    // passes.
    scan.Crit.bVideoMetadataFilt = true;
    Activate(scan.Crit.FiltImageMetadataDeviceName, QStringLiteral("canon"));
    EXPECT_TRUE(TestMetadataFilters(video));
    Activate(scan.Crit.FiltVideoMetadataGPSLat, 10);
    Activate(scan.Crit.FiltVideoMetadataGPSLon, 10);
    Activate(scan.Crit.FiltVideoMetadataGPSDelta, 21000000);
    // The item has no position yet, so the video radius filter rejects it.
    EXPECT_FALSE(TestMetadataFilters(video));
    // A position 0.001 degrees from the reference falls inside the radius.
    MetadataOf(video).Latitude = 10.001f;
    MetadataOf(video).Longitude = 10;
    EXPECT_TRUE(TestMetadataFilters(video));
}

TEST_F(Filters, AudioMetadata)
{
    // Title deltas count edits: dropping two letters passes at 2. The pattern "hello*live?" fits
    // because its trailing ? takes the closing parenthesis. The artist is matched lower-cased, and
    // year deltas are inclusive: 1998 is within 2 of 2000, 2003 is not.
    auto tags = [](const char* title, const char* artist, int16_t year) {
        TItemMetadata meta;
        meta.Title = QString::fromUtf8(title);
        meta.Artist = QString::fromUtf8(artist);
        meta.Year = year;
        return meta;
    };
    auto title = [](const char* text, uint32_t delta, uint32_t unit) {
        return [=](TScanCriteria& c) {
            c.bAudioMetadataFilt = true;
            Activate(c.FiltAudioMetadataTitle, QString::fromUtf8(text), unit);
            c.FiltAudioMetadataTitleDelta = delta;
        };
    };
    auto artist = [](const char* text) {
        return [=](TScanCriteria& c) {
            c.bAudioMetadataFilt = true;
            Activate(c.FiltAudioMetadataArtist, QString::fromUtf8(text), vuText);
        };
    };
    auto year = [](int32_t reference, int32_t delta) {
        return [=](TScanCriteria& c) {
            c.bAudioMetadataFilt = true;
            Activate(c.FiltAudioMetadataYear, reference);
            Activate(c.FiltAudioMetadataYearDelta, delta);
        };
    };

    RunTable(
        {
            {"title lower-cased", withMetadata(tags("Hello World", "", 0), title("hello world", 0, vuText)), true},
            {"title within 2 edits", withMetadata(tags("Helo Wrld", "", 0), title("hello world", 2, vuText)), true},
            {"title pattern", withMetadata(tags("Hello World (Live)", "", 0), title("hello*live?", 0, vuPattern)),
             true},
            {"artist", withMetadata(tags("", "ABBA", 0), artist("abba")), true},
            {"another artist", withMetadata(tags("", "Queen", 0), artist("abba")), false},
            {"year within 2", withMetadata(tags("", "", 1998), year(2000, 2)), true},
            {"year 3 away at 2", withMetadata(tags("", "", 2003), year(2000, 2)), false},
        },
        QStringLiteral("a.mp3"), TestMetadataFilters);
}

} // namespace
