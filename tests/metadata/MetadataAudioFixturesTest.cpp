#include "MetadataAudioTestSupport.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using metadatatest::mediaPath;
using metadatatest::runTool;
using metadatatest::toolValue;

// The tags ffprobe reads from the media fixtures; numbers follow the reader's
// own rules: a whole integer only ("3/12" gives no track, a full date no year).
TEST(MetadataAudioFixtures, AgreeWithFfprobe)
{
    struct Fixture {
        const char* name;
        uint16_t format;
    } fixtures[] = {{"tagged.mp3", FF_MP3}, {"tagged.flac", FF_FLAC}, {"tone.mp3", FF_MP3}, {"tone.flac", FF_FLAC}};
    for (const Fixture& f : fixtures) {
        const QString path = mediaPath(QString::fromLatin1(f.name));
        const QByteArray probe = runTool(QStringLiteral("ffprobe"),
                                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                          QStringLiteral("format_tags"), QStringLiteral("-of"), QStringLiteral("flat"), path});
        // Untagged fixtures print nothing.
        ASSERT_EQ(probe.isEmpty(), QByteArray(f.name).startsWith("tone")) << f.name;
        const auto tag = [&probe](const char* key) {
            QString value = toolValue(probe, QStringLiteral("format.tags.") + QString::fromLatin1(key));
            if (value.isEmpty())
                value = toolValue(probe, QStringLiteral("format.tags.") + QString::fromLatin1(key).toUpper());
            return value;
        };
        TMetadataAudio reader;
        ASSERT_EQ(reader.OpenFile(path, f.format), 0) << f.name;
        MediaInfoRecord record;
        EXPECT_EQ(reader.Read(0xFFFFFFFFu, record), 0) << f.name;
        const struct {
            const char* key;
            const QString& field;
            uint32_t bit;
        } texts[] = {{"title", record.Title, MI_TITLE},
                     {"artist", record.Artist, MI_ARTIST},
                     {"album", record.Album, MI_ALBUM},
                     {"genre", record.Genre, MI_GENRE}};
        for (const auto& t : texts) {
            if (!tag(t.key).isEmpty()) {
                EXPECT_TRUE(record.Available & t.bit) << f.name << ' ' << t.key;
                EXPECT_EQ(t.field, tag(t.key)) << f.name << ' ' << t.key;
            }
        }
        bool whole = false;
        const int track = tag("track").toInt(&whole);
        EXPECT_EQ(bool(record.Available & MI_TRACK), whole) << f.name;
        if (whole) {
            EXPECT_EQ(record.TrackNumber, track) << f.name;
        }
        const int year = tag("date").toInt(&whole);
        EXPECT_EQ(bool(record.Available & MI_YEAR), whole) << f.name;
        if (whole) {
            EXPECT_EQ(record.Year, year) << f.name;
        }
    }
}

} // namespace

namespace {

// The fields a reader fills, by their availability bits.
struct Fields {
    QString title, artist, album, genre, comment;
    std::optional<int> track, year;
};

enum class TagKind { Id3, Vorbis, Ape };

// "KEY=value" lines of mutagen-inspect (and "comment[i]: KEY=value" lines of
// metaflac --list), in the tool's order.
std::vector<std::pair<QString, QString>> toolEntries(const QByteArray& out)
{
    std::vector<std::pair<QString, QString>> entries;
    for (const QByteArray& raw : out.split('\n')) {
        QString line = QString::fromUtf8(raw);
        if (line.startsWith(u"    comment[")) {
            line = line.mid(line.indexOf(u':') + 2);
        } else if (line.startsWith(u"-") || line.startsWith(u" ")) {
            continue;
        }
        const qsizetype at = line.indexOf(u'=');
        if (at > 0)
            entries.emplace_back(line.left(at).toUpper(), line.mid(at + 1));
    }
    return entries;
}

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// What the reader must find where the tool shows these entries: ID3 and APE
// keep the last value (the tool shows one), Vorbis comments the first; a
// number is taken only when the whole text is one ("5/12" gives no track, a
// full date no year).
Fields expectedFromTool(const std::vector<std::pair<QString, QString>>& entries, TagKind kind)
{
    struct Key {
        const char* id3;
        const char* vorbis;
        const char* ape;
        QString Fields::*text;
        std::optional<int> Fields::*number;
    };
    static const Key keys[] = {
        {"TIT2", "TITLE", "TITLE", &Fields::title, nullptr},
        {"TPE1", "ARTIST", "ARTIST", &Fields::artist, nullptr},
        {"TALB", "ALBUM", "ALBUM", &Fields::album, nullptr},
        {"TCON", "GENRE", "GENRE", &Fields::genre, nullptr},
        {"COMM", "COMMENT", "COMMENT", &Fields::comment, nullptr},
        {"TRCK", "TRACKNUMBER", "TRACK", nullptr, &Fields::track},
        {"TDRC", "DATE", "YEAR", nullptr, &Fields::year},
    };
    Fields fields;
    for (const Key& key : keys) {
        const char* name = kind == TagKind::Id3 ? key.id3 : kind == TagKind::Vorbis ? key.vorbis : key.ape;
        bool taken = false;
        for (const auto& [k, v] : entries) {
            if (k != QLatin1String(name) || (taken && kind == TagKind::Vorbis))
                continue;
            // mutagen shows a comment frame as description=language=text.
            const QString value = kind == TagKind::Id3 && key.text == &Fields::comment ? v.section(u'=', 2) : v;
            if (key.text) {
                fields.*key.text = value;
                taken = true;
            } else if (const auto number = wholeNumber(value)) {
                fields.*key.number = number;
                taken = true;
            }
        }
    }
    return fields;
}

Fields readerFields(const MediaInfoRecord& record)
{
    Fields fields;
    const auto text = [&](QString Fields::*field, const QString& value, uint32_t bit) {
        fields.*field = (record.Available & bit) ? value : QString();
    };
    text(&Fields::title, record.Title, MI_TITLE);
    text(&Fields::artist, record.Artist, MI_ARTIST);
    text(&Fields::album, record.Album, MI_ALBUM);
    text(&Fields::genre, record.Genre, MI_GENRE);
    text(&Fields::comment, record.Comment, MI_COMMENT);
    if (record.Available & MI_TRACK)
        fields.track = record.TrackNumber;
    if (record.Available & MI_YEAR)
        fields.year = record.Year;
    return fields;
}

void expectSame(const Fields& read, const Fields& expected)
{
    EXPECT_EQ(read.title.toStdString(), expected.title.toStdString());
    EXPECT_EQ(read.artist.toStdString(), expected.artist.toStdString());
    EXPECT_EQ(read.album.toStdString(), expected.album.toStdString());
    EXPECT_EQ(read.genre.toStdString(), expected.genre.toStdString());
    EXPECT_EQ(read.comment.toStdString(), expected.comment.toStdString());
    EXPECT_EQ(read.track, expected.track);
    EXPECT_EQ(read.year, expected.year);
}

// The cover's pixels against what convert decodes from the picture file that
// was embedded: 24-bit whatever the picture's own depth, palettes included.
void expectCoverLike(const MediaInfoRecord& record, const char* pictureFile)
{
    ASSERT_TRUE(record.Cover) << pictureFile;
    ASSERT_TRUE(record.Available & MI_COVER) << pictureFile;
    const TBitmapEx& cover = *record.Cover;
    EXPECT_TRUE(cover.PixelFormat() == pf24bit || cover.PixelFormat() == pf32bit) << pictureFile;
    const QString path = mediaPath(QString::fromLatin1(pictureFile));
    const QByteArray size = runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
    ASSERT_EQ(QString::fromLatin1(size), QStringLiteral("%1 %2").arg(cover.Width()).arg(cover.Height())) << pictureFile;
    const QByteArray rgb = runTool(QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    ASSERT_EQ(rgb.size(), cover.Width() * cover.Height() * 3) << pictureFile;
    const int bytesPerPixel = cover.PixelFormat() == pf32bit ? 4 : 3;
    int differing = 0;
    for (int y = 0; y < cover.Height(); ++y) {
        const uint8_t* row = cover.ScanLine(y);
        for (int x = 0; x < cover.Width(); ++x) {
            const uint8_t* px = row + x * bytesPerPixel;
            const char* want = rgb.constData() + (y * cover.Width() + x) * 3;
            differing += px[2] != uint8_t(want[0]) || px[1] != uint8_t(want[1]) || px[0] != uint8_t(want[2]);
        }
    }
    EXPECT_EQ(differing, 0) << pictureFile;
}

// The fixtures of make-audio-tag-fixtures.sh, tagged by mutagen, metaflac,
// vorbiscomment, opusenc, wavpack and mpcenc, against what mutagen-inspect
// (and metaflac --list for FLAC) shows. Where the reader's own rules depart
// from the tool, the row says what the reader finds instead.
TEST(MetadataAudioFixtures, AgreeWithTaggingTools)
{
    struct Fixture {
        const char* name;
        uint16_t format;
        TagKind kind;
        int32_t result;
        const char* cover;
        std::function<void(Fields&)> ownRules;
    };
    const auto none = [](Fields&) {};
    const Fixture fixtures[] = {
        {"id3v1.mp3", FF_MP3, TagKind::Id3, 0, nullptr, none},
        {"id3v11.mp3", FF_MP3, TagKind::Id3, 0, nullptr, none},
        {"id3v22.mp3", FF_MP3, TagKind::Id3, 0, "cover-back.png", none},
        // A front cover (type 3) replaces the back cover before it.
        {"id3v23.mp3", FF_MP3, TagKind::Id3, 0, "cover-front.jpg", none},
        {"id3v23-unsync.mp3", FF_MP3, TagKind::Id3, 0, "cover-front.jpg", none},
        // An extended header: the ID3v1 tag is read in its place, without
        // its track byte; its comment is the empty text.
        {"id3v23-ext.mp3", FF_MP3, TagKind::Id3, 0, nullptr,
         [](Fields& f) {
             f.comment.clear();
             f.track.reset();
         }},
        // A compressed frame reads as the empty text.
        {"id3v23-compressed.mp3", FF_MP3, TagKind::Id3, 0, nullptr, [](Fields& f) { f.title.clear(); }},
        {"id3v24-frames.mp3", FF_MP3, TagKind::Id3, 0, nullptr, [](Fields& f) { f.title.clear(); }},
        // Letters right after a genre reference are the genre.
        {"id3v24.mp3", FF_MP3, TagKind::Id3, 0, "cover-palette.png",
         [](Fields& f) { f.genre = QStringLiteral("Eurodisco"); }},
        // The walk stops after 52 frames: the album is the 60th.
        {"id3v24-60frames.mp3", FF_MP3, TagKind::Id3, 1, nullptr, [](Fields& f) { f.album.clear(); }},
        // Vorbis genres stay unresolved and the first of two entries wins.
        {"tagged-metaflac.flac", FF_FLAC, TagKind::Vorbis, 0, "cover-palette.png", none},
        {"tagged-vorbis.ogg", FF_OGG, TagKind::Vorbis, 0, "cover-front.jpg", none},
        {"tagged-opus.opus", FF_OPUS, TagKind::Vorbis, 0, "cover-front.jpg", none},
        // The last of two APE items wins, as the tool shows.
        {"tagged-monkey.ape", FF_APE, TagKind::Ape, 0, "cover-palette.png", none},
        {"tagged-wavpack.wv", FF_WAVPACK, TagKind::Ape, 0, "cover-front.jpg", none},
        {"tagged-musepack.mpc", FF_MPC, TagKind::Ape, 0, nullptr, none},
        // A tag with a footer and no header is not read.
        {"tagged-musepack-footer.mpc", FF_MPC, TagKind::Ape, 0, nullptr, [](Fields& f) { f = Fields(); }},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const QString path = mediaPath(QString::fromLatin1(f.name));
        const QByteArray inspected = runTool(QStringLiteral("mutagen-inspect"), {path});
        ASSERT_FALSE(inspected.isEmpty());
        Fields expected = expectedFromTool(toolEntries(inspected), f.kind);
        if (f.format == FF_FLAC) {
            const Fields listed = expectedFromTool(
                toolEntries(runTool(QStringLiteral("metaflac"), {QStringLiteral("--list"), path})), TagKind::Vorbis);
            expectSame(listed, expected);
        }
        f.ownRules(expected);
        TMetadataAudio reader;
        ASSERT_EQ(reader.OpenFile(path, f.format), 0);
        MediaInfoRecord record;
        EXPECT_EQ(reader.Read(0xFFFFFFFFu, record), f.result);
        expectSame(readerFields(record), expected);
        if (f.cover) {
            expectCoverLike(record, f.cover);
        } else {
            EXPECT_FALSE(record.Cover);
            EXPECT_FALSE(record.Available & MI_COVER);
        }
    }
}

} // namespace
