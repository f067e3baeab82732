#include "MetadataAudioTestSupport.h"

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
