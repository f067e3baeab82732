#include "MetadataAudioTestSupport.h"

#include "decode/BitmapExMemory.h"
#include "support/MutationDriver.h"

#include <vector>

namespace {

using namespace audiotest;
using metadatatest::mediaBytes;

struct ApeItem {
    QByteArray key;
    QByteArray value;
    bool binary = false;
};

QByteArray apeItem(const ApeItem& item)
{
    return le32(uint32_t(item.value.size())) + le32(item.binary ? 2 : 0) + item.key + '\0' + item.value;
}

QByteArray apeHeader(uint32_t version, uint32_t size, uint32_t count, bool header)
{
    return QByteArray("APETAGEX") + le32(version) + le32(size) + le32(count) + le32(header ? 0xA0000000u : 0x80000000u)
        + QByteArray(8, 0);
}

// An APEv2 tag with its header and footer (or the footer alone).
QByteArray apeTag(const std::vector<ApeItem>& items, bool withHeader = true, uint32_t version = 2000)
{
    QByteArray body;
    for (const ApeItem& item : items)
        body += apeItem(item);
    const uint32_t size = uint32_t(body.size() + 32);
    const uint32_t count = uint32_t(items.size());
    return (withHeader ? apeHeader(version, size, count, true) : QByteArray()) + body
        + apeHeader(version, size, count, false);
}

QByteArray audioOf(const char* magic) { return QByteArray(magic, 4) + QByteArray(600, char(0x11)); }

QByteArray cover(const QByteArray& picture) { return QByteArray("cover.jpg") + '\0' + picture; }

TEST(MetadataAudioApe, Tags)
{
    AudioFiles files;
    const QByteArray png = mediaBytes("picture.png");
    const QByteArray jpeg = mediaBytes("photo.jpg");
    TBitmapEx pngBitmap, jpegBitmap;
    ASSERT_NE(LoadBitmapFromMemory(pngBitmap, reinterpret_cast<const uint8_t*>(png.data()), png.size(), 0), 0);
    ASSERT_NE(LoadBitmapFromMemory(jpegBitmap, reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), 0), 0);
    const QByteArray tag = apeTag({{"Title", "t\0", false},
                                   {"Year", "2004"},
                                   {"Cover Art (Front)", cover(png), true},
                                   {"Cover Art (Back)", cover(jpeg), true}});
    QByteArray cutItem = apeTag({{"Title", "kept"}, {"Artist", "x"}});
    cutItem.chop(32 + 3); // the footer and the end of the last value
    struct Case {
        const char* name;
        QByteArray bytes;
        uint16_t format;
        int32_t result;
        uint32_t available;
        const TBitmapEx* cover;
    } cases[] = {
        {"WavPack: the front cover, the next one not decoded", audioOf("wvpk") + tag, FF_WAVPACK, 0,
         MI_TITLE | MI_YEAR | MI_COVER, &pngBitmap},
        {"Musepack, footer only", audioOf("MPCK") + apeTag({{"Title", "t"}}, false), FF_MPC, 0, 0, nullptr},
        {"ID3v2 in front", QByteArray("ID3\3\0\0\0\0\0\0") + audioOf("MAC ") + tag, FF_APE, 1, 0, nullptr},
        {"other cover keys until a front one",
         audioOf("MAC ") + apeTag({{"Cover Art (Back)", cover(jpeg), true}, {"Other", cover(png), true}}), FF_APE, 0,
         MI_COVER, &pngBitmap},
        {"damaged later cover keeps the first",
         audioOf("MAC ") + apeTag({{"Cover Art (Back)", cover(jpeg), true}, {"x", cover(png.left(40)), true}}), FF_APE,
         0, MI_COVER, &jpegBitmap},
        {"binary item without a description end", audioOf("MAC ") + apeTag({{"Cover", png.left(8), true}}), FF_APE, 0,
         0, nullptr},
        {"version 1000 passes", audioOf("MAC ") + apeTag({{"title", "t"}}, true, 1000), FF_APE, 0, MI_TITLE, nullptr},
        {"version 3 refused", audioOf("MAC ") + apeTag({{"title", "t"}}, true, 3), FF_APE, 0, 0, nullptr},
        {"no items", audioOf("MAC ") + apeTag({}), FF_APE, 0, 0, nullptr},
        {"item past the tag, the first kept", audioOf("MAC ") + cutItem, FF_APE, 0, MI_TITLE, nullptr},
        {"key without its zero", audioOf("MAC ") + apeHeader(2000, 60, 1, true) + le32(1) + le32(0) + "title", FF_APE, 0,
         0, nullptr},
        {"count above the items", audioOf("MAC ") + apeHeader(2000, 200, 9, true) + apeItem({"title", "kept"}), FF_APE, 0,
         MI_TITLE, nullptr},
        {"value size huge", audioOf("MAC ") + apeHeader(2000, 200, 1, true) + le32(0xFFFFFFF0u) + le32(0) + "title" + '\0',
         FF_APE, 0, 0, nullptr},
        {"header cut by the file end", audioOf("MAC ") + apeHeader(2000, 60, 1, true).left(20), FF_APE, 0, 0, nullptr},
        {"not an APE file", audioOf("RIFF") + tag, FF_APE, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        MediaInfoRecord record;
        EXPECT_EQ(files.read(c.bytes, c.format, record, 0xFFFFFFFFu, "a.ape").result, c.result) << c.name;
        EXPECT_EQ(record.Available, c.available) << c.name;
        ASSERT_EQ(bool(record.Cover), c.cover != nullptr) << c.name;
        if (c.cover) {
            EXPECT_EQ(record.Cover->Width(), c.cover->Width()) << c.name;
            EXPECT_EQ(record.Cover->Height(), c.cover->Height()) << c.name;
        }
    }
}

TEST(MetadataAudioApe, FieldsKeysAndMask)
{
    AudioFiles files;
    const QByteArray bytes = audioOf("wvpk")
        + apeTag({{"ARTIST", "one"},
                  {"Artist", "two"},
                  {"album", QByteArray("caf\xC3\xA9")},
                  {"Genre", "Rock"},
                  {"Comment", "c"},
                  {"Track", "5/12"},
                  {"track", "07"},
                  {"YEAR", "2004-05"},
                  {"TITLE", "t"}});
    MediaInfoRecord record;
    EXPECT_EQ(files.read(bytes, FF_WAVPACK, record, 0xFFFFFFFFu, "a.wv").result, 0);
    EXPECT_EQ(record.Artist, "two");
    EXPECT_EQ(record.Album, QString::fromUtf8("café"));
    EXPECT_EQ(record.Genre, "Rock");
    EXPECT_EQ(record.Comment, "c");
    EXPECT_EQ(record.TrackNumber, 7);
    EXPECT_EQ(record.Title, "t");
    EXPECT_EQ(record.Available, uint32_t(MI_ARTIST | MI_ALBUM | MI_GENRE | MI_COMMENT | MI_TRACK | MI_TITLE));

    MediaInfoRecord coverOnly;
    files.read(bytes, FF_WAVPACK, coverOnly, MI_COVER, "a.wv");
    EXPECT_EQ(coverOnly.Available, 0u);
    EXPECT_TRUE(coverOnly.Artist.isEmpty());
}

// The tag is searched in the last window only.
TEST(MetadataAudioApe, LastWindow)
{
    AudioFiles files;
    const QByteArray tag = apeTag({{"Title", "t"}});
    MediaInfoRecord atEnd;
    EXPECT_EQ(files.read(audioOf("MAC ") + QByteArray(3000000, 1) + tag, FF_APE, atEnd, 0xFFFFFFFFu, "a.ape").result, 0);
    EXPECT_EQ(atEnd.Title, "t");
    MediaInfoRecord early;
    EXPECT_EQ(files.read(audioOf("MAC ") + tag + QByteArray(3000000, 1), FF_APE, early, 0xFFFFFFFFu, "a.ape").result, 0);
    EXPECT_EQ(early.Available, 0u);
}

TEST(MetadataAudio, OpeningAndDispatch)
{
    AudioFiles files;
    MediaInfoRecord record;
    record.Title = "untouched";
    TMetadataAudio missing;
    EXPECT_EQ(missing.OpenFile(QStringLiteral("/nonexistent/a.mp3"), FF_MP3), 1);
    EXPECT_EQ(missing.Read(0xFFFFFFFFu, record), 1);
    EXPECT_EQ(record.Title, "untouched");
    for (const uint16_t format : {uint16_t(FF_WAV), uint16_t(FF_M4A), uint16_t(FF_WMA), uint16_t(0)}) {
        MediaInfoRecord r;
        EXPECT_EQ(files.read(audioBody() + QByteArray("TAG") + QByteArray(125, 'x'), format, r).result, 1) << format;
        EXPECT_EQ(r.Available, 0u) << format;
    }
    // An 8-bit palette cover comes back at 24 bits.
    const QByteArray palette = mediaBytes("picture8.bmp");
    TBitmapEx loaded;
    ASSERT_NE(LoadBitmapFromMemory(loaded, reinterpret_cast<const uint8_t*>(palette.data()), palette.size(), 0), 0);
    ASSERT_EQ(loaded.PixelFormat(), pf8bit);
    MediaInfoRecord withCover;
    EXPECT_EQ(files.read(audioOf("MAC ") + apeTag({{"Cover Art (Front)", cover(palette), true}}), FF_APE, withCover,
                         MI_COVER, "a.ape")
                  .result,
              0);
    ASSERT_TRUE(withCover.Cover);
    EXPECT_EQ(withCover.Cover->PixelFormat(), pf24bit);
}

TEST(MetadataAudioApe, Mutants)
{
    AudioFiles files;
    const QByteArray png = mediaBytes("picture.png");
    const QByteArray fixture = audioOf("wvpk")
        + apeTag({{"Title", "t"}, {"Year", "2004"}, {"Cover Art (Front)", cover(png), true}, {"Artist", "a"}});
    zt::test::RunMutants(QStringLiteral("ape"), fixture, 400, 7100, [&](const uint8_t* data, size_t size) {
        if (size == 0)
            return;
        MediaInfoRecord record;
        const int32_t result = files.read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), FF_WAVPACK,
                                          record, 0xFFFFFFFFu, "a.wv")
                                   .result;
        EXPECT_TRUE(result == 0 || result == 1) << result;
    });
}

} // namespace
