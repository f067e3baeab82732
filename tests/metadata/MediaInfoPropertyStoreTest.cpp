/*
 * Checks ReadPropertyStore against external tools. Pictures are compared with exiftool, with
 * FFmpeg's open function wrapped to prove no container gets opened. Video and audio files are
 * compared with ffprobe's flat output, parsed by probe and streamPrefix. Further tests cover
 * fields that several mask bits share, a mask of zero, unreadable paths, the rule that a read only
 * adds bits and values, and file names whose bytes are no UTF-8. The fixture needs FFmpeg loaded
 * and saves the real open function before any test swaps it.
 */
#include "MetadataTestSupport.h"

#include "decode/AVcodecTestSupport.h"
#include "metadata/MediaInfoPropertyStore.h"
#include "platform/FileNames.h"

#include <QMap>
#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

using metadatatest::mediaPath;
using metadatatest::toolValue;

// Bits the reader never serves, and those the picture header serves.
constexpr uint32_t kNeverServed = 0x8 | 0x40 | MI_SERIAL_NUMBER | MI_EXPOSURE | MI_ISO_SPEED | MI_COMMENT |
                                  MI_F_NUMBER | MI_FOCAL_LENGTH | MI_KEYWORDS | MI_RATING | MI_COVER;
constexpr uint32_t kPictureBits = MI_IMAGE_SIZE | MI_BIT_DEPTH | MI_PHOTO_ORIENTATION;

// Counts the containers FFmpeg is asked to open.
std::atomic<int> gOpens{0};
// Saved by SetUp before a test swaps the open entry, so CountingOpen calls the library rather than
// itself.
decltype(platform::gFfmpeg.avformat_open_input) gRealOpen = nullptr;
int CountingOpen(AVFormatContext** format, const char* url, const AVInputFormat* input, AVDictionary** options)
{
    ++gOpens;
    return gRealOpen(format, url, input, options);
}

class PropertyStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test of the fixture needs the FFmpeg libraries loaded, and gOpens restarts at 0
        // for each test.
        ASSERT_TRUE(ffmpeg_.Loaded());
        gRealOpen = platform::gFfmpeg.avformat_open_input;
        gOpens = 0;
    }

    avcodectest::ScopedFfmpeg ffmpeg_;
};

// Every field of two records.
void expectSameRecord(const MediaInfoRecord& a, const MediaInfoRecord& b)
{
    EXPECT_EQ(a.Width, b.Width);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.BitsPerPixel, b.BitsPerPixel);
    EXPECT_EQ(a.Duration, b.Duration);
    EXPECT_EQ(a.Channels, b.Channels);
    EXPECT_EQ(a.SampleRate, b.SampleRate);
    EXPECT_EQ(a.Latitude, b.Latitude);
    EXPECT_EQ(a.Longitude, b.Longitude);
    EXPECT_EQ(a.Altitude, b.Altitude);
    EXPECT_EQ(a.CameraModel, b.CameraModel);
    EXPECT_EQ(a.Rotation, b.Rotation);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Album, b.Album);
    EXPECT_EQ(a.Artist, b.Artist);
    EXPECT_EQ(a.Genre, b.Genre);
    EXPECT_EQ(a.TrackNumber, b.TrackNumber);
    EXPECT_EQ(a.Year, b.Year);
    EXPECT_EQ(a.BitRate, b.BitRate);
    EXPECT_EQ(a.FrameRate, b.FrameRate);
    EXPECT_EQ(a.Date, b.Date);
    EXPECT_EQ(a.Available, b.Available);
}

// The bits per pixel exiftool's tags imply.
int expectedBits(const QString& name, const QByteArray& exif)
{
    // A JPEG's depth is bits per sample times components: for example 8 × 3 = 24 for colour and 8
    // × 1 = 8 for grey.
    if (name.endsWith(QStringLiteral(".jpg")))
        return toolValue(exif, QStringLiteral("BitsPerSample")).toInt() *
               toolValue(exif, QStringLiteral("ColorComponents")).toInt();
    if (name.endsWith(QStringLiteral(".png"))) {
        // Channels per PNG colour type, as the PNG format defines them: type 0 grey has 1, 2 RGB
        // has 3, 3 palette has 1, 4 grey with alpha has 2 and 6 RGBA has 4. The unused types 1 and
        // 5 hold 0, so 16-bit RGB gives 16 × 3 = 48.
        static const int channels[] = {1, 0, 3, 1, 2, 0, 4};
        return toolValue(exif, QStringLiteral("BitDepth")).toInt() *
               channels[toolValue(exif, QStringLiteral("ColorType")).toInt()];
    }
    if (name.endsWith(QStringLiteral(".gif")))
        return 8;
    if (name.endsWith(QStringLiteral(".bmp")))
        return toolValue(exif, QStringLiteral("BitDepth")).toInt();
    // TIFF lists one value per sample, such as "8 8 8", so the first value is multiplied by the
    // sample count: 8 × 3 = 24.
    const QString bits = toolValue(exif, QStringLiteral("BitsPerSample")).section(u' ', 0, 0);
    return bits.toInt() * toolValue(exif, QStringLiteral("SamplesPerPixel")).toInt();
}

TEST_F(PropertyStore, PicturesAgreeWithExiftoolAndNeverOpenFfmpeg)
{
    // The counting wrapper is installed only for this test.
    avcodectest::ScopedEntry counting(platform::gFfmpeg.avformat_open_input, &CountingOpen);
    const char* pictures[] = {"photo.jpg",      "photo-progressive.jpg", "photo-grey.jpg",     "photo-cmyk.jpg",
                              "png-grey.png",   "png-rgb.png",           "png-palette.png",    "png-grey-alpha.png",
                              "png-rgba.png",   "png-rgb16.png",         "picture.gif",        "picture.bmp",
                              "picture8.bmp",   "picture.tif"};
    for (const char* picture : pictures) {
        const QString name = QString::fromLatin1(picture);
        SCOPED_TRACE(picture);
        const QByteArray exif = metadatatest::exiftool(
            mediaPath(name),
            {QStringLiteral("ImageWidth"), QStringLiteral("ImageHeight"), QStringLiteral("BitsPerSample"),
             QStringLiteral("ColorComponents"), QStringLiteral("BitDepth"), QStringLiteral("ColorType"),
             QStringLiteral("SamplesPerPixel"), QStringLiteral("Orientation")});
        ASSERT_FALSE(exif.isEmpty());

        MediaInfoRecord record;
        // All 32 mask bits are asked. Only the size and depth bits may come back, plus the
        // orientation bit for JPEG and TIFF.
        ReadPropertyStore(record, mediaPath(name), 0xFFFFFFFF);
        EXPECT_EQ(QString::number(record.Width), toolValue(exif, QStringLiteral("ImageWidth")));
        EXPECT_EQ(QString::number(record.Height), toolValue(exif, QStringLiteral("ImageHeight")));
        EXPECT_EQ(record.BitsPerPixel, expectedBits(name, exif));
        // Only JPEG and TIFF carry an orientation; without the tag they stand upright.
        const bool orientable = name.endsWith(QStringLiteral(".jpg")) || name.endsWith(QStringLiteral(".tif"));
        const QString orientation = toolValue(exif, QStringLiteral("Orientation"));
        const uint32_t expectedBits = orientable ? kPictureBits : (MI_IMAGE_SIZE | MI_BIT_DEPTH);
        EXPECT_EQ(record.Available, expectedBits);
        EXPECT_EQ(record.Rotation,
                  orientable ? OrientationToAngle(uint8_t(orientation.isEmpty() ? 1 : orientation.toInt()), false)
                             : kUnknownRotation);
    }
    // Zero opens show every picture was read without FFmpeg opening a container.
    EXPECT_EQ(gOpens.load(), 0);
}

// ffprobe's flat output as a map, quotes removed.
QMap<QString, QString> probe(const QString& path)
{
    // ffprobe prints one key=value line per field with -of flat. Lines with no '=' or with it
    // first are skipped, keys are lowercased and surrounding quotes dropped, so
    // streams.stream.0.codec_type="video" maps that key to video.
    const QByteArray out = metadatatest::runTool(
        QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                    QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("flat"), path});
    QMap<QString, QString> values;
    for (const QByteArray& line : out.split('\n')) {
        const qsizetype at = line.indexOf('=');
        if (at <= 0)
            continue;
        QString value = QString::fromUtf8(line.mid(at + 1));
        if (value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        values.insert(QString::fromUtf8(line.left(at)).toLower(), value);
    }
    return values;
}

// The first stream of a type that is no cover, as "streams.stream.N.".
QString streamPrefix(const QMap<QString, QString>& p, const QString& type)
{
    // Indices are walked while a codec_type exists, and attached pictures are skipped. An empty
    // prefix means the file has no such stream.
    for (int i = 0; p.contains(QStringLiteral("streams.stream.%1.codec_type").arg(i)); ++i) {
        const QString prefix = QStringLiteral("streams.stream.%1.").arg(i);
        if (p.value(prefix + QStringLiteral("codec_type")) == type &&
            p.value(prefix + QStringLiteral("disposition.attached_pic")) != QStringLiteral("1"))
            return prefix;
    }
    return {};
}

TEST_F(PropertyStore, MediaAgreeWithFfprobe)
{
    for (const char* file :
         {"rotated.mp4", "located.mp4", "clip.mp4", "clip.mkv", "clip.avi", "tone.wav", "tagged.flac", "tagged.mp3"}) {
        SCOPED_TRACE(file);
        const QString path = mediaPath(QString::fromLatin1(file));
        const QMap<QString, QString> p = probe(path);
        ASSERT_FALSE(p.isEmpty());
        MediaInfoRecord record;
        // The video bit rate is left out because it writes the same BitRate field this test
        // compares with the audio's.
        ReadPropertyStore(record, path, 0xFFFFFFFF & ~MI_VIDEO_BIT_RATE);

        EXPECT_EQ(record.Available & (kNeverServed | kPictureBits), 0u);
        const QString video = streamPrefix(p, QStringLiteral("video"));
        const QString audio = streamPrefix(p, QStringLiteral("audio"));
        EXPECT_EQ(bool(record.Available & MI_FRAME_SIZE), !video.isEmpty());
        EXPECT_EQ(bool(record.Available & MI_VIDEO_ORIENTATION), !video.isEmpty());
        if (!video.isEmpty()) {
            EXPECT_EQ(QString::number(record.Width), p.value(video + QStringLiteral("width")));
            EXPECT_EQ(QString::number(record.Height), p.value(video + QStringLiteral("height")));
            const int counterClockwise = p.value(video + QStringLiteral("side_data_list.side_data.0.rotation")).toInt();
            // The counterclockwise value is negated and brought into 0 to 359: 90 becomes 270, -90
            // becomes 90, and a missing entry reads as 0.
            EXPECT_EQ(record.Rotation, ((-counterClockwise) % 360 + 360) % 360);
            const QStringList rate = p.value(video + QStringLiteral("avg_frame_rate")).split(u'/');
            // The rate is frames per thousand seconds: 30000/1001 gives 30000 × 1000 / 1001 =
            // 29970, truncated.
            EXPECT_EQ(record.FrameRate, uint16_t(rate[0].toLongLong() * 1000 / rate[1].toLongLong()));
        }
        EXPECT_EQ(bool(record.Available & MI_CHANNELS), !audio.isEmpty());
        if (!audio.isEmpty()) {
            EXPECT_EQ(QString::number(record.Channels), p.value(audio + QStringLiteral("channels")));
            EXPECT_EQ(QString::number(record.SampleRate), p.value(audio + QStringLiteral("sample_rate")));
            const QString bitRate = p.value(audio + QStringLiteral("bit_rate"));
            EXPECT_EQ(bool(record.Available & MI_AUDIO_BIT_RATE), bitRate != QStringLiteral("N/A"));
            if (record.Available & MI_AUDIO_BIT_RATE) {
                EXPECT_EQ(QString::number(record.BitRate), bitRate);
            }
        }
        // Seconds become whole milliseconds rounded down. The small epsilon stops a product that
        // floating point leaves just below a whole number from losing a millisecond.
        EXPECT_EQ(record.Duration, uint32_t(std::floor(p.value(QStringLiteral("format.duration")).toDouble() * 1000 + 1e-6)));

        // Each text field must be marked exactly when ffprobe shows the tag and must equal it; an
        // absent tag compares with an empty string.
        const struct {
            uint32_t bit;
            const QString& field;
            const char* key;
        } texts[] = {{MI_TITLE, record.Title, "title"},
                     {MI_ALBUM, record.Album, "album"},
                     {MI_ARTIST, record.Artist, "artist"},
                     {MI_GENRE, record.Genre, "genre"}};
        for (const auto& t : texts) {
            const QString key = QStringLiteral("format.tags.") + QLatin1String(t.key);
            EXPECT_EQ(bool(record.Available & t.bit), p.contains(key)) << t.key;
            EXPECT_EQ(t.field, p.value(key)) << t.key;
        }
        const QString track = p.value(QStringLiteral("format.tags.track"));
        EXPECT_EQ(bool(record.Available & MI_TRACK), !track.isEmpty());
        // A track such as "3/12" keeps only the number before the slash, and a date keeps its
        // first four characters as the year.
        EXPECT_EQ(record.TrackNumber, track.section(u'/', 0, 0).toUShort());
        const QString date = p.value(QStringLiteral("format.tags.date"));
        EXPECT_EQ(bool(record.Available & MI_YEAR), !date.isEmpty());
        EXPECT_EQ(record.Year, date.left(4).toUShort());

        const QString created = p.value(QStringLiteral("format.tags.creation_time"));
        EXPECT_EQ(bool(record.Available & MI_DATE_TAKEN), !created.isEmpty());
        EXPECT_EQ(bool(record.Available & MI_DATE_CREATED), !created.isEmpty());
        if (!created.isEmpty()) {
            const QDateTime utc = QDateTime::fromString(created, Qt::ISODateWithMs);
            // FILETIME again, in milliseconds: the 1601 offset of 11644473600000 ms is added, and
            // the sum times 10000 gives 100 ns ticks.
            EXPECT_EQ(record.Date, uint64_t(utc.toMSecsSinceEpoch() + 11644473600000LL) * 10000);
        }
        const QString location = p.value(QStringLiteral("format.tags.location"));
        EXPECT_EQ(bool(record.Available & MI_GPS), !location.isEmpty());
        if (!location.isEmpty()) {
            // "+48.8583+002.2945+35.000000/"
            const qsizetype lon = location.indexOf(u'+', 1);
            const qsizetype alt = location.indexOf(u'+', lon + 1);
            EXPECT_FLOAT_EQ(record.Latitude, location.mid(0, lon).toFloat());
            EXPECT_FLOAT_EQ(record.Longitude, location.mid(lon, alt - lon).toFloat());
            EXPECT_EQ(record.Altitude, int16_t(location.mid(alt, location.size() - alt - 1).toDouble()));
        } else {
            // Without a location the coordinates keep their unknown values.
            EXPECT_EQ(record.Latitude, kUnknownCoordinate);
            EXPECT_EQ(record.Altitude, kUnknownAltitude);
        }
    }
}

TEST_F(PropertyStore, VideoBitRateAndPairsOfSharedFields)
{
    const QString located = mediaPath(QStringLiteral("located.mp4"));
    const QMap<QString, QString> p = probe(located);

    MediaInfoRecord videoRate;
    // Asked alone, the video bit rate comes from stream 0, and only its bit is set.
    ReadPropertyStore(videoRate, located, MI_VIDEO_BIT_RATE);
    EXPECT_EQ(videoRate.Available, uint32_t(MI_VIDEO_BIT_RATE));
    EXPECT_EQ(QString::number(videoRate.BitRate), p.value(QStringLiteral("streams.stream.0.bit_rate")));

    // Both bit rates asked: the audio's stays, each bit set.
    MediaInfoRecord rates;
    ReadPropertyStore(rates, located, MI_VIDEO_BIT_RATE | MI_AUDIO_BIT_RATE);
    EXPECT_EQ(rates.Available, uint32_t(MI_VIDEO_BIT_RATE | MI_AUDIO_BIT_RATE));
    EXPECT_EQ(QString::number(rates.BitRate), p.value(QStringLiteral("streams.stream.1.bit_rate")));

    MediaInfoRecord dates;
    ReadPropertyStore(dates, located, MI_DATE_CREATED);
    EXPECT_EQ(dates.Available, uint32_t(MI_DATE_CREATED));
    EXPECT_NE(dates.Date, 0u);

    // A video's frame size and orientation answer only their video bits.
    MediaInfoRecord video;
    ReadPropertyStore(video, mediaPath(QStringLiteral("rotated.mp4")),
                      MI_IMAGE_SIZE | MI_FRAME_SIZE | MI_PHOTO_ORIENTATION | MI_VIDEO_ORIENTATION);
    EXPECT_EQ(video.Available, uint32_t(MI_FRAME_SIZE | MI_VIDEO_ORIENTATION));
    EXPECT_EQ(video.Width, 32);
    EXPECT_EQ(video.Rotation, 90);

    // A picture asked for both sizes and both orientations keeps its own.
    MediaInfoRecord picture;
    ReadPropertyStore(picture, mediaPath(QStringLiteral("photo.jpg")),
                      MI_IMAGE_SIZE | MI_FRAME_SIZE | MI_PHOTO_ORIENTATION | MI_VIDEO_ORIENTATION);
    EXPECT_EQ(picture.Available, uint32_t(MI_IMAGE_SIZE | MI_PHOTO_ORIENTATION));
    EXPECT_EQ(picture.Width, 40);
    EXPECT_EQ(picture.Height, 30);
    EXPECT_EQ(picture.Rotation, 270);
}

TEST_F(PropertyStore, NothingAskedOrNothingReadableLeavesTheRecordAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // located.mp4 is readable, so it is asked with mask 0 alone. The other paths are a missing
    // file, a folder, and empty, text and truncated files, each asked with every bit.
    const QString cases[] = {
        mediaPath(QStringLiteral("located.mp4")), // with mask 0 only
        mediaPath(QStringLiteral("missing.mp4")), dir.path(),
        mediaPath(QStringLiteral("empty.mp4")),   mediaPath(QStringLiteral("text.mp4")),
        mediaPath(QStringLiteral("truncated.mp4")),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const uint32_t mask = path.endsWith(QStringLiteral("located.mp4")) ? 0 : 0xFFFFFFFF;
        MediaInfoRecord untouched;
        MediaInfoRecord record;
        ReadPropertyStore(record, path, mask);
        expectSameRecord(record, untouched);
    }
}

TEST_F(PropertyStore, NoBitIsEverClearedAndUnreadFieldsKeepTheirValues)
{
    MediaInfoRecord record;
    // Every bit starts set and a few fields hold marker values, so any bit cleared or field
    // overwritten by a read that finds nothing shows up.
    record.Available = 0xFFFFFFFF;
    record.Width = 7;
    record.Height = 5;
    record.BitRate = 99;
    record.Title = QStringLiteral("kept");
    // A video has no picture size; a file without tags keeps the title; a
    // picture has no bit rate.
    ReadPropertyStore(record, mediaPath(QStringLiteral("clip.mkv")), MI_IMAGE_SIZE | MI_TITLE | MI_VIDEO_BIT_RATE);
    ReadPropertyStore(record, mediaPath(QStringLiteral("picture.gif")), MI_VIDEO_BIT_RATE | MI_PHOTO_ORIENTATION);
    EXPECT_EQ(record.Available, 0xFFFFFFFFu);
    EXPECT_EQ(record.Width, 7);
    EXPECT_EQ(record.Height, 5);
    EXPECT_EQ(record.BitRate, 99u);
    EXPECT_EQ(record.Title, QStringLiteral("kept"));
    // The GIF was asked for photo orientation but has none, so the rotation keeps its unknown
    // value.
    EXPECT_EQ(record.Rotation, kUnknownRotation);
}

TEST_F(PropertyStore, NamesThatAreNoUtf8AreRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* file : {"located.mp4", "photo.jpg"}) {
        SCOPED_TRACE(file);
        const QByteArray bytes = metadatatest::mediaBytes(QString::fromLatin1(file));
        // The bytes 0xff and 0xfe never occur in UTF-8, so the file is written with raw POSIX
        // calls that keep the name's bytes exactly.
        const QByteArray name = QFile::encodeName(dir.path()) + "/\xff\xfe-" + file;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
        MediaInfoRecord record;
        // Both size bits are asked, so the video and the picture can each answer through their own
        // bit.
        ReadPropertyStore(record, platform::nameFromBytes(name), MI_IMAGE_SIZE | MI_FRAME_SIZE);
        ::unlink(name.constData()); // QTemporaryDir cannot name it
        // 32 is the width of located.mp4 and 40 that of photo.jpg.
        EXPECT_EQ(record.Width, file[0] == 'l' ? 32 : 40);
        EXPECT_NE(record.Available, 0u);
    }
}

} // namespace
