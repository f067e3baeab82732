/*
 * Tests the Vorbis comment reader and the FLAC and Ogg paths that lead to it. Small builders
 * assemble comment blocks, FLAC picture structures, FLAC metadata blocks and Ogg pages byte by
 * byte. The table tests feed comment blocks straight to ReadVorbisComments. The file tests write
 * whole FLAC or Ogg files through AudioFiles and check the result code, the Available bits and how
 * often one warning was logged. A last test reads mutated copies of one FLAC and one Ogg file and
 * only asks that the result stays among the codes the other tests see.
 */
#include "MetadataAudioTestSupport.h"

#include "decode/BitmapExMemory.h"
#include "foundation/Base64.h"
#include "metadata/MetadataAudioVorbis.h"
#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <optional>
#include <vector>

namespace {

using namespace audiotest;
using metadatatest::mediaBytes;

// Lays out a Vorbis comment block: the vendor length (little-endian), the vendor bytes, the entry
// count (little-endian), then each entry as its length and bytes. With the default six-byte vendor
// the count sits at offset 10 (4 + 6), which the "count above the entries" case overwrites.
QByteArray vorbisBlock(const std::vector<QByteArray>& entries, const QByteArray& vendor = "vendor")
{
    QByteArray b = le32(uint32_t(vendor.size())) + vendor + le32(uint32_t(entries.size()));
    for (const QByteArray& e : entries)
        b += le32(uint32_t(e.size())) + e;
    return b;
}

// Builds a FLAC picture structure from big-endian fields: picture type, MIME length and text, a
// four-byte description, width 1, height 1, depth 24, zero colours, then the data length and data.
// The width and height fields do not have to match the real image.
QByteArray pictureStructure(uint32_t type, const QByteArray& picture, const QByteArray& mime = "image/png")
{
    return be32(type) + be32(uint32_t(mime.size())) + mime + be32(4) + "desc" + be32(1) + be32(1) + be32(24) + be32(0)
        + be32(uint32_t(picture.size())) + picture;
}

// Carries the picture structure inside a comment entry, Base64-encoded under the
// METADATA_BLOCK_PICTURE key, which is how Ogg streams hold pictures.
QByteArray pictureEntry(uint32_t type, const QByteArray& picture, const QByteArray& mime = "image/png")
{
    const QByteArray s = pictureStructure(type, picture, mime);
    return "METADATA_BLOCK_PICTURE=" + Base64EncodeBuffer(s.constData(), int32_t(s.size()));
}

struct FlacBlock {
    uint8_t type;
    QByteArray data;
};

// Writes "fLaC", then each block as a type byte, a 24-bit big-endian length and the data. The 0x80
// bit is set on the type byte of the last block only. A 34-byte block gets the length bytes 0x00
// 0x00 0x22. The audio filler comes after the last block.
QByteArray flacFile(const std::vector<FlacBlock>& blocks, int audio = 400)
{
    QByteArray f("fLaC");
    for (size_t i = 0; i < blocks.size(); ++i) {
        const uint32_t length = uint32_t(blocks[i].data.size());
        f += char(blocks[i].type | (i + 1 == blocks.size() ? 0x80 : 0));
        f += char(length >> 16);
        f += char(length >> 8);
        f += char(length);
        f += blocks[i].data;
    }
    return f + QByteArray(audio, char(0xAA));
}

QByteArray streamInfo()
{
    // STREAMINFO is 34 bytes long. Its contents are never checked here.
    return QByteArray(34, char(1));
}

// Ogg pages of `packets` laced in a row, at most `segmentsPerPage` lacing
// values a page.
QByteArray oggPages(const std::vector<QByteArray>& packets, int segmentsPerPage, uint32_t& sequence)
{
    std::vector<uint8_t> lacing;
    QByteArray body;
    for (const QByteArray& packet : packets) {
        // Each packet is laced as 255-valued entries plus a final one below 255. A 600-byte packet
        // gives 255, 255, 90. A packet of exactly 255 bytes gives 255, 0, so the reader still sees
        // where the packet ends.
        for (qsizetype left = packet.size();; left -= 255) {
            lacing.push_back(uint8_t(left >= 255 ? 255 : left));
            if (left < 255)
                break;
        }
        body += packet;
    }
    QByteArray out;
    size_t at = 0;
    qsizetype bodyAt = 0;
    while (at < lacing.size()) {
        // A page takes at most segmentsPerPage lacing values. With 2, that 600-byte packet spans
        // two pages.
        const size_t count = std::min(lacing.size() - at, size_t(segmentsPerPage));
        QByteArray header("OggS");
        header += char(0);
        header += char(0);
        // After "OggS" come version 0 and header type 0, then an eight-byte zero granule position,
        // serial number 1, the running page sequence number and a zero checksum field.
        header += QByteArray(8, 0) + le32(1) + le32(sequence++) + le32(0);
        header += char(count);
        // A page's payload size is the sum of its lacing values, so the body is cut in step with
        // the lacing table.
        qsizetype payload = 0;
        for (size_t i = 0; i < count; ++i) {
            header += char(lacing[at + i]);
            payload += lacing[at + i];
        }
        out += header + body.mid(bodyAt, payload);
        bodyAt += payload;
        at += count;
    }
    return out;
}

// An Ogg stream as an encoder writes it: the first packet alone on the first
// page, the header packets from the next page on, audio pages after them.
QByteArray oggFile(const std::vector<QByteArray>& packets, int segmentsPerPage = 255)
{
    uint32_t sequence = 0;
    // The first packet goes alone on the first page. The rest share pages at segmentsPerPage. A
    // 100-byte audio packet follows on its own page. The shared sequence counter keeps page
    // numbers running across all three calls.
    QByteArray out = oggPages({packets.front()}, 255, sequence);
    out += oggPages(std::vector<QByteArray>(packets.begin() + 1, packets.end()), segmentsPerPage, sequence);
    return out + oggPages({QByteArray(100, char(0x5A))}, 255, sequence);
}

QByteArray vorbisIdentification()
{
    // Identification packet: type byte 1, "vorbis", then 23 filler bytes.
    return QByteArray("\x01vorbis", 7) + QByteArray(23, char(2));
}

// Each case reads one block with every field requested. "entry length huge" still returns 0
// because the declared count is 1, so the length and byte appended after the only entry are never
// reached. "count above the entries" claims 5 entries but holds 1, so it fails with 4 and keeps
// the title. The UTF-8 case is 12 bytes: "TITLE=", "caf", the two UTF-8 bytes of é and one NUL,
// which must not reach the title.
TEST(MetadataAudioVorbis, CommentBlocks)
{
    struct Case {
        const char* name;
        QByteArray block;
        int32_t result;
        uint32_t available;
        QString title;
        QString artist;
        int year;
    } cases[] = {
        {"title=Song", vorbisBlock({"title=Song"}), 0, MI_TITLE, "Song", "", 0},
        {"value with =", vorbisBlock({"Title=A=B"}), 0, MI_TITLE, "A=B", "", 0},
        {"first artist kept", vorbisBlock({"ARTIST=one", "ARTIST=two"}), 0, MI_ARTIST, "", "one", 0},
        {"first convertible date", vorbisBlock({"DATE=2004-05-01", "DATE=2004", "DATE=1999"}), 0, MI_YEAR, "", "",
            2004},
        {"no entries", vorbisBlock({}), 0, 0, "", "", 0},
        {"entry without =", vorbisBlock({"TITLE", "ARTIST=a"}), 0, MI_ARTIST, "", "a", 0},
        {"UTF-8 and trailing NULs", vorbisBlock({QByteArray("TITLE=caf\xC3\xA9\0", 12)}), 0, MI_TITLE,
            QString::fromUtf8("café"), "", 0},
        {"101 entries", vorbisBlock(std::vector<QByteArray>(101, "TITLE=x")), 3, 0, "", "", 0},
        {"vendor past the block", le32(1000) + "v", 4, 0, "", "", 0},
        {"count past the block", le32(2) + "ve", 4, 0, "", "", 0},
        {"entry past the block, first kept", vorbisBlock({"TITLE=kept", "ARTIST=x"}).chopped(1), 4, MI_TITLE, "kept",
            "", 0},
        {"count above the entries", vorbisBlock({"TITLE=kept"}).replace(10, 4, le32(5)), 4, MI_TITLE, "kept", "", 0},
        {"entry length huge", vorbisBlock({"TITLE=kept"}) + le32(0xFFFFFFFFu) + "x", 0, MI_TITLE, "kept", "", 0},
    };
    for (const Case& c : cases) {
        MediaInfoRecord record;
        EXPECT_EQ(ReadVorbisComments(reinterpret_cast<const uint8_t*>(c.block.constData()), size_t(c.block.size()),
                      0xFFFFFFFFu, record),
            c.result)
            << c.name;
        EXPECT_EQ(record.Available, c.available) << c.name;
        EXPECT_EQ(record.Title, c.title) << c.name;
        EXPECT_EQ(record.Artist, c.artist) << c.name;
        EXPECT_EQ(record.Year, c.year) << c.name;
    }
}

TEST(MetadataAudioVorbis, FieldsAndLocale)
{
    // The Turkish C locale is active during the read, so key matching that relied on locale-aware
    // casing would miss lower-case keys such as "title". The test first checks active(), which
    // confirms that towupper really maps i to dotted capital I.
    std::optional<TurkishLocale> turkish(std::in_place);
    ASSERT_TRUE(turkish->active());
    const QByteArray block = vorbisBlock({"title=t", "album=a", "artist=r", "genre=(17)", "comment=c",
        "tracknumber=5/12", "TRACKNUMBER=07", "date=2004", "other=x"});
    MediaInfoRecord record;
    // The album is filled in beforehand with MI_ALBUM set, and it is expected to survive the
    // album=a entry.
    record.Album = "held";
    record.Available = MI_ALBUM;
    EXPECT_EQ(ReadVorbisComments(
                  reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), 0xFFFFFFFFu, record),
        0);
    // The locale is dropped right after the read, so only the read itself runs under Turkish
    // rules.
    turkish.reset();
    EXPECT_EQ(record.Title, "t");
    EXPECT_EQ(record.Album, "held");
    EXPECT_EQ(record.Artist, "r");
    EXPECT_EQ(record.Genre, "(17)");
    EXPECT_EQ(record.Comment, "c");
    // The track number 7 comes from the later "TRACKNUMBER=07" rather than "5/12". The "other=x"
    // entry sets no bit.
    EXPECT_EQ(record.TrackNumber, 7);
    EXPECT_EQ(record.Year, 2004);
    EXPECT_EQ(record.Available, uint32_t(MI_TITLE | MI_ALBUM | MI_ARTIST | MI_GENRE | MI_COMMENT | MI_TRACK | MI_YEAR));

    // Only what is asked for.
    MediaInfoRecord coverOnly;
    // Only MI_COVER is requested and the block holds no picture entry, so no field is filled even
    // though seven known keys are present.
    ReadVorbisComments(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), MI_COVER, coverOnly);
    EXPECT_EQ(coverOnly.Available, 0u);
}

TEST(MetadataAudioVorbis, Pictures)
{
    // The expected bitmaps are decoded directly from the same files, and only width and height are
    // compared. The cases show that a type-3 picture wins over a type-0 one in either order. An
    // unsupported MIME type or text that is not Base64 gives no cover. A later type-3 picture that
    // is damaged or one byte short leaves the earlier type-0 picture in place.
    const QByteArray png = mediaBytes("picture.png");
    const QByteArray jpeg = mediaBytes("photo.jpg");
    TBitmapEx pngBitmap, jpegBitmap;
    ASSERT_NE(LoadBitmapFromMemory(pngBitmap, reinterpret_cast<const uint8_t*>(png.data()), png.size(), 0), 0);
    ASSERT_NE(LoadBitmapFromMemory(jpegBitmap, reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), 0), 0);
    QByteArray cut = pictureStructure(3, jpeg, "image/jpeg");
    // Dropping the last byte makes the declared data length reach one byte past the end of the
    // structure.
    cut.chop(1);
    struct Case {
        const char* name;
        std::vector<QByteArray> entries;
        const TBitmapEx* expected;
    } cases[] = {
        {"type 0 then 3", {pictureEntry(0, png), pictureEntry(3, jpeg, "image/jpeg")}, &jpegBitmap},
        {"type 3 then 0", {pictureEntry(3, png), pictureEntry(0, jpeg, "image/jpeg")}, &pngBitmap},
        {"webp", {pictureEntry(3, png, "image/webp")}, nullptr},
        {"damaged later picture keeps the first", {pictureEntry(0, png), pictureEntry(3, png.left(50))}, &pngBitmap},
        {"data length past the structure",
            {pictureEntry(0, png),
                "METADATA_BLOCK_PICTURE=" + Base64EncodeBuffer(cut.constData(), int32_t(cut.size()))},
            &pngBitmap},
        {"not Base64", {"METADATA_BLOCK_PICTURE=!!!"}, nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray block = vorbisBlock(c.entries);
        MediaInfoRecord record;
        EXPECT_EQ(ReadVorbisComments(
                      reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size()), 0xFFFFFFFFu, record),
            0)
            << c.name;
        ASSERT_EQ(bool(record.Cover), c.expected != nullptr) << c.name;
        EXPECT_EQ(bool(record.Available & MI_COVER), c.expected != nullptr) << c.name;
        if (c.expected) {
            EXPECT_EQ(record.Cover->Width(), c.expected->Width()) << c.name;
            EXPECT_EQ(record.Cover->Height(), c.expected->Height()) << c.name;
        }
    }
}

TEST(MetadataAudioVorbis, FlacFiles)
{
    AudioFiles files;
    zt::test::LogCapture log;
    const QByteArray png = mediaBytes("picture.png");
    // At 1100000 bytes, this block is larger than the 1048576-byte mark the window cases are built
    // around.
    const QByteArray big(1100000, 'p');
    // The sizes add up as 4 ("fLaC") + 38 (STREAMINFO header and body) + 4 (this block's header) +
    // the filler. That puts the next block header at offset 1048574, so its four bytes straddle
    // offset 1048576.
    const QByteArray filler(1048576 - 4 - 38 - 4 - 2, 'f');
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t result;
        uint32_t available;
        int warnings;
    } cases[] = {
        {"STREAMINFO last: nothing read", flacFile({{0, streamInfo()}}) + vorbisBlock({"TITLE=x"}), 0, 0, 0},
        {"comment and picture",
            flacFile({{0, streamInfo()}, {4, vorbisBlock({"TITLE=t"})}, {6, pictureStructure(3, png)},
                {1, QByteArray(8, 0)}}),
            0, MI_TITLE | MI_COVER, 0},
        {"not FLAC", QByteArray("fLaX") + QByteArray(400, 0), 1, 0, 0},
        {"101 comments", flacFile({{0, streamInfo()}, {4, vorbisBlock(std::vector<QByteArray>(101, "TITLE=x"))}}), 3, 0,
            0},
        {"picture larger than the window",
            flacFile({{0, streamInfo()}, {4, vorbisBlock({"TITLE=t"})}, {6, big}, {1, QByteArray(8, 0)}}), 4, MI_TITLE,
            2},
        {"block header across the window end",
            flacFile({{0, streamInfo()}, {1, filler}, {4, vorbisBlock({"TITLE=t"})}}), 4, 0, 1},
        {"comment block past the window", flacFile({{0, streamInfo()}, {4, vorbisBlock({"TITLE=t"}) + big}}), 4, 0, 1},
    };
    for (const Case& c : cases) {
        // The log capture spans every case, so the warnings for one case are counted as the growth
        // of one message.
        const qsizetype before = log.count(QStringLiteral("Thumbnail extraction failed!"));
        MediaInfoRecord record;
        EXPECT_EQ(files.read(c.bytes, FF_FLAC, record, 0xFFFFFFFFu, "a.flac").result, c.result) << c.name;
        EXPECT_EQ(record.Available, c.available) << c.name;
        EXPECT_EQ(log.count(QStringLiteral("Thumbnail extraction failed!")) - before, c.warnings) << c.name;
    }
}

TEST(MetadataAudioVorbis, OggFiles)
{
    AudioFiles files;
    zt::test::LogCapture log;
    const QByteArray png = mediaBytes("picture.png");
    // The comment packet is type byte 3, "vorbis", the block, then a framing byte 1.
    const QByteArray comments
        = QByteArray("\x03vorbis", 7) + vorbisBlock({"TITLE=t", pictureEntry(3, png), "ARTIST=a"}) + char(1);
    std::vector<QByteArray> twelve(12, QByteArray(30, 'x'));
    std::vector<QByteArray> lateComment = twelve;
    lateComment.push_back(comments);
    // With one lacing value per page, each 30-byte packet fills one page. In eleventh, the comment
    // packet starts on the 11th page. In lateComment it starts on the 13th, which is past the
    // first 11 pages. Neither of them opens with an identification packet.
    std::vector<QByteArray> eleventh(10, QByteArray(30, 'x'));
    eleventh.push_back(comments);
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t result;
        uint32_t available;
        int warnings;
    } cases[] = {
        {"one page", oggFile({vorbisIdentification(), comments}), 0, MI_TITLE | MI_ARTIST | MI_COVER, 0},
        {"comment over pages", oggFile({vorbisIdentification(), comments}, 2), 0, MI_TITLE | MI_ARTIST | MI_COVER, 0},
        {"Opus", oggFile({QByteArray("OpusHead") + QByteArray(11, 1), "OpusTags" + vorbisBlock({"title=o"})}), 0,
            MI_TITLE, 0},
        {"comment on the 11th page", oggFile(eleventh, 1), 0, MI_TITLE | MI_ARTIST | MI_COVER, 0},
        {"no comment in 11 pages", oggFile(lateComment, 1), 0, 0, 0},
        {"not Ogg", QByteArray("OggX") + QByteArray(400, 0), 3, 0, 0},
        {"page past the window", oggFile({vorbisIdentification(), comments + QByteArray(1400000, 0)}), 4, 0, 1},
        {"cut header", oggFile({vorbisIdentification(), comments}).left(40), 4, 0, 1},
    };
    // In "cut header", the first page is 27 fixed header bytes + 1 lacing byte + 30 bytes of
    // packet = 58, so keeping 40 bytes cuts inside that first page.
    for (const Case& c : cases) {
        const qsizetype before = log.count(QStringLiteral("Mapping too small!"));
        MediaInfoRecord record;
        EXPECT_EQ(files.read(c.bytes, FF_OGG, record, 0xFFFFFFFFu, "a.ogg").result, c.result) << c.name;
        EXPECT_EQ(record.Available, c.available) << c.name;
        EXPECT_EQ(log.count(QStringLiteral("Mapping too small!")) - before, c.warnings) << c.name;
    }
}

TEST(MetadataAudioVorbis, Mutants)
{
    AudioFiles files;
    const QByteArray png = mediaBytes("picture.png");
    const QByteArray block = vorbisBlock({"TITLE=t", "DATE=2001", pictureEntry(0, png), "ARTIST=a"});
    struct Fixture {
        QByteArray bytes;
        uint16_t format;
        const char* name;
    } fixtures[] = {
        {flacFile({{0, streamInfo()}, {4, block}, {6, pictureStructure(3, png)}}), FF_FLAC, "a.flac"},
        {oggFile({vorbisIdentification(), QByteArray("\x03vorbis", 7) + block}, 3), FF_OGG, "a.ogg"},
    };
    // Each fixture gets 300 mutants and its own seed: 9100 for FLAC, then 10100 for Ogg.
    uint64_t seed = 9100;
    for (const Fixture& f : fixtures) {
        zt::test::RunMutants(QString::fromLatin1(f.name), f.bytes, 300, seed, [&](const uint8_t* data, size_t size) {
            if (size == 0)
                return;
            MediaInfoRecord record;
            const int32_t result = files
                                       .read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), f.format,
                                           record, 0xFFFFFFFFu, QString::fromLatin1(f.name))
                                       .result;
            // Mutants may fail, but only with one of the codes the table tests produce.
            EXPECT_TRUE(result == 0 || result == 1 || result == 3 || result == 4) << result;
        });
        seed += 1000;
    }
}

} // namespace
