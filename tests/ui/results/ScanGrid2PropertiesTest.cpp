/*
 * Tests how BuildItemProperties turns a TItemPropertiesInput into parallel Names and Values lists
 * plus a Gps pair, and how ExifListContent and ExifClipboardText lay those lists out. The input
 * carries a pool kind, a card kind, the item's own fields and a pointer to a MediaInfoRecord. Each
 * builder test goes through Build, which starts from default input and record and lets a case
 * lambda change only what it needs. The fixture installs a language object before each test and
 * removes it afterwards, so the row names resolve. A subclass also switches the default locale to
 * show which numbers follow it and which do not.
 */
#include "decode/MediaInfoRecord.h"
#include "foundation/SystemTime.h"
#include "settings/Lang.h"
#include "support/ScopedTimeZone.h"
#include "ui/results/ScanGrid2Properties.h"
#include "ui/scantab/ScanViewExifGridText.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The row names come from the program's English texts.
class ItemPropertiesRows : public ::testing::Test {
protected:
    // Each test gets its own language object rooted in the temporary folder, and TearDown clears
    // it with SetLang(nullptr) so no later test sees it.
    void SetUp() override
    {
        auto lang = std::make_shared<TLang>(folder.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    void TearDown() override { SetLang(nullptr); }
    QTemporaryDir folder;
};

// The rows as "Name=Value" joined by "; ".
QString Rows(const TItemProperties& rows)
{
    // Names[i] is paired with Values[i], so both lists must have the same length. No rows give an
    // empty string, which is how the cases expecting "" check that nothing was shown.
    QStringList list;
    for (qsizetype i = 0; i < rows.Names.size(); ++i)
        list << rows.Names[i] + u'=' + rows.Values[i];
    return list.join(QStringLiteral("; "));
}

struct RowCase {
    const char* what;
    std::function<void(TItemPropertiesInput&, MediaInfoRecord&)> set;
    const char* rows;
};

// The record and input start at their defaults before set runs. The defaults pool 1 and card 1
// make every case that does not pass them an image-pool picture.
TItemProperties Build(const std::function<void(TItemPropertiesInput&, MediaInfoRecord&)>& set, int8_t pool = 1,
                      uint8_t card = 1)
{
    MediaInfoRecord record;
    TItemPropertiesInput input;
    input.PoolKind = pool;
    input.CardKind = card;
    input.Record = &record;
    set(input, record);
    return BuildItemProperties(input);
}

TEST_F(ItemPropertiesRows, EachRowHasItsConditionAndValue)
{
    // Worked values: Rating 5 shows five filled stars, 0 shows five empty ones and 6 keeps the row
    // with an empty value. An exposure row needs a non-zero denominator, and track or year 0 drop
    // their rows even when flagged.
    const RowCase cases[] = {
        {"nothing known", [](auto&, auto&) {}, ""},
        {"rating 0", [](auto&, auto& r) { r.Available = MI_RATING; }, "Rating=\u2606\u2606\u2606\u2606\u2606"},
        {"rating 5", [](auto&, auto& r) { r.Available = MI_RATING, r.Rating = 5; }, "Rating=\u2605\u2605\u2605\u2605\u2605"},
        {"rating 6", [](auto&, auto& r) { r.Available = MI_RATING, r.Rating = 6; }, "Rating="},
        {"keywords never shown", [](auto&, auto& r) { r.Available = MI_KEYWORDS, r.Keywords = "sea"; }, ""},
        {"model and serial", [](auto&, auto& r) { r.Available = MI_CAMERA_MODEL, r.CameraModel = "X100", r.SerialNumber = "42"; },
         "Model=X100 SN:42"},
        {"model alone", [](auto&, auto& r) { r.Available = MI_CAMERA_MODEL, r.CameraModel = "X100"; }, "Model=X100"},
        {"exposure", [](auto&, auto& r) { r.Available = MI_EXPOSURE, r.ExposureNumerator = 1, r.ExposureDenominator = 250; },
         "Exposure time=1/250 s"},
        {"exposure without denominator", [](auto&, auto& r) { r.Available = MI_EXPOSURE, r.ExposureNumerator = 1; }, ""},
        {"iso", [](auto&, auto& r) { r.Available = MI_ISO_SPEED, r.IsoSpeed = 400; }, "ISO=400"},
        {"f-number and focal length",
         [](auto&, auto& r) { r.Available = MI_F_NUMBER | MI_FOCAL_LENGTH, r.FNumber = 2.8, r.FocalLength = 50; },
         "F Number=F/2.80; Focal length=50.00 mm"},
        {"audio tags in order",
         [](auto&, auto& r) {
             r.Available = MI_TITLE | MI_TRACK | MI_ARTIST | MI_ALBUM | MI_GENRE | MI_COMMENT | MI_YEAR;
             r.Title = "T", r.TrackNumber = 7, r.Artist = "Ar", r.Album = "Al", r.Genre = "G", r.Comment = "C", r.Year = 1999;
         },
         "Title=T; Track=7; Artist=Ar; Album=Al; Genre=G; Comment=C; Year=1999"},
        {"track and year 0 are left out", [](auto&, auto& r) { r.Available = MI_TRACK | MI_YEAR; }, ""},
        {"image pool: depth and codec", [](auto& in, auto&) { in.Depth = 24, in.CodecId = 7; }, "Codec=MJPEG; Color depth=24"},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(Rows(Build(c.set)), QString::fromUtf8(c.rows)) << c.what;
}

TEST_F(ItemPropertiesRows, PoolKindChoosesBetweenItemFieldsAndRecord)
{
    // In the video pool (2) the item's fields are shown, and Rate is read in thousandths: 29970
    // shows 29.970 fps. A DataRate of 1234567 shows 1.235 Mbps. In the identical pool (0) the card
    // kind picks record rows: Duration 3599499 ms shows 59:59, and BitRate 1500999 shows 1500
    // kbps, cut rather than rounded.
    const struct {
        const char* what;
        int8_t pool;
        uint8_t card;
        std::function<void(TItemPropertiesInput&, MediaInfoRecord&)> set;
        const char* rows;
    } cases[] = {
        {"video pool, low bit rate", 2, 2, [](auto& in, auto&) { in.DataRate = 850, in.Rate = 29970, in.Depth = 2; },
         "Bitrate=850 bps; Frame rate=29.970 fps; Channels=2"},
        {"video pool, high bit rate", 2, 2, [](auto& in, auto&) { in.DataRate = 1234567, in.Rate = 500; },
         "Bitrate=1.235 Mbps; Frame rate=0.500 fps; Channels=0"},
        {"audio pool without rate or channels", 3, 3, [](auto&, auto&) {}, "Sample rate=0 Hz; Channels=0"},
        {"audio pool ignores the record's twins", 3, 3,
         [](auto& in, auto& r) { in.Rate = 44100, in.Depth = 2, r.SampleRate = 8000, r.Channels = 1, r.BitRate = 128000; },
         "Sample rate=44100 Hz; Channels=2"},
        {"identical pool video from the record", 0, 2,
         [](auto& in, auto& r) {
             in.Depth = 9, in.Rate = 1, in.CodecId = 27;
             r.Width = 1920, r.Height = 1080, r.Duration = 3599499, r.BitRate = 1500999, r.FrameRate = 25000;
         },
         "Dimensions=1920x1080; Duration=59:59; Bitrate=1500 kbps; Frame rate=25.000 fps"},
        {"identical pool audio from the record", 0, 3,
         [](auto&, auto& r) { r.Duration = 3600000, r.SampleRate = 48000, r.Channels = 2; },
         "Duration=1:00:00; Sample rate=48000 Hz; Channels=2"},
        {"identical pool picture: no media rows", 0, 1,
         [](auto&, auto& r) { r.Width = 4, r.Height = 3, r.Duration = 5000, r.BitRate = 9000, r.SampleRate = 1; },
         "Dimensions=4x3"},
        {"image pool: record sizes are not shown", 1, 1, [](auto&, auto& r) { r.Width = 4, r.Height = 3; }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows(Build(c.set, c.pool, c.card)), QString::fromUtf8(c.rows)) << c.what;
}

TEST_F(ItemPropertiesRows, OrientationCodesGiveDegrees)
{
    // Indexed by code minus 1, so only codes 3, 6 and 8 give a turn (180, -90, 90). Every other
    // code gives 0.
    const char* degrees[] = {"0", "0", "180", "0", "0", "-90", "0", "90"};
    for (uint8_t code = 1; code <= 8; ++code)
        EXPECT_EQ(Rows(Build([code](auto& in, auto&) { in.Orientation = code; })),
                  QStringLiteral("Orientation=") + QLatin1String(degrees[code - 1]) + QChar(0xB0))
            << int(code);
}

TEST_F(ItemPropertiesRows, PositionIsHandedOnUnlessBothCoordinatesAreZero)
{
    // The flags are set as given, so passing 0 checks that coordinates without MI_GPS are ignored.
    auto gps = [](uint32_t flags, float lat, float lon) {
        return Build([=](auto&, auto& r) { r.Available = flags, r.Latitude = lat, r.Longitude = lon; });
    };
    // Both coordinates being zero hides the position even when flagged. A single zero coordinate
    // is still handed on.
    EXPECT_TRUE(gps(MI_GPS, 0.0f, 0.0f).Gps.isEmpty());
    EXPECT_TRUE(gps(0, 48.5f, 2.25f).Gps.isEmpty());
    EXPECT_EQ(gps(MI_GPS, 0.0f, -2.25f).Gps, QStringList({"0", "-2.25"}));
    const TItemProperties paris = gps(MI_GPS, 48.8583717346191f, 2.29448103904724f);
    EXPECT_EQ(paris.Gps, QStringList({"48.8583717346191", "2.29448103904724"}));
    // A position alone makes no row: the list is then hidden.
    EXPECT_TRUE(paris.Names.isEmpty());
}

TEST_F(ItemPropertiesRows, DateFollowsTheOrderAndNoTimeZone)
{
    // One fixed time is converted once and expected to print the same text under both time zones,
    // so the date is shown without any zone conversion.
    SYSTEMTIME st;
    st.wYear = 2021, st.wMonth = 3, st.wDay = 4, st.wHour = 5, st.wMinute = 6, st.wSecond = 7;
    FILETIME time = 0;
    ASSERT_TRUE(SystemTimeToFileTime(st, time));
    for (const char* tz : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        zt::test::ScopedTimeZone zone(tz);
        const char* expected[] = {"04/03/2021 05:06:07", "2021/03/04 05:06:07", "03/04/2021 05:06:07", ""};
        for (int32_t format = 0; format < 4; ++format)
            EXPECT_EQ(Rows(Build([&](auto& in, auto& r) {
                          // An odd format picks the taken date and an even one the created date,
                          // so both flags are covered. Format 3 still makes a Date row, but with
                          // an empty value.
                          r.Available = format % 2 ? MI_DATE_TAKEN : MI_DATE_CREATED, r.Date = time, in.DateFormat = format;
                      })),
                      QStringLiteral("Date=") + QLatin1String(expected[format]))
                << tz << ' ' << format;
    }
    // The flag alone, with Date left at its default, makes no row at all.
    EXPECT_EQ(Rows(Build([](auto&, auto& r) { r.Available = MI_DATE_TAKEN; })), QString());
}

// A German locale gives a decimal comma. The saved member is built before SetUp changes the
// default, so TearDown restores the previous default.
class CommaLocale : public ItemPropertiesRows {
protected:
    void SetUp() override
    {
        ItemPropertiesRows::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        QLocale::setDefault(saved);
        ItemPropertiesRows::TearDown();
    }
    QLocale saved;
};

TEST_F(CommaLocale, NumbersTakeTheLocaleWhileTheListShowsPoints)
{
    const TItemProperties rows = Build([](auto&, auto& r) {
        r.Available = MI_F_NUMBER | MI_FOCAL_LENGTH | MI_GPS, r.FNumber = 2.8, r.FocalLength = 50;
        r.Latitude = 48.8583717346191f, r.Longitude = 2.29448103904724f;
    });
    EXPECT_EQ(Rows(rows), QStringLiteral("F Number=F/2,80; Focal length=50,00 mm"));
    // The GPS row is written with points whatever the locale, while MapQuery keeps the coordinate
    // strings exactly as handed on.
    const TExifListContent content = ExifListContent("Metadata", "Value", rows.Names, rows.Values, rows.Gps);
    EXPECT_EQ(content.Rows.last(), QStringList({"GPS", "48.85837, 2.294481"}));
    EXPECT_TRUE(content.MapQuery.endsWith(QStringLiteral("/maps?q=48.8583717346191,2.29448103904724")));
    EXPECT_TRUE(content.MapQuery.startsWith(QStringLiteral("https://")));
}

TEST(ExifListText, FillAndCopy)
{
    // Three rows plus a header give four table rows, and the header cells carry a leading space.
    // The clipboard text drops those spaces, adds a line of '=' under the header and joins cells
    // with tabs. An empty Gps list leaves MapQuery empty.
    const TExifListContent plain = ExifListContent("Metadata", "Value", {"Model", "ISO", "Year"}, {"X100", "400", "1999"}, {});
    EXPECT_TRUE(plain.MapQuery.isEmpty());
    ASSERT_EQ(plain.Rows.size(), 4);
    EXPECT_EQ(plain.Rows[0], QStringList({" Metadata", " Value"}));
    EXPECT_EQ(ExifClipboardText(plain.Rows),
              QStringLiteral("Metadata\tValue\n==============\nModel\tX100\nISO\t400\nYear\t1999\n"));

    // The Gps strings are passed in directly here, so the GPS row and the map query come from the
    // text alone. The shown row is shortened to -33.8567 and 151.2131, while the query keeps every
    // digit.
    const TExifListContent south = ExifListContent("M", "V", {"Model"}, {"X"}, {"-33.8567844", "151.213108"});
    EXPECT_EQ(south.Rows.last(), QStringList({"GPS", "-33.8567, 151.2131"}));
    EXPECT_TRUE(south.MapQuery.endsWith(QStringLiteral("q=-33.8567844,151.213108")));
}

} // namespace
