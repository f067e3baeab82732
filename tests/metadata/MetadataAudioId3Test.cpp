/*
 * Tests the ID3 path of the audio metadata reader. ID3v2 and ID3v1 tags are built byte by byte,
 * placed around audioBody() and passed to AudioFiles::read as FF_MP3. Each test then checks the
 * result, the tag code, the Available bits and the record fields. Id3v2 gathers frame bytes and
 * only wraps them in a tag header in bytes(), while apic and id3v1 build picture bodies and the
 * 128-byte trailing tag. DamagedTags also counts log messages through LogCapture, and Mutants
 * passes mutated fixtures through RunMutants, requiring only that the result stays in a known set.
 */
#include "MetadataAudioTestSupport.h"

#include "decode/BitmapExMemory.h"
#include "metadata/MetadataAudioId3.h"
#include "support/LogCapture.h"
#include "support/MutationDriver.h"

#include <vector>

namespace {

using namespace audiotest;
using metadatatest::mediaBytes;

// ID3v2 tags put together frame by frame.
class Id3v2 {
public:
    // major chooses the frame header layout in frame() and is also written as the tag's version
    // byte. flags is copied into the tag header as given, so 0x80 or 0x40 only marks the tag: no
    // frame byte is changed and no extended header is written.
    explicit Id3v2(int major, uint8_t flags = 0) : major_(major), flags_(flags) {}

    // The size written is always data.size(), so a case that sets a data-length or
    // unsynchronisation flag must shape data itself. formatFlags is dropped for major 2, whose
    // headers have no flag bytes.
    Id3v2& frame(const char* id, const QByteArray& data, uint8_t formatFlags = 0)
    {
        if (major_ == 2) {
            // mid(1) keeps the low three bytes of the big-endian size, giving the 3-byte id and
            // 3-byte size of a v2.2 header, e.g. a size of 5 becomes 00 00 05.
            frames_.append(id, 3).append(be32(uint32_t(data.size())).mid(1));
        } else {
            // Only major 4 gets a syncsafe size. Majors 0, 1, 3 and 5 all get a plain big-endian
            // size, followed by a zero status byte and formatFlags.
            frames_.append(id, 4).append(major_ == 4 ? syncsafe(uint32_t(data.size())) : be32(uint32_t(data.size())));
            frames_.append(char(0)).append(char(formatFlags));
        }
        frames_.append(data);
        return *this;
    }
    // A latin-1 text frame.
    Id3v2& text(const char* id, const QByteArray& value) { return frame(id, QByteArray(1, 0) + value); }
    // Appends bytes with no header. This serves hand-built frame headers whose declared size
    // differs from what follows, and stray bytes after the last frame.
    Id3v2& raw(const QByteArray& bytes)
    {
        frames_.append(bytes);
        return *this;
    }

    // The padding zeros count in the tag size. For text("TIT2", "x") with the default padding, the
    // body is 10 + 2 + 16 = 28 bytes and the whole tag is 38. bytes(0) ends the tag exactly after
    // its last frame, so anything appended later lies outside it.
    QByteArray bytes(int padding = 16) const
    {
        const QByteArray body = frames_ + QByteArray(padding, 0);
        QByteArray tag("ID3");
        // The revision byte is always 0, and the size is the syncsafe length of frames plus
        // padding.
        tag.append(char(major_)).append(char(0)).append(char(flags_)).append(syncsafe(uint32_t(body.size())));
        return tag + body;
    }

private:
    int major_;
    uint8_t flags_;
    // Holds frame bytes only; the header is prepended in bytes(), so the tag size can be taken
    // after every frame is in.
    QByteArray frames_;
};

// Builds an APIC body: encoding, MIME type, NUL, picture type, description, a terminator, then the
// image. The terminator is two zero bytes for encodings 1 and 2 and one zero byte otherwise. For
// example, apic(3, png) puts 14 bytes before the image: 1 + 9 + 1 + 1 + 1 + 1.
QByteArray apic(uint8_t type, const QByteArray& picture, uint8_t encoding = 0, const QByteArray& mime = "image/png",
                const QByteArray& description = "d")
{
    QByteArray d(1, char(encoding));
    d.append(mime).append(char(0)).append(char(type)).append(description);
    d.append(QByteArray(encoding == 1 || encoding == 2 ? 2 : 1, 0));
    return d + picture;
}

// Builds the trailing tag: "TAG", then title, artist, album, year and comment cut or NUL-padded to
// 30, 30, 30, 4 and 28 bytes, then byte125, track and genre. That gives 3 + 122 + 3 = 128 bytes. A
// zero byte125 gives the ID3v1.1 layout; ReadsId3v1Fields expects no track when it is 1.
QByteArray id3v1(const QByteArray& title, const QByteArray& year, uint8_t byte125, uint8_t track, uint8_t genre)
{
    QByteArray t("TAG");
    t.append(title.leftJustified(30, 0, true))
        .append(QByteArray("Artist").leftJustified(30, 0))
        .append(QByteArray("Album").leftJustified(30, 0))
        .append(year.leftJustified(4, 0, true))
        .append(QByteArray("Comment").leftJustified(28, 0))
        .append(char(byte125))
        .append(char(track))
        .append(char(genre));
    return t;
}

// The expected tagCode is 128 plus major for ID3v2 tags, 2 for ID3v1.1, and 0 when no tag is
// taken. Result 2 goes with majors 0 and 1 and with a lone extended-header flag. Major 5 is passed
// over and its trailing ID3v1 is not read either. Beside an ID3v2 tag, the ID3v1 fields are used
// only in the extended-header case, and there without MI_TRACK.
TEST(MetadataAudioId3, DetectsTagKinds)
{
    AudioFiles files;
    // Title "T", year 2001, track 7 with byte125 zero, and genre 17. A fully read copy sets seven
    // Available bits.
    const QByteArray v1 = id3v1("T", "2001", 0, 7, 17);
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t result;
        int32_t tagCode;
        uint32_t available;
    } cases[] = {
        {"no tag", audioBody(), 0, 0, 0},
        {"shorter than 128 bytes", Id3v2(3).text("TIT2", "x").bytes(0).left(100), 0, 0, 0},
        {"major 5, ID3v1 not read", Id3v2(5).text("TIT2", "x").bytes() + audioBody() + v1, 0, 0, 0},
        {"major 0", Id3v2(0).bytes() + audioBody(), 2, 128, 0},
        {"major 1", Id3v2(1).bytes() + audioBody(), 2, 129, 0},
        {"ID3v1.1", audioBody() + v1, 0, 2, MI_TITLE | MI_ARTIST | MI_ALBUM | MI_YEAR | MI_COMMENT | MI_TRACK | MI_GENRE},
        {"extended header and ID3v1: no track", Id3v2(3, 0x40).bytes() + audioBody() + v1, 0, 131,
         MI_TITLE | MI_ARTIST | MI_ALBUM | MI_YEAR | MI_COMMENT | MI_GENRE},
        {"extended header alone", Id3v2(4, 0x40).bytes() + audioBody(), 2, 132, 0},
        {"ID3v2 beside ID3v1: v2 only", Id3v2(3).text("TIT2", "x").bytes() + audioBody() + v1, 0, 131, MI_TITLE},
    };
    for (const Case& c : cases) {
        MediaInfoRecord record;
        // A fresh record per case makes Available reflect this read alone.
        const ReadOutcome out = files.read(c.bytes, FF_MP3, record);
        EXPECT_EQ(out.result, c.result) << c.name;
        EXPECT_EQ(out.tagCode, c.tagCode) << c.name;
        EXPECT_EQ(record.Available, c.available) << c.name;
    }
}

// A byte125 of 1 drops the track. Genre 255 leaves the genre empty but still sets MI_GENRE. The
// year "20x1" is not a number, so MI_YEAR stays clear. The title is read as UTF-8 when its bytes
// form valid UTF-8 and as Windows-1252 otherwise, where 0xE9 is é and 0x80 is €. Trailing blanks
// survive.
TEST(MetadataAudioId3, ReadsId3v1Fields)
{
    AudioFiles files;
    struct Case {
        const char* name;
        QByteArray tag;
        QString title;
        int track; // -1: none
        QString genre;
        int year; // -1: none
    } cases[] = {
        {"30 bytes whole", id3v1(QByteArray(30, 'x'), "2001", 0, 7, 17), QString(30, u'x'), 7, "Rock", 2001},
        {"blanks kept", id3v1("ab   ", "1999", 1, 7, 255), "ab   ", -1, "", 1999},
        {"Windows-1252", id3v1("caf\xE9 \x80", "20x1", 0, 0, 191), QString::fromUtf8("café €"), -1, "Psybient", -1},
        {"UTF-8 when valid", id3v1("caf\xC3\xA9", "2001", 0, 3, 0), QString::fromUtf8("café"), 3, "Blues", 2001},
    };
    for (const Case& c : cases) {
        MediaInfoRecord record;
        EXPECT_EQ(files.read(audioBody() + c.tag, FF_MP3, record).result, 0) << c.name;
        EXPECT_EQ(record.Title, c.title) << c.name;
        EXPECT_EQ(record.Artist, "Artist") << c.name;
        EXPECT_EQ(record.Comment, "Comment") << c.name;
        EXPECT_EQ(record.Genre, c.genre) << c.name;
        EXPECT_TRUE(record.Available & MI_GENRE) << c.name;
        EXPECT_EQ(bool(record.Available & MI_TRACK), c.track >= 0) << c.name;
        if (c.track >= 0) {
            EXPECT_EQ(record.TrackNumber, c.track) << c.name;
        }
        EXPECT_EQ(bool(record.Available & MI_YEAR), c.year >= 0) << c.name;
        if (c.year >= 0) {
            EXPECT_EQ(record.Year, c.year) << c.name;
        }
    }
    // Only what is asked for is written.
    MediaInfoRecord record;
    // The last argument is the mask of wanted fields. Asking for MI_COVER alone, against a tag
    // holding only ID3v1 text, sets no bit and leaves Title empty.
    files.read(audioBody() + id3v1("T", "2001", 0, 7, 17), FF_MP3, record, MI_COVER);
    EXPECT_EQ(record.Available, 0u);
    EXPECT_TRUE(record.Title.isEmpty());
}

// Each case is one frame in an otherwise empty tag. The first data byte selects the encoding: 0
// latin-1, 1 UTF-16 with a byte-order mark, 2 UTF-16BE, 3 UTF-8. Encoding 4 gives empty text, and
// so does 3 under v2.2. UTF-16 with an odd byte count or no mark also gives empty text.
TEST(MetadataAudioId3, DecodesTextFrames)
{
    AudioFiles files;
    // The FF FE mark means the little-endian units that follow, FE FF the big-endian ones. Either
    // way "hi" is two 2-byte units after the encoding byte 1.
    const QByteArray utf16le = QByteArray("\x01\xFF\xFE", 3) + QByteArray("h\0i\0", 4);
    const QByteArray utf16be = QByteArray("\x01\xFE\xFF", 3) + QByteArray("\0h\0i", 4);
    struct Case {
        const char* name;
        int major;
        const char* id;
        QByteArray data;
        uint8_t formatFlags;
        uint32_t bit;
        QString text; // the field's text, or the number as text
    } cases[] = {
        {"latin-1", 3, "TIT2", QByteArray("\0caf\xE9", 5), 0, MI_TITLE, QString::fromUtf8("café")},
        {"trailing NULs go", 3, "TALB", QByteArray("\0ab\0\0", 5), 0, MI_ALBUM, "ab"},
        {"UTF-16 little-endian", 3, "TPE1", utf16le, 0, MI_ARTIST, "hi"},
        {"UTF-16 big-endian", 3, "TPE1", utf16be, 0, MI_ARTIST, "hi"},
        {"UTF-16 odd count", 3, "TPE1", utf16le + 'x', 0, MI_ARTIST, ""},
        {"UTF-16 without mark", 3, "TPE1", QByteArray("\x01h\0i\0", 5), 0, MI_ARTIST, ""},
        {"UTF-16BE", 4, "TIT2", QByteArray("\x02\0h\0i", 5), 0, MI_TITLE, "hi"},
        {"UTF-8", 4, "TIT2", QByteArray("\x03\xC3\xA9", 3), 0, MI_TITLE, QString::fromUtf8("é")},
        {"encoding 4", 4, "TIT2", QByteArray("\x04x", 2), 0, MI_TITLE, ""},
        {"empty frame", 3, "TIT2", QByteArray(), 0, MI_TITLE, ""},
        {"TCON (17)", 3, "TCON", QByteArray("\0(17)", 5), 0, MI_GENRE, "Rock"},
        {"TCON (17)Rock", 3, "TCON", QByteArray("\0(17)Rock", 9), 0, MI_GENRE, "Rock"},
        {"TCON (4)Euro Disco", 3, "TCON", QByteArray("\0(4)Euro Disco", 14), 0, MI_GENRE, "Euro"},
        {"TCON (255)", 3, "TCON", QByteArray("\0(255)", 6), 0, MI_GENRE, ""},
        {"TCON plain", 3, "TCON", QByteArray("\0Rock", 5), 0, MI_GENRE, "Rock"},
        {"COMM latin-1", 3, "COMM", QByteArray("\0engdesc\0text", 13), 0, MI_COMMENT, "text"},
        {"COMM UTF-16, one-letter description",
         3, "COMM", QByteArray("\x01" "eng\xFF\xFEx\0\0\0\xFF\xFEh\0i\0", 16), 0, MI_COMMENT, "hi"},
        {"COMM description without end", 3, "COMM", QByteArray("\0engdescription", 15), 0, MI_COMMENT, ""},
        {"COMM UTF-16 odd terminator", 3, "COMM", QByteArray("\x01" "eng\xFF\xFE\0", 7), 0, MI_COMMENT, ""},
        {"TRCK 07", 3, "TRCK", QByteArray("\0" "07", 3), 0, MI_TRACK, "7"},
        {"TYER 2004", 3, "TYER", QByteArray("\0" "2004", 5), 0, MI_YEAR, "2004"},
        // Refused by the format flag byte: the field is still set, empty.
        {"v2.3 compressed", 3, "TIT2", QByteArray("\0abc", 4), 0x80, MI_TITLE, ""},
        {"v2.3 encrypted", 3, "TIT2", QByteArray("\0abc", 4), 0x40, MI_TITLE, ""},
        {"v2.4 compressed", 4, "TIT2", QByteArray("\0abc", 4), 0x08, MI_TITLE, ""},
        {"v2.4 encrypted", 4, "TIT2", QByteArray("\0abc", 4), 0x04, MI_TITLE, ""},
        {"v2.4 data length", 4, "TIT2", syncsafe(4) + QByteArray("\0abc", 4), 0x01, MI_TITLE, "abc"},
        {"v2.4 data length cut", 4, "TIT2", QByteArray("\0\0", 2), 0x01, MI_TITLE, ""},
        {"v2.4 frame unsynchronised", 4, "TIT2", QByteArray("\0\xFF\0\xE0", 4), 0x02, MI_TITLE,
         QString::fromUtf8("ÿà")},
        {"v2.3 status byte ignored", 3, "TIT2", QByteArray("\0abc", 4), 0, MI_TITLE, "abc"},
        {"v2.2 TT2", 2, "TT2", QByteArray("\0abc", 4), 0, MI_TITLE, "abc"},
        {"v2.2 COM UTF-16", 2, "COM", QByteArray("\x01" "eng\xFF\xFEx\0\0\0\xFF\xFEh\0i\0", 16), 0, MI_COMMENT, "hi"},
        {"v2.2 UTF-8 not known", 2, "TT2", QByteArray("\x03x", 2), 0, MI_TITLE, ""},
        {"v2.2 TYE", 2, "TYE", QByteArray("\0" "1999", 5), 0, MI_YEAR, "1999"},
    };
    // COMM data is the encoding, a 3-byte language, a terminated description, then the text. In
    // the 16-byte UTF-16 case the description is the mark plus "x", and it ends at a
    // code-unit-aligned pair of zero bytes. TCON "(n)" is looked up as a genre number, and "(255)"
    // gives empty. The v2.3 flags 0x80 and 0x40 and the v2.4 flags 0x08 and 0x04 leave the field
    // empty. The v2.4 flag 0x01 expects a 4-byte syncsafe length before the text. 0x02 drops the
    // zero after FF, so 00 FF 00 E0 reads as ÿà.
    for (const Case& c : cases) {
        MediaInfoRecord record;
        const ReadOutcome out =
            files.read(Id3v2(c.major).frame(c.id, c.data, c.formatFlags).bytes() + audioBody(), FF_MP3, record);
        EXPECT_EQ(out.result, 0) << c.name;
        // Available must equal the frame's bit even when the decoded text is empty, so a frame
        // that fails to decode still marks its field.
        EXPECT_EQ(record.Available, c.bit) << c.name;
        QString got;
        switch (c.bit) {
        case MI_TITLE: got = record.Title; break;
        case MI_ALBUM: got = record.Album; break;
        case MI_ARTIST: got = record.Artist; break;
        case MI_GENRE: got = record.Genre; break;
        case MI_COMMENT: got = record.Comment; break;
        // Track and year are compared as decimal text, so "07" must come back as 7.
        case MI_TRACK: got = QString::number(record.TrackNumber); break;
        case MI_YEAR: got = QString::number(record.Year); break;
        }
        EXPECT_EQ(got, c.text) << c.name;
    }
}

// The v2.4 TRCK "5/12" and TDRC "2004-05-01" are not taken as numbers, so neither bit is set. A
// repeated COMM or TIT2 overwrites the earlier one, leaving "second" and "b".
TEST(MetadataAudioId3, NumbersAndRepeatedFrames)
{
    AudioFiles files;
    MediaInfoRecord record;
    const QByteArray tag = Id3v2(4)
                               .text("TRCK", "5/12")
                               .text("TDRC", "2004-05-01")
                               .frame("COMM", QByteArray("\0eng\0first", 10))
                               .frame("COMM", QByteArray("\0eng\0second", 11))
                               .text("TIT2", "a")
                               .text("TIT2", "b")
                               .bytes();
    EXPECT_EQ(files.read(tag + audioBody(), FF_MP3, record).result, 0);
    EXPECT_FALSE(record.Available & (MI_TRACK | MI_YEAR));
    EXPECT_EQ(record.Comment, "second");
    EXPECT_EQ(record.Title, "b");
}

// ID3v2.2 and 2.3 unsynchronise the whole tag and size their frames by the
// restored bytes: a frame that gained zeros must not shift the next one.
TEST(MetadataAudioId3, TagUnsynchronisationIsUndone)
{
    AudioFiles files;
    for (int major : {2, 3}) {
        SCOPED_TRACE(major);
        const char* title = major == 2 ? "TT2" : "TIT2";
        // For major 2 the header is "TT2" with the size 00 00 03. For major 3 it is "TIT2", 00 00
        // 00 03 and two zero flag bytes. That size counts the three bytes left after the zero
        // following FF is removed from the four stored ones: 00 FF E0, read as latin-1 "ÿà". TALB
        // has to be found right after those four stored bytes.
        const QByteArray header = major == 2 ? QByteArray(title) + be32(3).mid(1)
                                             : QByteArray(title) + be32(3) + QByteArray(2, 0);
        MediaInfoRecord record;
        const QByteArray tag = Id3v2(major, 0x80)
                                   .raw(header + QByteArray("\0\xFF\0\xE0", 4))
                                   .text(major == 2 ? "TAL" : "TALB", "x")
                                   .bytes();
        EXPECT_EQ(files.read(tag + audioBody(), FF_MP3, record).result, 0);
        EXPECT_EQ(record.Title, QString::fromUtf8("ÿà"));
        EXPECT_EQ(record.Album, "x");
    }
    // ID3v2.4 unsynchronises frame by frame: its sizes count the stored bytes.
    MediaInfoRecord record;
    // frame() sizes TIT2 by its four stored bytes. The tag flag 0x80 alone, with no frame flag
    // 0x02, is still expected to give "ÿà".
    const QByteArray tag = Id3v2(4, 0x80).frame("TIT2", QByteArray("\0\xFF\0\xE0", 4)).text("TALB", "x").bytes();
    EXPECT_EQ(files.read(tag + audioBody(), FF_MP3, record).result, 0);
    EXPECT_EQ(record.Title, QString::fromUtf8("ÿà"));
    EXPECT_EQ(record.Album, "x");
}

// Sixty TIT2 frames hold the values 1 to 60. The expected title "52" shows reading stops after the
// 52nd frame, with result 1.
TEST(MetadataAudioId3, FrameLimit)
{
    AudioFiles files;
    Id3v2 tag(3);
    for (int i = 1; i <= 60; ++i)
        tag.text("TIT2", QByteArray::number(i));
    MediaInfoRecord record;
    EXPECT_EQ(files.read(tag.bytes() + audioBody(), FF_MP3, record).result, 1);
    EXPECT_EQ(record.Title, "52");
}

// A type-3 picture replaces an earlier picture of another type. Once a type-3 picture is held,
// later ones are not decoded, and a later picture that fails to decode leaves the earlier cover. A
// WebP MIME type, a GIF in v2.2, a compressed v2.4 frame, or a MIME type or description with no
// terminator all yield no cover.
TEST(MetadataAudioId3, CoverChoice)
{
    AudioFiles files;
    const QByteArray png = mediaBytes("picture.png");
    const QByteArray jpeg = mediaBytes("photo.jpg");
    const QByteArray gif = mediaBytes("picture.gif");
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(jpeg.isEmpty());
    TBitmapEx pngBitmap, jpegBitmap;
    // A nonzero return marks a successful decode. These bitmaps give the reference width and
    // height for the cover comparisons.
    ASSERT_NE(LoadBitmapFromMemory(pngBitmap, reinterpret_cast<const uint8_t*>(png.data()), png.size(), 0), 0);
    ASSERT_NE(LoadBitmapFromMemory(jpegBitmap, reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), 0), 0);
    // The first 40 bytes of the PNG, which the "damaged" case expects to fail decoding.
    const QByteArray damaged = png.left(40);
    struct Case {
        const char* name;
        QByteArray tag;
        const TBitmapEx* expected; // null: no cover
    } cases[] = {
        {"type 0 then 3: the front cover", Id3v2(3).frame("APIC", apic(0, png)).frame("APIC", apic(3, jpeg, 0, "image/jpeg")).bytes(),
         &jpegBitmap},
        {"type 3 then 0: the second not decoded",
         Id3v2(3).frame("APIC", apic(3, png)).frame("APIC", apic(0, jpeg, 0, "image/jpeg")).bytes(), &pngBitmap},
        {"webp refused", Id3v2(3).frame("APIC", apic(3, png, 0, "image/webp")).bytes(), nullptr},
        {"UTF-16 description with a zero byte",
         Id3v2(3).frame("APIC", apic(3, png, 1, "image/png", QByteArray("\xFF\xFEx\0", 4))).bytes(), &pngBitmap},
        {"UTF-8 description", Id3v2(4).frame("APIC", apic(3, png, 3, "image/png", "desc")).bytes(), &pngBitmap},
        {"a damaged later picture keeps the first",
         Id3v2(3).frame("APIC", apic(0, png)).frame("APIC", apic(3, damaged)).bytes(), &pngBitmap},
        {"MIME type without end", Id3v2(3).frame("APIC", QByteArray("\0image/png", 10)).bytes(), nullptr},
        {"description without end", Id3v2(3).frame("APIC", QByteArray("\0image/png\0\3desc", 16)).bytes(), nullptr},
        {"v2.4 compressed picture", Id3v2(4).frame("APIC", apic(3, png), 0x08).bytes(), nullptr},
        {"v2.2 PIC", Id3v2(2).frame("PIC", QByteArray("\0PNG\3d\0", 7) + png).bytes(), &pngBitmap},
        {"v2.2 PIC gif refused", Id3v2(2).frame("PIC", QByteArray("\0GIF\3d\0", 7) + gif).bytes(), nullptr},
    };
    for (const Case& c : cases) {
        MediaInfoRecord record;
        // In the UTF-16 description case, the zero byte after "x" must not end the description;
        // only apic's two-byte terminator does. A v2.2 PIC carries a 3-letter format such as "PNG"
        // in place of a MIME type, then the type and "d" with its NUL.
        EXPECT_EQ(files.read(c.tag + audioBody(), FF_MP3, record).result, 0) << c.name;
        // An ASSERT here ends the test at the first mismatch, because the lines below dereference
        // Cover.
        ASSERT_EQ(bool(record.Cover), c.expected != nullptr) << c.name;
        EXPECT_EQ(bool(record.Available & MI_COVER), c.expected != nullptr) << c.name;
        if (c.expected) {
            EXPECT_EQ(record.Cover->Width(), c.expected->Width()) << c.name;
            EXPECT_EQ(record.Cover->Height(), c.expected->Height()) << c.name;
        }
    }
    // Asked for the cover alone, no text is written.
    MediaInfoRecord record;
    // With only MI_COVER asked, the TIT2 frame is passed over and Available is exactly MI_COVER.
    files.read(Id3v2(3).text("TIT2", "t").frame("APIC", apic(3, png)).bytes() + audioBody(), FF_MP3, record,
               MI_COVER);
    EXPECT_EQ(record.Available, uint32_t(MI_COVER));
    EXPECT_TRUE(record.Title.isEmpty());
}

// Damaged tags: each ends with its result, keeps what came before, and
// never reads past its frame or the window.
TEST(MetadataAudioId3, DamagedTags)
{
    // Each result-4 case logs one "Thumbnail extraction failed!" besides its own message. "frame
    // passes the tag end" gives 1 and "invalid frame id" gives 0, neither logging. Every case
    // opens with TIT2 "kept", which must survive, and the album is never set.
    AudioFiles files;
    zt::test::LogCapture log;
    // Used where a frame or picture has to exceed the mapped window. A TALB header with the size
    // 7F FF FF FF serves the same purpose without any payload.
    const QByteArray big(1100000, 'a');
    // The tag header is 10 bytes, TIT2 "kept" takes 15, and this TXXX frame takes 1048545. The
    // TPE1 header that follows therefore spans offsets 1048570 to 1048580.
    const QByteArray nearWindow(1048534, 'a');
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t result;
        const char* warning; // null: none
    } cases[] = {
        {"frame larger than the window", Id3v2(3).text("TIT2", "kept").text("TALB", big).bytes() + audioBody(), 4,
         "Mapping too small"},
        {"picture larger than the window", Id3v2(3).text("TIT2", "kept").frame("APIC", QByteArray(1, 0) + big).bytes(), 4,
         "Mapping smaller than thumbnail size."},
        {"size past the window", Id3v2(3).text("TIT2", "kept").raw(QByteArray("TALB\x7F\xFF\xFF\xFF\0\0", 10)).bytes() + audioBody(),
         4,
         "Mapping too small"},
        {"header straddles the window end",
         Id3v2(3).text("TIT2", "kept").text("TXXX", nearWindow).raw(QByteArray("TPE1\0\0\0\1\0\0x", 11)).bytes()
             + audioBody(),
         4, "Mapping too small"},
        {"frame passes the tag end", Id3v2(3).text("TIT2", "kept").bytes(0) + QByteArray("TPE1\0\0\0\1\0\0x", 11) + audioBody(),
         1, nullptr},
        {"invalid frame id", Id3v2(3).text("TIT2", "kept").raw("Tab!").bytes() + audioBody(), 0, nullptr},
        {"frame right at the file end", Id3v2(3).text("TIT2", "kept").text("TPE1", QByteArray(200, 'a')).bytes(0), 4,
         "Mapping too small"},
    };
    for (const Case& c : cases) {
        // The capture keeps messages from earlier cases, so only the rise in this count during one
        // read is checked.
        const qsizetype before = log.count(QStringLiteral("Thumbnail extraction failed!"));
        MediaInfoRecord record;
        EXPECT_EQ(files.read(c.bytes, FF_MP3, record).result, c.result) << c.name;
        EXPECT_EQ(record.Title, "kept") << c.name;
        EXPECT_FALSE(record.Available & MI_ALBUM) << c.name;
        const QString text = log.text();
        EXPECT_EQ(log.count(QStringLiteral("Thumbnail extraction failed!")) - before, c.warning ? 1 : 0) << c.name;
        if (c.warning) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.warning))) << c.name;
        }
    }
}

// Three fixtures are used. The first is v2.3 with tag flag 0x80, a UTF-16 COMM, a TCON, a UTF-16
// APIC and a trailing ID3v1. The second is v2.4 with a TIT2 flagged for both data length and
// unsynchronisation, a UTF-8 APIC and 4 padding bytes. The third is v2.2 with TT2, COM and PIC.
TEST(MetadataAudioId3, Mutants)
{
    const QByteArray png = mediaBytes("picture.png");
    AudioFiles files;
    const QByteArray fixtures[] = {
        Id3v2(3, 0x80)
                .text("TIT2", "title")
                .frame("COMM", QByteArray("\x01" "eng\xFF\xFEx\0\0\0\xFF\xFEh\0i\0", 16))
                .text("TCON", "(17)")
                .frame("APIC", apic(0, png, 1, "image/png", QByteArray("\xFF\xFEx\0", 4)))
                .bytes()
            + audioBody() + id3v1("T", "2001", 0, 7, 17),
        Id3v2(4).frame("TIT2", syncsafe(3) + QByteArray("\0ab", 3), 0x03).frame("APIC", apic(3, png, 3)).bytes(4)
            + audioBody(),
        Id3v2(2).text("TT2", "t").frame("COM", QByteArray("\0engd\0c", 7)).frame("PIC", QByteArray("\0PNG\3d\0", 7) + png).bytes(),
    };
    uint64_t seed = 4100;
    for (const QByteArray& fixture : fixtures) {
        zt::test::RunMutants(QStringLiteral("id3"), fixture, 300, seed, [&files](const uint8_t* data, size_t size) {
            // Empty inputs are skipped before read is reached.
            if (size == 0)
                return;
            MediaInfoRecord record;
            const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
            const int32_t result = files.read(bytes, FF_MP3, record).result;
            // Any mutant may change the fields, so only the result is checked, against the four
            // values the other tests produce.
            EXPECT_TRUE(result == 0 || result == 1 || result == 2 || result == 4) << result;
        });
        // Each fixture runs with its own seed: 4100, 5100 and 6100.
        seed += 1000;
    }
}

} // namespace
