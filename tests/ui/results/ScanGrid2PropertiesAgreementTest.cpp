/*
 * Checks the property rows that the results grid shows for real pictures, videos and audio files
 * against what exiftool and ffprobe report for the same files. Each file is generated with convert
 * and exiftool, or with ffmpeg plus, for some audio formats, a tagging tool, then read through
 * RealReadersFixture and turned into rows. PictureReference or MediaReference builds a Reference
 * of expected rows in the grid's own formats. ExpectAgreement then requires every shown row to
 * match the Reference, every asked row to be shown, and the position to agree within a tolerance.
 * Audio files are read once in pool 0 and once in pool 3, where their codec rows become required.
 */
#include "ScanGrid2ReadersSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using gridreaderstest::Ffmpeg;
using gridreaderstest::RealReadersFixture;
using metadatatest::runTool;

// What the reference tools say a file holds, each value written as the list
// writes its row. `Asked` names the rows whose values the metadata request
// of the file's kind, or its pool's information, asks for: those must be
// shown whenever the file holds them.
struct Reference {
    QMap<QString, QString> Rows;
    // Rows that must be shown whenever present; the rest are checked for their value only if
    // shown.
    QStringList Asked;
    // Latitude and longitude in degrees, when the file holds a position.
    std::optional<std::pair<double, double>> Position;
    // Only when this is set does ExpectAgreement require a held position to be shown.
    bool PositionAsked = false;

    void Add(const QString& name, const QString& value, bool asked)
    {
        // QMap::insert replaces any value already stored under the same name.
        Rows.insert(name, value);
        if (asked)
            Asked << name;
    }
};

QString DateRow(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString DurationRow(double seconds)
{
    // Rounds to whole seconds first, so 2.5 becomes 3 and shows as 00:03. From one hour up the
    // hours lead without padding, so 3725 seconds gives 1:02:05.
    const auto whole = int64_t(std::llround(seconds));
    return whole < 3600 ? QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("%1:%2:%3")
                              .arg(whole / 3600)
                              .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// An exposure "n/d s" as a number, so that a reader's fraction compares with
// the tool's decimal.
QString ExposureValue(double seconds)
{
    // Six significant digits, so 0.004 from the tool and 1/250 from a reader give the same text.
    return QString::number(seconds, 'g', 6);
}

QString Comparable(const QString& name, const QString& value)
{
    // Only the exposure row is rewritten: "1/250 s" becomes 0.004. Anything else, or a zero
    // denominator, is compared as shown.
    if (name != QStringLiteral("Exposure time"))
        return value;
    static const QRegularExpression fraction(QStringLiteral("^(\\d+)/(\\d+) s$"));
    const QRegularExpressionMatch match = fraction.match(value);
    if (!match.hasMatch() || match.captured(2).toDouble() == 0)
        return value;
    return ExposureValue(match.captured(1).toDouble() / match.captured(2).toDouble());
}

// exiftool -n, for the picture rows and the position.
Reference PictureReference(const QString& path)
{
    // -j gives a JSON array with one object per file, and -n gives raw numbers instead of
    // formatted text. The Composite tags give signed decimal degrees, read back below under their
    // names without the group prefix.
    const QByteArray out = runTool(
        QStringLiteral("exiftool"),
        {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-Model"), QStringLiteral("-CameraSerialNumber"),
         QStringLiteral("-ExposureTime"), QStringLiteral("-ISO"), QStringLiteral("-FNumber"),
         QStringLiteral("-FocalLength"), QStringLiteral("-DateTimeOriginal"), QStringLiteral("-Composite:GPSLatitude"),
         QStringLiteral("-Composite:GPSLongitude"), QStringLiteral("-Rating"), QStringLiteral("-Orientation"),
         QStringLiteral("-ImageWidth"), QStringLiteral("-ImageHeight"), path});
    const QJsonObject tool = QJsonDocument::fromJson(out).array().at(0).toObject();
    auto has = [&](const char* key) { return tool.contains(QLatin1String(key)); };
    // toVariant turns both numbers and strings into text, so an ISO of 100 reads as "100".
    auto text = [&](const char* key) { return tool.value(QLatin1String(key)).toVariant().toString(); };
    auto number = [&](const char* key) { return tool.value(QLatin1String(key)).toDouble(); };
    Reference ref;
    if (has("Rating")) {
        const int rating = int(number("Rating"));
        // Filled stars for the rating and hollow ones for the rest of five: a rating of 4 gives
        // four filled stars and one hollow one.
        ref.Add(QStringLiteral("Rating"), QString(rating, QChar(0x2605)) + QString(5 - rating, QChar(0x2606)), true);
    }
    if (has("DateTimeOriginal"))
        ref.Add(QStringLiteral("Date"),
                DateRow(QDateTime::fromString(text("DateTimeOriginal"), QStringLiteral("yyyy:MM:dd HH:mm:ss"))), true);
    if (has("ImageWidth") && has("ImageHeight"))
        ref.Add(QStringLiteral("Dimensions"), text("ImageWidth") + u'x' + text("ImageHeight"), false);
    if (has("Model"))
        ref.Add(QStringLiteral("Model"),
                has("CameraSerialNumber") ? text("Model") + QStringLiteral(" SN:") + text("CameraSerialNumber")
                                          : text("Model"),
                true);
    if (has("Orientation")) {
        const int code = int(number("Orientation"));
        // Orientation codes 8, 3 and 6 map to 90, 180 and -90 degrees; every other code shows 0.
        const int degrees = code == 8 ? 90 : code == 3 ? 180 : code == 6 ? -90 : 0;
        ref.Add(QStringLiteral("Orientation"), QString::number(degrees) + QChar(0xB0), false);
    }
    if (has("ExposureTime"))
        ref.Add(QStringLiteral("Exposure time"), ExposureValue(number("ExposureTime")), true);
    if (has("ISO"))
        ref.Add(QStringLiteral("ISO"), text("ISO"), true);
    if (has("FNumber"))
        ref.Add(QStringLiteral("F Number"), QStringLiteral("F/") + QString::number(number("FNumber"), 'f', 2), true);
    if (has("FocalLength"))
        ref.Add(QStringLiteral("Focal length"), QString::number(number("FocalLength"), 'f', 2) + QStringLiteral(" mm"),
                true);
    if (has("GPSLatitude") && has("GPSLongitude"))
        ref.Position = {{number("GPSLatitude"), number("GPSLongitude")}};
    // Set for every picture, so a position that exiftool finds must appear in the grid.
    ref.PositionAsked = true;
    return ref;
}

// A tag of the container, or else of a stream, whatever the case of its key.
QString ProbeTag(const QJsonObject& probe, const QString& key)
{
    // The container's tags come first and then each stream's, and the first key that matches wins;
    // an empty string means no holder has the tag.
    QList<QJsonObject> holders{probe.value(QStringLiteral("format")).toObject()};
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray())
        holders << stream.toObject();
    for (const QJsonObject& holder : holders) {
        const QJsonObject tags = holder.value(QStringLiteral("tags")).toObject();
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value().toString();
    }
    return {};
}

QJsonObject FirstStream(const QJsonObject& probe, const QString& type)
{
    // An empty object when no stream has that type, which is how isVideo and the audio rows below
    // tell the file's kind.
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray())
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    return {};
}

// ffprobe, for the media rows; `pool` says which rows the file's pool shows.
// The property store, which reads the tags of M4A files, has no comment
// field: such files show none.
Reference MediaReference(const QString& path, int8_t pool, bool commentRead)
{
    const QJsonObject probe = QJsonDocument::fromJson(runTool(
                                                          QStringLiteral("ffprobe"),
                                                          {QStringLiteral("-v"), QStringLiteral("error"),
                                                           QStringLiteral("-of"), QStringLiteral("json"),
                                                           QStringLiteral("-show_format"), QStringLiteral("-show_streams"),
                                                           path}))
                                  .object();
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    const QJsonObject video = FirstStream(probe, QStringLiteral("video"));
    const QJsonObject audio = FirstStream(probe, QStringLiteral("audio"));
    // Any video stream makes the file a video; audio-only files take the tag branch below.
    const bool isVideo = !video.isEmpty();
    auto tag = [&](const char* key) { return ProbeTag(probe, QLatin1String(key)); };
    Reference ref;
    if (isVideo) {
        if (const QString created = tag("creation_time"); !created.isEmpty())
            ref.Add(QStringLiteral("Date"), DateRow(QDateTime::fromString(created, Qt::ISODateWithMs).toUTC()), true);
        if (const QString model = tag("model"); !model.isEmpty())
            ref.Add(QStringLiteral("Model"), model, true);
        // An ISO 6709 location such as +12.5-003.25+010.0/ starts with the signed latitude and
        // longitude; the altitude after them is ignored.
        static const QRegularExpression iso6709(QStringLiteral("^([+-][0-9.]+)([+-][0-9.]+)"));
        if (const QRegularExpressionMatch match = iso6709.match(tag("location")); match.hasMatch())
            ref.Position = {{match.captured(1).toDouble(), match.captured(2).toDouble()}};
        ref.PositionAsked = true;
        // Dimensions are always added but never asked, so they are checked only if shown.
        ref.Add(QStringLiteral("Dimensions"),
                QStringLiteral("%1x%2").arg(video.value(QStringLiteral("width")).toInt()).arg(video.value(QStringLiteral("height")).toInt()),
                false);
        const QStringList rate = video.value(QStringLiteral("avg_frame_rate")).toString().split(u'/');
        // avg_frame_rate is a fraction such as 30000/1001, which gives 29970 thousandths and
        // "29.970 fps"; a zero denominator, as in 0/0, adds no row.
        if (rate.size() == 2 && rate[1].toInt() != 0) {
            const auto millis = int64_t(std::llround(rate[0].toDouble() * 1000 / rate[1].toDouble()));
            ref.Add(QStringLiteral("Frame rate"),
                    QStringLiteral("%1.%2 fps").arg(millis / 1000).arg(millis % 1000, 3, 10, QLatin1Char('0')), false);
        }
    } else {
        // Each tag is looked up under its lowercased name, and the comment becomes required only
        // where the reader can hold one.
        for (const char* name : {"Title", "Artist", "Album", "Genre", "Comment"})
            if (const QString value = tag(QByteArray(name).toLower().constData()); !value.isEmpty())
                ref.Add(QLatin1String(name), value, qstrcmp(name, "Comment") != 0 || commentRead);
        if (const QString track = tag("track"); !track.isEmpty())
            ref.Add(QStringLiteral("Track"), track, true);
        if (const QString date = tag("date"); !date.isEmpty())
            ref.Add(QStringLiteral("Year"), date.left(4), true);
    }
    // The container's duration is always added and never required.
    ref.Add(QStringLiteral("Duration"), DurationRow(format.value(QStringLiteral("duration")).toString().toDouble()), false);
    if (!audio.isEmpty()) {
        // The audio rows are required only in pool 3; in other pools they need only agree when
        // shown.
        const bool audioPool = pool == 3;
        ref.Add(QStringLiteral("Codec"), audio.value(QStringLiteral("codec_name")).toString().toUpper(), audioPool);
        ref.Add(QStringLiteral("Sample rate"), audio.value(QStringLiteral("sample_rate")).toString() + QStringLiteral(" Hz"),
                audioPool);
        ref.Add(QStringLiteral("Channels"), QString::number(audio.value(QStringLiteral("channels")).toInt()), audioPool);
        QString bitRate = audio.value(QStringLiteral("bit_rate")).toString();
        // Without a bit rate on the stream, the container's is used; integer division gives kbps,
        // so 64000 becomes 64.
        if (bitRate.isEmpty())
            bitRate = format.value(QStringLiteral("bit_rate")).toString();
        ref.Add(QStringLiteral("Bitrate"), QString::number(bitRate.toLongLong() / 1000) + QStringLiteral(" kbps"), false);
    }
    return ref;
}

void ExpectAgreement(const TItemProperties& rows, const Reference& ref)
{
    // Every shown row must be known to the reference and equal to it after Comparable.
    for (qsizetype i = 0; i < rows.Names.size(); ++i) {
        const QString& name = rows.Names[i];
        if (!ref.Rows.contains(name)) {
            ADD_FAILURE() << name.toStdString() << " shown, which the tool does not know";
            continue;
        }
        EXPECT_EQ(Comparable(name, rows.Values[i]), ref.Rows.value(name)) << name.toStdString();
    }
    for (const QString& name : ref.Asked)
        EXPECT_TRUE(rows.Names.contains(name)) << name.toStdString() << " is held but not shown";
    // With no reference position, no GPS text may be shown at all.
    if (!ref.Position) {
        EXPECT_TRUE(rows.Gps.isEmpty());
        return;
    }
    if (!ref.PositionAsked)
        return;
    ASSERT_EQ(rows.Gps.size(), 2) << "the position is held but not shown";
    // The record keeps the position as 32-bit floats.
    EXPECT_NEAR(QLocale().toDouble(rows.Gps[0]), ref.Position->first, 1e-5);
    EXPECT_NEAR(QLocale().toDouble(rows.Gps[1]), ref.Position->second, 1e-5);
}

class PropertiesAgreementTest : public RealReadersFixture {};

TEST_F(PropertiesAgreementTest, EveryRowShownAgreesWithTheReferenceTools)
{
    // Skips, naming what is missing, unless every generating and reference tool is installed.
    if (const QString missing = gridreaderstest::MissingTool(
            {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe"), QStringLiteral("exiftool"), QStringLiteral("convert"),
             QStringLiteral("mid3v2"), QStringLiteral("metaflac"), QStringLiteral("vorbiscomment")});
        !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed";

    // A rating too, which the readers of the metadata tests leave aside.
    const QStringList camera = metadatatest::cameraTagArguments() << QStringLiteral("-IFD0:Rating=4");
    // Returns a file maker: convert draws a 64x48 gradient with its metadata stripped, then
    // exiftool writes the camera tags, so only those tags are in the file.
    auto picture = [&](const QStringList& convertOptions) {
        // camera is captured by reference; it outlives every maker because files is used only
        // within this test.
        return [&camera, convertOptions](const QString& path) {
            runTool(QStringLiteral("convert"), QStringList{QStringLiteral("-size"), QStringLiteral("64x48"),
                                                           QStringLiteral("gradient:red-blue"), QStringLiteral("-strip")} +
                                                   convertOptions + QStringList{path});
            runTool(QStringLiteral("exiftool"), QStringList(camera) << path);
        };
    };
    const QStringList frames{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc=size=64x48:rate=25:duration=2")};
    const QStringList tone{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3")};
    // Location, creation time and model tags for the videos, which MediaReference expects back
    // from ffprobe.
    const QStringList place{QStringLiteral("-metadata"), QStringLiteral("location=+48.8583+002.2945+035.000/"),
                            QStringLiteral("-metadata"), QStringLiteral("creation_time=2021-06-30T14:05:09.000000Z"),
                            QStringLiteral("-metadata"), QStringLiteral("model=Cam 9")};
    // ffmpeg writes a comment where the tag readers do not look for one (a
    // TXXX frame, a DESCRIPTION entry): each format's own tool adds it.
    QStringList tags;
    for (const char* tag : {"title=Song", "artist=Band", "album=Record", "genre=Jazz", "track=3", "date=2019"})
        tags << QStringLiteral("-metadata") << QLatin1String(tag);
    auto media = [](const QStringList& arguments, const QString& commentTool = QString(),
                    const QStringList& commentArguments = {}) {
        // Runs ffmpeg with the path last, then the comment tool if one is given, which must exit
        // with 0.
        return [=](const QString& path) {
            EXPECT_TRUE(Ffmpeg(arguments + QStringList{path}));
            if (!commentTool.isEmpty()) {
                EXPECT_EQ(avcodectest::RunTool(commentTool, commentArguments + QStringList{path}).exitCode, 0);
            }
        };
    };
    // Only the M4A file gets its comment from ffmpeg, and the reference does not require it there,
    // since commentRead is false for .m4a.
    const QStringList ffmpegComment{QStringLiteral("-metadata"), QStringLiteral("comment=Nice")};
    auto codec = [](const char* audioCodec, QStringList extra = {}) {
        return QStringList{QStringLiteral("-c:a"), QLatin1String(audioCodec)} + extra;
    };
    // -shortest ends the clip with the two-second video, before the three-second tone ends.
    const QStringList x264{QStringLiteral("-shortest"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                           QStringLiteral("-preset"), QStringLiteral("ultrafast")};
    const QStringList stereo{QStringLiteral("-ac"), QStringLiteral("2")};

    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool audio;
    } files[] = {
        {"photo.jpg", picture({QStringLiteral("-quality"), QStringLiteral("80")}), false},
        {"photo.tif", picture({QStringLiteral("-compress"), QStringLiteral("None")}), false},
        {"clip.mp4",
         media(frames + tone + x264 + codec("aac") + place +
               QStringList{QStringLiteral("-movflags"), QStringLiteral("+use_metadata_tags")}),
         false},
        {"clip.mkv", media(frames + tone + x264 + codec("libvorbis") + place), false},
        {"song.mp3",
         media(tone + stereo + codec("libmp3lame", {QStringLiteral("-b:a"), QStringLiteral("64k")}) + tags +
                   QStringList{QStringLiteral("-id3v2_version"), QStringLiteral("3")},
               QStringLiteral("mid3v2"), {QStringLiteral("--comment"), QStringLiteral("Nice")}),
         true},
        {"song.flac",
         media(tone + codec("flac") + tags, QStringLiteral("metaflac"), {QStringLiteral("--set-tag=COMMENT=Nice")}),
         true},
        {"song.m4a",
         media(tone + stereo + codec("aac", {QStringLiteral("-b:a"), QStringLiteral("64k")}) + tags + ffmpegComment),
         true},
        {"song.ogg",
         media(tone + codec("libvorbis") + tags, QStringLiteral("vorbiscomment"),
               {QStringLiteral("-a"), QStringLiteral("-t"), QStringLiteral("COMMENT=Nice")}),
         true},
    };
    for (const auto& file : files) {
        const QString name = QLatin1String(file.name);
        file.make(Path(name));
        ASSERT_TRUE(QFileInfo(Path(name)).size() > 0) << file.name;
        // Every file is read in pool 0, and audio files in pool 3 as well.
        std::vector<int8_t> kinds{0};
        if (file.audio)
            kinds.push_back(3);
        for (int8_t kind : kinds) {
            SCOPED_TRACE(std::string(file.name) + " in pool " + std::to_string(kind));
            TScanItem& item = Add(name, kind);
            const MediaInfoRecord* record = Read(item);
            ASSERT_NE(record, nullptr);
            const TItemProperties rows = Rows(item, *record);
            // In a failure's trace, so that a mismatch reads as the list does.
            SCOPED_TRACE(gridreaderstest::RowsText(rows).toStdString());
            const bool isPicture = name.endsWith(QStringLiteral(".jpg")) || name.endsWith(QStringLiteral(".tif"));
            ExpectAgreement(rows, isPicture ? PictureReference(Path(name))
                                            : MediaReference(Path(name), kind, !name.endsWith(QStringLiteral(".m4a"))));
            if (kind != 0) {
                // Reading in a pool other than 0 also marks the item's group information as
                // loaded.
                EXPECT_EQ(item.GroupState->InfoLoad.load(), kInfoLoaded);
            }
        }
    }
}

} // namespace
