// Container metadata: the dictionary reading and the GPS texts on their
// own, then files that ffmpeg tagged, beside ffprobe's view of them, with
// their covers.

#include "AVcodecTestSupport.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecMetadata.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/SystemTime.h"
#include "support/LogCapture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace avcodectest;
using platform::gFfmpeg;

namespace {

// The tagged-files test asks for this mask and expects every one of its bits back except MI_TRACK
// and MI_COVER. Any bit added here must therefore be a field those tagged files can fill.
constexpr uint32_t kAudioMask = 0x80FC000; // what an audio item asks for
// In the location test this mask is asked together with MI_TITLE, and only MI_GPS and
// MI_DATE_TAKEN come back. The truncated MP4 read also uses it and expects no bit at all.
constexpr uint32_t kVideoMask = 0x2000300;

// Each test gets its own dictionary, log capture and wrapper. The loaded libraries and the
// temporary folder for made files are shared by the whole suite through FfmpegSuite.
class AVcodecMetadataTest : public FfmpegSuite {
protected:
    // av_dict_free frees the dictionary and resets the pointer to null, so the next test starts
    // from an empty dictionary.
    void TearDown() override { gFfmpeg.av_dict_free(&dictionary); }

    // With flags 0, av_dict_set allocates the dictionary on first use and replaces the value of a
    // key that is already there.
    void Set(const char* key, const char* value) { gFfmpeg.av_dict_set(&dictionary, key, value, 0); }

    // These ffmpeg input arguments generate a one-second sine tone, the audio from which each made
    // file starts.
    static QStringList Tone() { return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=1")}; }

    // The wrapper is begun on the file under the item name "item" before the metadata pass reads
    // it. The result is 0 when the file opened and 3 when it could not, as the failure test shows.
    int32_t Read(const QString& path, uint16_t format, MediaInfoRecord& record, uint64_t mask)
    {
        wrapper.BeginFile(path, QStringLiteral("item"));
        return wrapper.ProcessMetadata(format, record, mask);
    }

    // The dictionary stays null until the first Set and is owned and freed by the fixture.
    AVDictionary* dictionary = nullptr;
    // It collects the wrapper's log lines so that the failure test can compare the exact messages.
    zt::test::LogCapture log;
    TAVcodec wrapper;
};

TEST(ParseGpsText, ReadsSignedDegreesAndHemispheres)
{
    struct Case {
        const char* text;
        bool parsed;
        float latitude;
        float longitude;
    };
    // The cases cover ISO 6709 text with and without an altitude, negative degrees, hemisphere
    // letters where S and W negate the value, and plain comma pairs. The last three texts must be
    // rejected. Even for "+035.000" the altitude is expected to be 0.
    const Case cases[] = {
        {"+48.8584+002.2945+035.000/", true, 48.8584f, 2.2945f},
        {"+48.8584+002.2945/", true, 48.8584f, 2.2945f},
        {"-33.8688+151.2093/", true, -33.8688f, 151.2093f},
        {"4.5 N, 2.5 W", true, 4.5f, -2.5f},
        {"48.85 N, 2.29 E", true, 48.85f, 2.29f}, // never 48.8 and 5
        {"12.5 S , 130 E", true, -12.5f, 130.0f},
        {"45.5, 7.25", true, 45.5f, 7.25f},
        {"+48", false, 0, 0}, // three characters or fewer
        {"north", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The outputs start at -1 so that a successful parse which left them untouched would show.
        // For rejected texts the outputs are not checked.
        float latitude = -1, longitude = -1;
        int16_t altitude = -1;
        EXPECT_EQ(ParseGpsText(QString::fromLatin1(c.text), latitude, longitude, altitude), c.parsed);
        if (c.parsed) {
            EXPECT_FLOAT_EQ(latitude, c.latitude);
            EXPECT_FLOAT_EQ(longitude, c.longitude);
            EXPECT_EQ(altitude, 0);
        }
    }
}

// The dictionary test holds one key per field plus a vendor location key, and it asks for every
// field.
TEST_F(AVcodecMetadataTest, ADictionaryFillsTheAskedFieldsAndMarksOnlyThoseFound)
{
    // These are UTF-8 bytes. The record must hold the same text as the literal on the compare
    // line, so dictionary values are read as UTF-8.
    Set("title", "T\xC3\xA9");
    Set("track", "3/12");
    Set("date", "2015");
    Set("creation_time", "2015-03-01T12:34:56.000000Z");
    Set("make", "Maker");
    Set("com.apple.quicktime.model", "Phone");
    Set("com.apple.quicktime.location.ISO6709", "+48.8584+002.2945+035.000/");
    MediaInfoRecord record;
    // This stale value in an asked field shows that a field which is asked for but missing is
    // cleared, not left as it was.
    record.Album = QStringLiteral("old");
    ReadDictMetadata(dictionary, record, 0xFFFFFFFF);

    EXPECT_EQ(record.Title, QStringLiteral("T\u00E9"));
    EXPECT_EQ(record.Album, QString()); // asked, missing: emptied
    EXPECT_EQ(record.TrackNumber, 0);   // 3/12 is no integer
    EXPECT_EQ(record.Year, 2015);
    // record.Date is a file-time value, so it is turned back into calendar fields. The fraction
    // ".000000" comes out as 0 milliseconds.
    SYSTEMTIME taken{};
    ASSERT_TRUE(FileTimeToSystemTime(record.Date, taken));
    EXPECT_EQ(std::vector<int>({taken.wYear, taken.wMonth, taken.wDay, taken.wHour, taken.wMinute, taken.wSecond,
                                taken.wMilliseconds}),
              std::vector<int>({2015, 3, 1, 12, 34, 56, 0}));
    EXPECT_EQ(record.CameraModel, QStringLiteral("Maker")); // "make" comes before the vendors' keys
    EXPECT_FLOAT_EQ(record.Latitude, 48.8584f);
    EXPECT_FLOAT_EQ(record.Longitude, 2.2945f);
    EXPECT_EQ(record.Altitude, 0);
    // Only fields that were found are marked: the album was emptied and the track was rejected,
    // yet neither is marked.
    EXPECT_EQ(record.Available, uint32_t(MI_TITLE | MI_YEAR | MI_DATE_TAKEN | MI_CAMERA_MODEL | MI_GPS));

    // Only the asked bits are touched.
    MediaInfoRecord asked;
    asked.Album = QStringLiteral("kept");
    // The same dictionary is read again, this time asking only for MI_YEAR, so the album and every
    // other field must stay as they were.
    ReadDictMetadata(dictionary, asked, MI_YEAR);
    EXPECT_EQ(asked.Album, QStringLiteral("kept"));
    EXPECT_EQ(asked.Available, uint32_t(MI_YEAR));
}

TEST_F(AVcodecMetadataTest, DatesThatAreNoDatesAndAFallbackKeyAreHandled)
{
    const struct {
        const char* key;
        const char* value;
        bool found;
    } cases[] = {
        {"DateTime", "2015-03-01T12:34:56", true},
        {"creation_time", "2015-02-30T12:34:56Z", false}, // no 30 February
        {"creation_time", "2015-0x-01T12:34:56Z", false}, // letters
        {"creation_time", "yesterday", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The dictionary is freed before each case so that it holds only that case's key. The
        // first case shows that "DateTime" without a zone is still accepted.
        gFfmpeg.av_dict_free(&dictionary);
        Set(c.key, c.value);
        MediaInfoRecord record;
        ReadDictMetadata(dictionary, record, MI_DATE_TAKEN);
        // With only MI_DATE_TAKEN asked, a found date leaves Available equal to exactly that bit,
        // and a rejected date leaves it 0.
        EXPECT_EQ(record.Available == MI_DATE_TAKEN, c.found);
    }
}

TEST_F(AVcodecMetadataTest, TaggedFilesAgreeWithFfprobe)
{
    // The same six text tags go into every file, so only the track tag and the container differ
    // between cases.
    const QStringList tags{QStringLiteral("-metadata"), QStringLiteral("title=Title"),
                           QStringLiteral("-metadata"), QStringLiteral("album=Album"),
                           QStringLiteral("-metadata"), QStringLiteral("artist=Artist"),
                           QStringLiteral("-metadata"), QStringLiteral("genre=Genre"),
                           QStringLiteral("-metadata"), QStringLiteral("comment=Comment"),
                           QStringLiteral("-metadata"), QStringLiteral("date=2015")};
    struct Case {
        QString path;
        uint16_t format;
        uint16_t track;
    };
    // MakeOnce makes each file once per suite. A track of "3" reads as 3 and is marked, while
    // "3/12" reads as 0 and is left unmarked, for MP3 and M4A alike.
    const Case cases[] = {
        {MakeOnce(QStringLiteral("track3.mp3"), Tone() + tags + QStringList{QStringLiteral("-metadata"), QStringLiteral("track=3")}),
         FF_MP3, 3},
        {MakeOnce(QStringLiteral("track3of12.mp3"),
              Tone() + tags + QStringList{QStringLiteral("-metadata"), QStringLiteral("track=3/12")}),
         FF_MP3, 0},
        {MakeOnce(QStringLiteral("tagged.flac"), Tone() + tags + QStringList{QStringLiteral("-metadata"), QStringLiteral("track=3")}),
         FF_FLAC, 3},
        {MakeOnce(QStringLiteral("tagged.m4a"), Tone() + tags + QStringList{QStringLiteral("-metadata"), QStringLiteral("track=3/12")}),
         FF_M4A, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // ffprobe's reading is the reference for the text fields, so the comparison checks
        // agreement with the tool rather than fixed strings.
        const QByteArray probe = Probe(c.path);
        MediaInfoRecord record;
        EXPECT_EQ(Read(c.path, c.format, record, kAudioMask), 0);
        EXPECT_EQ(record.Title, ProbeValue(probe, QStringLiteral("TAG:title")));
        EXPECT_EQ(record.Album, ProbeValue(probe, QStringLiteral("TAG:album")));
        EXPECT_EQ(record.Artist, ProbeValue(probe, QStringLiteral("TAG:artist")));
        EXPECT_EQ(record.Genre, ProbeValue(probe, QStringLiteral("TAG:genre")));
        EXPECT_EQ(record.Comment, ProbeValue(probe, QStringLiteral("TAG:comment")));
        EXPECT_EQ(record.Year, 2015);
        EXPECT_EQ(record.TrackNumber, c.track);
        // This line confirms that ffprobe sees the track text as it was written. A 0 therefore
        // comes from how the wrapper reads "3/12", not from a lost tag.
        EXPECT_EQ(ProbeValue(probe, QStringLiteral("TAG:track")), c.track != 0 ? QStringLiteral("3") : QStringLiteral("3/12"));
        EXPECT_EQ((record.Available & MI_TRACK) != 0, c.track != 0);
        // Apart from the track bit, every asked bit is marked except MI_COVER, because these files
        // carry no picture.
        EXPECT_EQ(record.Available & ~uint32_t(MI_TRACK), uint32_t(kAudioMask & ~MI_TRACK & ~MI_COVER));
    }
}

TEST_F(AVcodecMetadataTest, AVideoGivesItsDateAndPositionAndTheContainersTitleWins)
{
    // This MP4 has a creation time and a location but no title.
    const QString mp4 = MakeOnce(QStringLiteral("located.mp4"),
                             Tone() + QStringList{QStringLiteral("-metadata"),
                                                  QStringLiteral("creation_time=2015-03-01T12:34:56.000000Z"),
                                                  QStringLiteral("-metadata"),
                                                  QStringLiteral("location=+48.8584+002.2945/")});
    MediaInfoRecord record;
    // MI_TITLE is asked as well, to show that a title missing from the file is left unmarked.
    EXPECT_EQ(Read(mp4, FF_MP4, record, kVideoMask | MI_TITLE), 0);
    const QByteArray probe = Probe(mp4);
    EXPECT_EQ(ProbeValue(probe, QStringLiteral("TAG:location")), QStringLiteral("+48.8584+002.2945/"));
    EXPECT_FLOAT_EQ(record.Latitude, 48.8584f);
    EXPECT_FLOAT_EQ(record.Longitude, 2.2945f);
    // This is the same instant as the dictionary test's creation_time, compared here as the raw
    // stored value.
    EXPECT_EQ(record.Date, 130696868960000000ULL); // 2015-03-01 12:34:56
    EXPECT_EQ(record.Available, uint32_t(MI_GPS | MI_DATE_TAKEN));

    // The container's title stays; the stream gives only what it lacks.
    const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=d=1:s=32x24")};
    // The Matroska file has a title on both the container and the video stream, but an album only
    // on the stream.
    const QString both = MakeOnce(QStringLiteral("titles.mkv"),
                              picture + QStringList{QStringLiteral("-metadata"), QStringLiteral("title=Container"),
                                                    QStringLiteral("-metadata:s:v"), QStringLiteral("title=Stream"),
                                                    QStringLiteral("-metadata:s:v"), QStringLiteral("album=Album")});
    MediaInfoRecord titled;
    EXPECT_EQ(Read(both, FF_MKV, titled, MI_TITLE | MI_ALBUM), 0);
    EXPECT_EQ(titled.Title, QStringLiteral("Container"));
    EXPECT_EQ(titled.Album, QStringLiteral("Album"));
    // Both bits are marked, with the album taken from the stream.
    EXPECT_EQ(titled.Available, uint32_t(MI_TITLE | MI_ALBUM));
}

TEST_F(AVcodecMetadataTest, CoversAreDecodedOnlyForJpegMp3AndMkaFiles)
{
    // This is a committed fixture picture; a decoded cover is expected to be 16 by 12.
    const QString jpeg = MediaFixture(QStringLiteral("cover-front.jpg"));
    // The JPEG is copied unchanged into a second stream that is marked as an attached picture.
    const QStringList withPicture = Tone() + QStringList{QStringLiteral("-i"), jpeg, QStringLiteral("-map"),
                                                         QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                                                         QStringLiteral("-c:v"), QStringLiteral("copy"),
                                                         QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")};
    struct Case {
        QString path;
        uint16_t format;
        bool cover;
    };
    // The MP3 and the MP4 carry the same attached picture, but only the MP3 yields a cover. The
    // MKA carries the JPEG as an attachment, and the JPEG file is read as its own cover.
    const Case cases[] = {
        {MakeOnce(QStringLiteral("cover.mp3"), withPicture), FF_MP3, true},
        {MakeOnce(QStringLiteral("cover.mka"),
              Tone() + QStringList{QStringLiteral("-attach"), jpeg, QStringLiteral("-metadata:s:t"),
                                   QStringLiteral("mimetype=image/jpeg"), QStringLiteral("-metadata:s:t"),
                                   QStringLiteral("filename=cover.jpg")}),
         FF_MKA, true},
        {jpeg, FF_JPEG, true},
        {MakeOnce(QStringLiteral("cover.mp4"), withPicture), FF_MP4, false},
        {MakeOnce(QStringLiteral("plain.mp3"), Tone()), FF_MP3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        MediaInfoRecord record;
        EXPECT_EQ(Read(c.path, c.format, record, MI_COVER), 0);
        EXPECT_EQ(record.Available, c.cover ? uint32_t(MI_COVER) : 0u);
        // ASSERT stops the case on a mismatch, so Cover is never dereferenced when it is null.
        ASSERT_EQ(record.Cover != nullptr, c.cover);
        if (c.cover) {
            EXPECT_EQ(record.Cover->Width(), 16);
            EXPECT_EQ(record.Cover->Height(), 12);
        }
        // No text is read when only the cover is asked.
        EXPECT_TRUE(record.Title.isNull());
    }
}

TEST_F(AVcodecMetadataTest, FilesThatDoNotOpenFailWithTheirMessage)
{
    // The path is inside the suite's temporary folder. The next line creates a zero-length file
    // there, and the temporary QFile closes at the end of that statement.
    const QString empty = FilePath(QStringLiteral("empty.mp3"));
    QFile(empty).open(QIODevice::WriteOnly);
    MediaInfoRecord record;
    EXPECT_EQ(Read(empty, FF_MP3, record, kAudioMask), 3);
    // The same record is reused for both reads, so the Available check covers both failed opens.
    EXPECT_EQ(Read(MediaFixture(QStringLiteral("truncated.mp4")), FF_MP4, record, kVideoMask), 3);
    EXPECT_EQ(record.Available, 0u);
    // Exactly two identical lines are expected, one for each file that failed to open.
    EXPECT_EQ(log.records(QStringLiteral("AVcodec")).filter(QStringLiteral("ProcessMetadata:")),
              QStringList(2, QStringLiteral("ProcessMetadata: AVcodec: Couldn't open file!")));

    // Noise under the names whose pictures are decoded: whatever FFmpeg
    // makes of it, the answer is a result, never a crash.
    QByteArray noise(20000, '\0');
    // The bytes follow a fixed formula, so every run feeds FFmpeg the same data.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + i / 13) & 0xFF);
    for (const auto& [name, format] : {std::pair{"noise.mp3", FF_MP3}, std::pair{"noise.mka", FF_MKA},
                                       std::pair{"noise.jpg", FF_JPEG}}) {
        const QString path = FilePath(QLatin1String(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(noise);
        file.close();
        MediaInfoRecord noisy;
        // Every bit is asked so that the cover decoding is reached for all three names.
        const int32_t result = Read(path, uint16_t(format), noisy, 0xFFFFFFFF);
        EXPECT_TRUE(result == 0 || result == 3) << name;
    }
}

} // namespace
