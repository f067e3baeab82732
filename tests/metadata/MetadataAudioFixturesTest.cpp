#include "MetadataAudioTestSupport.h"

#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <QTemporaryDir>

#include <algorithm>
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

// A tag of the file or of its first stream in ffprobe's flat output, the
// key in any case.
QString probedTag(const QByteArray& out, const QString& key)
{
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype at = line.indexOf(u'=');
        const QString name = line.left(at);
        if (at < 0 || !(name.startsWith(u"format.tags.") || name.startsWith(u"streams.stream.0.tags."))
            || name.section(u'.', -1).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(at + 1);
        if (value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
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
    // No cover here has alpha.
    EXPECT_EQ(cover.PixelFormat(), pf24bit) << pictureFile;
    const QString path = mediaPath(QString::fromLatin1(pictureFile));
    const QByteArray size = runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
    ASSERT_EQ(QString::fromLatin1(size), QStringLiteral("%1 %2").arg(cover.Width()).arg(cover.Height())) << pictureFile;
    const QByteArray rgb = runTool(QStringLiteral("convert"), {path, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")});
    ASSERT_EQ(rgb.size(), cover.Width() * cover.Height() * 3) << pictureFile;
    const int bytesPerPixel = 3;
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

struct Fixture {
    const char* name;
    uint16_t format;
    TagKind kind;
    int32_t result;
    const char* cover;
    // The reader's own rules where they depart from the tools.
    std::function<void(Fields&)> ownRules;
};

// The fixtures of make-audio-tag-fixtures.sh, tagged by mutagen, metaflac,
// vorbiscomment, opusenc, wavpack and mpcenc. Where the reader's own rules
// depart from what the tools show, the row says what the reader finds.
const std::vector<Fixture>& taggedFixtures()
{
    const auto none = [](Fields&) {};
    static const std::vector<Fixture> fixtures = {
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
        {"tagged-monkey.ape", FF_APE, TagKind::Ape, 0, "cover.gif", none},
        {"tagged-wavpack.wv", FF_WAVPACK, TagKind::Ape, 0, "cover-front.jpg", none},
        {"tagged-musepack.mpc", FF_MPC, TagKind::Ape, 0, nullptr, none},
        // A tag with a footer and no header is not read.
        {"tagged-musepack-footer.mpc", FF_MPC, TagKind::Ape, 0, nullptr, [](Fields& f) { f = Fields(); }},
    };
    return fixtures;
}

// Fields against what mutagen-inspect (and metaflac --list for FLAC) shows,
// titles and albums against ffprobe, covers against convert's pixels.
TEST(MetadataAudioFixtures, AgreeWithTaggingTools)
{
    for (const Fixture& f : taggedFixtures()) {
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
        const Fields read = readerFields(record);
        expectSame(read, expected);
        // ffprobe opens no Monkey's Audio file without audio frames, and it
        // steps over an ID3v2.3 frame by its stored bytes, where the writers
        // of tags unsynchronised as a whole count the restored ones (as
        // mutagen reads them): it finds the title alone.
        if (f.format != FF_APE && QByteArrayView(f.name) != "id3v23-unsync.mp3") {
            const QByteArray probe = runTool(QStringLiteral("ffprobe"),
                                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("format_tags:stream_tags"), QStringLiteral("-of"),
                                              QStringLiteral("flat"), path});
            Fields probed;
            probed.title = probedTag(probe, QStringLiteral("title"));
            probed.album = probedTag(probe, QStringLiteral("album"));
            f.ownRules(probed);
            EXPECT_EQ(read.title.toStdString(), probed.title.toStdString());
            EXPECT_EQ(read.album.toStdString(), probed.album.toStdString());
        }
        if (f.cover) {
            expectCoverLike(record, f.cover);
        } else {
            EXPECT_FALSE(record.Cover);
            EXPECT_FALSE(record.Available & MI_COVER);
        }
    }
}


// Format keys are ASCII: the fixtures' "title", "Artist" (Vorbis, Opus) and
// "Title" (APE) keys match under a Turkish locale as anywhere else.
TEST(MetadataAudioFixtures, KeysMatchUnderTurkishLocale)
{
    audiotest::TurkishLocale turkish;
    ASSERT_TRUE(turkish.active());
    for (const Fixture& f : taggedFixtures()) {
        if (f.kind == TagKind::Id3 || QByteArray(f.name).contains("footer"))
            continue;
        SCOPED_TRACE(f.name);
        TMetadataAudio reader;
        ASSERT_EQ(reader.OpenFile(mediaPath(QString::fromLatin1(f.name)), f.format), 0);
        MediaInfoRecord record;
        EXPECT_EQ(reader.Read(0xFFFFFFFFu, record), 0);
        constexpr uint32_t texts = MI_TITLE | MI_ARTIST;
        EXPECT_EQ(record.Available & texts, texts);
        EXPECT_FALSE(record.Title.isEmpty());
    }
}

// A tag larger than the 1 MiB window, written by mutagen: the frames before
// the one that passes the window are kept, the rest is not read, and a
// warning says why.
TEST(MetadataAudioFixtures, TagLargerThanTheWindow)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/large.mp3");
    const QString script = QStringLiteral(
        "import shutil, sys\n"
        "import mutagen.id3 as I\n"
        "shutil.copy(sys.argv[1], sys.argv[2])\n"
        "t = I.ID3()\n"
        "t.add(I.TIT2(encoding=3, text='Before the window'))\n"
        "t.add(I.TPE1(encoding=3, text='Also before'))\n"
        "t.add(I.TALB(encoding=0, text='x' * 1100000))\n"
        "t.add(I.TCON(encoding=0, text='Jazz'))\n"
        "t.save(sys.argv[2], v1=0, v2_version=4)\n");
    runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, mediaPath(QStringLiteral("id3v1.mp3")), path});
    ASSERT_TRUE(QFile::exists(path));
    const auto entries = toolEntries(runTool(QStringLiteral("mutagen-inspect"), {path}));
    Fields expected = expectedFromTool(entries, TagKind::Id3);
    ASSERT_EQ(expected.genre, "Jazz");
    ASSERT_EQ(expected.album.size(), 1100000);
    // The album frame passes the window; it and the genre behind it are not read.
    expected.album.clear();
    expected.genre.clear();

    zt::test::LogCapture log;
    TMetadataAudio reader;
    ASSERT_EQ(reader.OpenFile(path, FF_MP3), 0);
    MediaInfoRecord record;
    EXPECT_EQ(reader.Read(0xFFFFFFFFu, record), 4);
    expectSame(readerFields(record), expected);
    EXPECT_EQ(log.count(QStringLiteral("Thumbnail extraction failed! Mapping too small")), 1);
}

// Mutants of the tool-made fixtures: every result is one the reader
// documents, and nothing crashes, reads outside the file or loops.
TEST(MetadataAudioFixtures, Mutants)
{
    zt::test::LogCapture log(0); // the mutants log a lot; keep it to errors
    audiotest::AudioFiles files;
    uint64_t seed = 41000;
    for (const Fixture& f : taggedFixtures()) {
        const QString name = QString::fromLatin1(f.name);
        zt::test::RunMutants(name, metadatatest::mediaBytes(name), 150, seed, [&](const uint8_t* data, size_t size) {
            if (size == 0)
                return;
            MediaInfoRecord record;
            const int32_t result = files
                                       .read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), f.format,
                                             record, 0xFFFFFFFFu, name)
                                       .result;
            // The results each format's reader documents.
            const std::vector<int32_t> results = f.format == FF_MP3 ? std::vector<int32_t>{0, 1, 2, 4}
                : f.format == FF_FLAC                               ? std::vector<int32_t>{0, 1, 3, 4}
                : f.kind == TagKind::Vorbis                         ? std::vector<int32_t>{0, 3, 4}
                                                                    : std::vector<int32_t>{0, 1};
            EXPECT_NE(std::find(results.begin(), results.end(), result), results.end()) << result;
            if (record.Cover) {
                EXPECT_TRUE(record.Cover->PixelFormat() == pf24bit || record.Cover->PixelFormat() == pf32bit);
            }
        });
        seed += 1000;
    }
}

} // namespace
