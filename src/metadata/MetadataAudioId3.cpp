/*
 * Reads ID3 tags into a MediaInfoRecord, either an ID3v2 tag at the start of the mapped file or an
 * ID3v1 trailer in its last 128 bytes. DetectTag sets tagCode_, and GetMetadata hands the work to
 * the ID3v1 reader or to one of two ID3v2 frame walkers; when the v2.3/2.4 walker refuses an
 * extended header, it falls back to ID3v1. Both walkers share the frame decoding. FrameData strips
 * per-frame unsynchronisation and the data-length field into work_, and RestoreTag rebuilds a
 * tag-wide unsynchronised tag into restored_. applyTextFrame routes text frames, by their v2.3
 * ids, through DecodeId3Text into the record. Pointers into work_ stay good only until the next
 * FrameData call, and both buffers are emptied by GetMetadata.
 */
#include "metadata/MetadataAudioId3.h"

#include "foundation/Logs.h"
#include "metadata/MetadataAudioCover.h"
#include "metadata/MetadataAudioText.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

// Indexed by an ID3v1 genre byte and by the number in an ID3v2 "(n)" genre; both readers give the
// empty text for an index of 192 or more.
const char* const Id3v1Genres[192] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative",
    "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk",
    "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
    "Alt. Rock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta Rap", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
    "National Folk", "Swing", "Fast-Fusion", "Bebop", "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde",
    "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band", "Chorus",
    "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata",
    "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
    "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo",
    "A Cappella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror",
    "Indie", "BritPop", "Afro-Punk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "JPop", "Synthpop", "Abstract", "Art Rock", "Baroque", "Bhangra", "Big Beat",
    "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro", "Electroclash", "Emo",
    "Experimental", "Garage", "Global", "IDM", "Illbient", "Industro-Goth", "Jam Band", "Krautrock",
    "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk", "Post-Rock", "Psytrance",
    "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook", "Audio Theatre",
    "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock", "Psybient",
};

namespace {

// Start value of keptType, before any picture is kept; once a picture of type kFrontCover is kept,
// later picture frames are not decoded.
constexpr uint8_t kNoPicture = 255;
constexpr uint8_t kFrontCover = 3;

bool isUpper(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// Example: "TIT2" and "TP1" pass, while the zero padding after the last frame fails on its first
// byte, which ends a walk with 0.
bool isValidFrameId(const uint8_t* id, size_t length)
{
    if (!isUpper(id[0]))
        return false;
    for (size_t i = 1; i < length; ++i)
        if (!isUpper(id[i]) && !(id[i] >= '0' && id[i] <= '9'))
            return false;
    return true;
}

// The tag's own rule: 7 bits per byte in name, the whole bytes in fact.
uint64_t sevenBitSum(const uint8_t* p)
{
    // Example: size bytes 00 00 02 01 give 2 * 128 + 1 = 257.
    return uint64_t(p[3]) + uint64_t(p[2]) * 128 + uint64_t(p[1]) * 16384 + uint64_t(p[0]) * 2097152;
}

uint64_t bigEndian32(const uint8_t* p)
{
    return (uint64_t(p[0]) << 24) | (uint64_t(p[1]) << 16) | (uint64_t(p[2]) << 8) | p[3];
}

// Builds bytes / 2 UTF-16 units, high byte first when bigEndian; a lone trailing byte would be
// dropped, but the callers in this file pass even counts.
QString utf16Text(const uint8_t* p, size_t bytes, bool bigEndian)
{
    QString text(qsizetype(bytes / 2), Qt::Uninitialized);
    for (size_t i = 0; i < bytes / 2; ++i) {
        const uint8_t a = p[2 * i], b = p[2 * i + 1];
        text[qsizetype(i)] = QChar(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    return text;
}

// Encodings 1 (UTF-16 with a byte-order mark) and 2 (UTF-16 big-endian) end strings with two zero
// bytes; 0 and 3 end them with one.
bool isUtf16(uint8_t encoding) { return encoding == 1 || encoding == 2; }

// Where a description starting at `from` ends (at its terminator), or `end`
// when it has none inside the frame.
size_t descriptionEnd(const uint8_t* d, size_t from, size_t end, uint8_t encoding)
{
    // FindZeroUnit steps by 2 from `from`, so a UTF-16 terminator is found only at an even offset
    // from the description's start.
    return isUtf16(encoding) ? audiotag::FindZeroUnit(d, from, end) : audiotag::FindZeroByte(d, from, end);
}

size_t terminatorSize(uint8_t encoding) { return isUtf16(encoding) ? 2 : 1; }

// The picture data after the description; result 1 when the frame ends
// first, else decodes it as the cover.
int32_t decodePictureAfterDescription(const uint8_t* d, size_t n, size_t descriptionStart, uint8_t type,
                                      MediaInfoRecord& record, uint8_t& keptType)
{
    const uint8_t encoding = d[0];
    const size_t end = descriptionEnd(d, descriptionStart, n, encoding);
    if (end >= n)
        return 1;
    // The picture starts right after the terminator; keptType changes only when DecodeCover
    // succeeds, so a failed frame does not stop later pictures from being tried.
    const size_t start = end + terminatorSize(encoding);
    if (start > n || !audiotag::DecodeCover(d + start, n - start, record))
        return 1;
    keptType = type;
    return 0;
}

// APIC body: an encoding byte, a NUL-terminated MIME type from offset 1, a picture-type byte, a
// description, then the picture. Example: 00 "image/png" 00 03 "x" 00 <png> gives mimeEnd 10, type
// 3, and a description from 12, so the picture starts at 14.
int32_t decodeApic(const uint8_t* d, size_t n, MediaInfoRecord& record, uint8_t& keptType)
{
    if (n < 2)
        return 1;
    const size_t mimeEnd = audiotag::FindZeroByte(d, 1, n);
    if (mimeEnd >= n)
        return 1;
    // An unaccepted MIME type answers 3 before the picture is looked at; a cut-short frame or a
    // failed picture answers 1.
    if (!audiotag::IsCoverMimeType(QByteArrayView(d + 1, qsizetype(mimeEnd - 1))))
        return 3;
    if (mimeEnd + 1 >= n)
        return 1;
    return decodePictureAfterDescription(d, n, mimeEnd + 2, d[mimeEnd + 1], record, keptType);
}

// v2.2 PIC body: an encoding byte, a three-letter image format at 1 to 3, the picture type at 4,
// and the description from 5. Only jpg and png, all lower or all upper case, pass; anything else
// answers 3.
int32_t decodePic(const uint8_t* d, size_t n, MediaInfoRecord& record, uint8_t& keptType)
{
    if (n < 5)
        return 1;
    const QByteArrayView format(d + 1, 3);
    if (format != "jpg" && format != "JPG" && format != "png" && format != "PNG")
        return 3;
    return decodePictureAfterDescription(d, n, 5, d[4], record, keptType);
}

// The availability bit is set even when the text is empty.
void setText(QString& field, const QString& text, MediaInfoRecord& record, uint32_t bit)
{
    field = text;
    record.Available |= bit;
}

// Text that is not a whole integer leaves the field and its bit untouched; an accepted value is
// kept modulo 65536, so "-1" stores 65535.
void setNumber(uint16_t& field, const QString& text, MediaInfoRecord& record, uint32_t bit)
{
    if (const auto value = audiotag::WholeInteger(text)) {
        field = uint16_t(*value);
        record.Available |= bit;
    }
}

// Text frames of every ID3 v2 version, by their v2.3/2.4 id; `text(skipDescription)` decodes the frame's
// body only when the field is wanted.
template <typename TextOf>
void applyTextFrame(QByteArrayView id, uint64_t mask, MediaInfoRecord& record, const TextOf& text)
{
    // Each match overwrites the field, so a later frame with the same id replaces an earlier one.
    // text is called only inside a wanted branch, so unwanted frames are never copied or decoded.
    if (id == "TALB") {
        if (mask & MI_ALBUM)
            setText(record.Album, text(false), record, MI_ALBUM);
    } else if (id == "TPE1") {
        if (mask & MI_ARTIST)
            setText(record.Artist, text(false), record, MI_ARTIST);
    } else if (id == "TCON") {
        if (mask & MI_GENRE)
            setText(record.Genre, ResolveGenre(text(false)), record, MI_GENRE);
    } else if (id == "COMM") {
        // Comment frames pass true, which makes DecodeId3Text pass over the language and
        // description.
        if (mask & MI_COMMENT)
            setText(record.Comment, text(true), record, MI_COMMENT);
    } else if (id == "TRCK") {
        if (mask & MI_TRACK)
            setNumber(record.TrackNumber, text(false), record, MI_TRACK);
    } else if (id == "TIT2") {
        if (mask & MI_TITLE)
            setText(record.Title, text(false), record, MI_TITLE);
    } else if (id == "TYER" || id == "TDRC") {
        if (mask & MI_YEAR)
            setNumber(record.Year, text(false), record, MI_YEAR);
    }
}

// The v2.2 text frames this reader knows, under their v2.3 ids; any other v2.2 id maps to nothing.
QByteArrayView v23FrameId(QByteArrayView v22Id)
{
    static constexpr std::array<std::pair<const char*, const char*>, 7> ids{{
        {"TAL", "TALB"}, {"TP1", "TPE1"}, {"TCO", "TCON"}, {"COM", "COMM"},
        {"TRK", "TRCK"}, {"TT2", "TIT2"}, {"TYE", "TYER"},
    }};
    for (const auto& [v22, v23] : ids)
        if (v22Id == v22)
            return v23;
    return {};
}

} // namespace

// Only a reference at the very start counts, so "Rock (17)" is returned as it is. Letters right
// after the reference win over the number, while "(17) Rock" has a blank first and so is looked up
// by number.
QString ResolveGenre(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral("^(\\([0-9]{1,3}\\))([a-zA-Z]*)"));
    static const QRegularExpression number(QStringLiteral("\\(([0-9]{1,3})\\)"));
    const QRegularExpressionMatch match = reference.match(text);
    if (!match.hasMatch())
        return text;
    if (!match.captured(2).isEmpty())
        return match.captured(2);
    // The digits are pulled out of the "(n)" group by the second pattern; "(999)" gives 999, past
    // the table, and so the empty text.
    const int index = number.match(match.captured(1)).captured(1).toInt();
    return index < 192 ? QString::fromLatin1(Id3v1Genres[index]) : QString();
}

QString DecodeId3Text(const uint8_t* d, size_t n, bool skipDescription, bool v22)
{
    if (n == 0)
        return {};
    const uint8_t encoding = d[0];
    if (encoding > (v22 ? 1 : 3))
        return {};
    size_t start = 1;
    // A comment body puts a three-byte language after the encoding byte, so the description starts
    // at offset 4 and the text starts after the description's terminator.
    if (skipDescription) {
        if (n < 4)
            return {};
        const size_t end = descriptionEnd(d, 4, n, encoding);
        if (end >= n)
            return {};
        start = end + terminatorSize(encoding);
        if (start > n)
            return {};
    }
    const uint8_t* p = d + start;
    size_t count = n - start;
    QString text;
    switch (encoding) {
    case 0:
        text = QString::fromLatin1(reinterpret_cast<const char*>(p), qsizetype(count));
        break;
    case 1: {
        // Example: the four bytes FF FE 41 00 are little-endian and decode the one unit "A". A
        // count of 3, or a first pair that is no byte-order mark, gives the empty text.
        if (count < 2 || (count - 2) % 2 != 0)
            return {};
        const bool littleEndian = p[0] == 0xFF && p[1] == 0xFE;
        const bool bigEndian = p[0] == 0xFE && p[1] == 0xFF;
        if (!littleEndian && !bigEndian)
            return {};
        text = utf16Text(p + 2, count - 2, bigEndian);
        break;
    }
    case 2:
        if (count % 2 != 0)
            return {};
        text = utf16Text(p, count, true);
        break;
    default:
        text = QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(count));
        break;
    }
    // NULs left at the end by the decoders are dropped, so "Title\0" reads "Title".
    return audiotag::WithoutTrailingNuls(text);
}

// Files under 128 bytes give 0 outright. A leading "ID3" wins over any trailer: version byte 2, 3
// or 4 gives 130, 131 or 132, and 5 or more gives 0. Otherwise a "TAG" trailer is v1.1 (2) when
// byte 125 is zero and byte 126, the track, is not.
int32_t TMetadataId3::DetectTag()
{
    if (file_.MapSize() < 128)
        return 0;
    const TMappedWindow head = file_.Map(0, 0);
    if (head.Available >= 4 && std::memcmp(head.pData, "ID3", 3) == 0)
        return head.pData[3] < 5 ? 128 + head.pData[3] : 0;
    const TMappedWindow tail = file_.Map(file_.MapSize() - 128, 128);
    if (tail.Available < 128 || std::memcmp(tail.pData, "TAG", 3) != 0)
        return 0;
    return tail.pData[125] == 0 && tail.pData[126] != 0 ? 2 : 1;
}

int32_t TMetadataId3::GetMetadata(uint64_t mask, MediaInfoRecord& record)
{
    work_.clear();
    // tagCode_ drives both the choice of reader below and FrameData's flag rules, so it is set
    // before any walk.
    tagCode_ = DetectTag();
    int32_t result = 1;
    switch (tagCode_) {
    case 0:
        return 0;
    case 1:
    case 2:
        ReadId3v1(mask, record);
        return 0;
    // Major versions 0 and 1 are not read; they answer 2 at once, without the ID3v1 fallback
    // below.
    case 128:
    case 129:
        return 2;
    case 130:
        result = GetMetadataId3V22(mask, record);
        break;
    case 131:
    case 132:
        result = GetMetadataId3V23(mask, record);
        break;
    default:
        return 1;
    }
    work_ = {};
    restored_ = {};
    // Only result 2, the extended header of v2.3/2.4, falls back to an ID3v1 trailer; the answer
    // is 0 when one is read.
    if (result == 2 && file_.MapSize() >= 128) {
        const TMappedWindow tail = file_.Map(file_.MapSize() - 128, 128);
        if (tail.Available >= 128 && std::memcmp(tail.pData, "TAG", 3) == 0) {
            ReadId3v1(mask, record);
            return 0;
        }
    }
    return result;
}

// Fields sit at fixed offsets in the 128-byte trailer: title 3, artist 33 and album 63 (30 bytes
// each), year 93 (4), comment 97 (28), track 126, genre 127. Each text field ends at its first
// zero byte or at its width.
void TMetadataId3::ReadId3v1(uint64_t mask, MediaInfoRecord& record)
{
    const TMappedWindow tail = file_.Map(file_.MapSize() - 128, 128);
    if (tail.Available < 128)
        return;
    std::array<uint8_t, 128> tag;
    std::memcpy(tag.data(), tail.pData, 128);
    const auto field = [&tag](size_t offset, size_t width) {
        const size_t end = audiotag::FindZeroByte(tag.data(), offset, offset + width);
        return audiotag::WholeFileText(QByteArrayView(tag.data() + offset, qsizetype(end - offset)));
    };
    if (mask & MI_TITLE)
        setText(record.Title, field(3, 30), record, MI_TITLE);
    if (mask & MI_ARTIST)
        setText(record.Artist, field(33, 30), record, MI_ARTIST);
    if (mask & MI_ALBUM)
        setText(record.Album, field(63, 30), record, MI_ALBUM);
    if (mask & MI_YEAR)
        setNumber(record.Year, field(93, 4), record, MI_YEAR);
    if (mask & MI_COMMENT)
        setText(record.Comment, field(97, 28), record, MI_COMMENT);
    // The track byte is read only for v1.1, where DetectTag found the zero at 125 that sets it
    // apart from comment text.
    if ((mask & MI_TRACK) && tagCode_ == 2) {
        record.TrackNumber = tag[126];
        record.Available |= MI_TRACK;
    }
    // A genre byte of 192 or more still sets MI_GENRE, with the empty text.
    if (mask & MI_GENRE)
        setText(record.Genre, tag[127] < 192 ? QString::fromLatin1(Id3v1Genres[tag[127]]) : QString(), record,
                MI_GENRE);
}

// Gives the body after the headerSize-byte header, marked refused when compressed or encrypted.
// Unsynchronisation drops the zero after each FF into work_: the body FF 00 E0 becomes FF E0, and
// size 3 becomes 2. The v2.4 four-byte data-length field is then skipped, and a shorter body is
// refused. For tagCode_ 130, no flags are read.
TMetadataId3::Frame TMetadataId3::FrameData(const uint8_t* frame, size_t headerSize, size_t size, bool tagUnsync,
                                            uint8_t formatFlags)
{
    Frame out{frame + headerSize, size, false};
    bool unsync = tagUnsync;
    bool dataLength = false;
    if (tagCode_ == 131) {
        // Compressed or encrypted: the bytes are not text or a picture.
        out.refused = (formatFlags & 0xC0) != 0;
    } else if (tagCode_ == 132) {
        // v2.4 format flags: 0x0C is compression or encryption, 0x02 the frame's own
        // unsynchronisation, and 0x01 a data-length field.
        out.refused = (formatFlags & 0x0C) != 0;
        unsync = unsync || (formatFlags & 0x02) != 0;
        dataLength = (formatFlags & 0x01) != 0;
    }
    if (out.refused)
        return out;
    if (unsync) {
        // work_ only grows, so it is reused across frames; each call overwrites what the previous
        // Frame pointed to.
        if (work_.size() < size + headerSize)
            work_.resize(size + headerSize);
        size_t used = 0;
        for (size_t i = 0; i < size;) {
            work_[used++] = out.data[i];
            // An FF 00 pair is stepped over by 2, which keeps the FF and drops the 00.
            i += (i + 1 < size && out.data[i] == 0xFF && out.data[i + 1] == 0x00) ? 2 : 1;
        }
        out.data = work_.data();
        out.size = used;
    }
    if (dataLength) {
        if (out.size < 4) {
            out.refused = true;
            return out;
        }
        out.data += 4;
        out.size -= 4;
    }
    return out;
}

// The 10-byte header is copied as is, the body up to min(tagEnd, n) loses the zero after each FF,
// and the window's bytes past the body follow unchanged. p and n then point into restored_, which
// holds these bytes until GetMetadata empties it.
void TMetadataId3::RestoreTag(const uint8_t*& p, size_t& n, uint64_t& tagEnd)
{
    const size_t bodyEnd = size_t(std::min<uint64_t>(tagEnd, n));
    restored_.clear();
    restored_.reserve(n);
    restored_.insert(restored_.end(), p, p + 10);
    for (size_t i = 10; i < bodyEnd; ++i) {
        restored_.push_back(p[i]);
        if (p[i] == 0xFF && i + 1 < bodyEnd && p[i + 1] == 0x00)
            ++i;
    }
    // tagEnd shrinks by the number of bytes removed; with one FF 00 pair in a fully mapped body,
    // 300 becomes 299.
    tagEnd -= bodyEnd - restored_.size();
    restored_.insert(restored_.end(), p + bodyEnd, p + n);
    p = restored_.data();
    n = restored_.size();
}

#define ID3_WARNING(message)                                                                                 \
    ZT_LOG(QStringLiteral(message), LOG_WARNING, QStringLiteral("Filename=") + file_.Path(), -1)

// Walks v2.3 and v2.4 frames with 10-byte headers (4-byte id, size, two flag bytes) from offset
// 10. It answers 0 when a frame id position holds no uppercase letter (padding, or no frames), 4
// when a header or body, or the next header's start, passes the window, and 1 when a frame ends
// past tagEnd or 52 frames are read.
int32_t TMetadataId3::GetMetadataId3V23(uint64_t mask, MediaInfoRecord& record)
{
    const TMappedWindow window = file_.Map(0, 0);
    const uint8_t* p = window.pData;
    size_t n = size_t(window.Available);
    // Header flag 0x40 marks an extended header, which this walker does not skip; GetMetadata may
    // then read ID3v1 instead.
    if (p[5] & 0x40)
        return 2;
    if (n <= 10 || !isUpper(p[10]))
        return 0;
    const bool v24 = tagCode_ == 132;
    bool tagUnsync = (p[5] & 0x80) != 0;
    // tagEnd is the offset just past the tag: a size of 257 gives 267.
    uint64_t tagEnd = 10 + sevenBitSum(p + 6);
    // ID3v2.4 unsynchronises frame by frame; ID3v2.3 the tag as a whole.
    if (tagUnsync && !v24) {
        RestoreTag(p, n, tagEnd);
        tagUnsync = false;
    }
    uint8_t keptType = kNoPicture;
    size_t pos = 10;
    for (int counter = 0;; ++counter) {
        // Every frame header needs all 10 bytes inside the window.
        if (pos + 10 > n) {
            ID3_WARNING("Thumbnail extraction failed! Mapping too small");
            return 4;
        }
        const uint8_t* frame = p + pos;
        if (!isValidFrameId(frame, 4))
            return 0;
        // v2.4 frame sizes use seven bits per byte like the tag size; v2.3 sizes are plain 32-bit
        // big-endian. Example: 00 00 01 00 gives 128 in v2.4 and 256 in v2.3.
        const uint64_t size = v24 ? sevenBitSum(frame + 4) : bigEndian32(frame + 4);
        const QByteArrayView id(frame, 4);
        if (pos + 10 + size > n) {
            if (id == "APIC" && (mask & MI_COVER))
                ID3_WARNING("Thumbnail extraction failed! Mapping smaller than thumbnail size.");
            else
                ID3_WARNING("Thumbnail extraction failed! Mapping too small");
            return 4;
        }
        // FrameData runs each time data or text is called and reuses work_, so each Frame is used
        // up before the next call.
        const auto data = [&] { return FrameData(frame, 10, size_t(size), tagUnsync, frame[9]); };
        const auto text = [&](bool skipDescription) {
            const Frame f = data();
            return f.refused ? QString() : DecodeId3Text(f.data, f.size, skipDescription, false);
        };
        if (id == "APIC") {
            // Pictures keep being decoded until one of front-cover type is kept, so a later front
            // cover replaces any other picture kept before it.
            if ((mask & MI_COVER) && keptType != kFrontCover) {
                const Frame f = data();
                if (!f.refused && decodeApic(f.data, f.size, record, keptType) == 0)
                    record.Available |= MI_COVER;
            }
        } else {
            applyTextFrame(id, mask, record, text);
        }
        const uint64_t next = pos + 10 + size;
        // The next header must start inside the window, so a frame ending exactly at the window's
        // end answers 4 even when it is the tag's last.
        if (next >= n) {
            ID3_WARNING("Thumbnail extraction failed! Mapping too small");
            return 4;
        }
        // counter starts at 0 and is tested after each frame, so at most 52 frames are read.
        if (next > tagEnd || counter > 50)
            return 1;
        // Padding after the last frame starts with a zero byte, which ends the walk with 0.
        if (!isUpper(p[next]))
            return 0;
        pos = size_t(next);
    }
}

// Does the same walk over v2.2 frames with 6-byte headers (3-byte id, 24-bit size). It has no
// frame flags and no extended-header check, and undoes tag-wide unsynchronisation (flag 0x80)
// first through RestoreTag.
int32_t TMetadataId3::GetMetadataId3V22(uint64_t mask, MediaInfoRecord& record)
{
    const TMappedWindow window = file_.Map(0, 0);
    const uint8_t* p = window.pData;
    size_t n = size_t(window.Available);
    if (n <= 10 || !isUpper(p[10]))
        return 0;
    uint64_t tagEnd = 10 + sevenBitSum(p + 6);
    if (p[5] & 0x80)
        RestoreTag(p, n, tagEnd);
    uint8_t keptType = kNoPicture;
    size_t pos = 10;
    for (int counter = 0;; ++counter) {
        if (pos + 6 > n) {
            ID3_WARNING("Thumbnail extraction failed! Mapping too small");
            return 4;
        }
        const uint8_t* frame = p + pos;
        if (!isValidFrameId(frame, 3))
            return 0;
        // Example: size bytes 00 01 00 give 256.
        const uint64_t size = (uint64_t(frame[3]) << 16) | (uint64_t(frame[4]) << 8) | frame[5];
        const QByteArrayView id(frame, 3);
        if (pos + 6 + size > n) {
            if (id == "PIC" && (mask & MI_COVER))
                ID3_WARNING("Thumbnail extraction failed! Mapping smaller than thumbnail size.");
            else
                ID3_WARNING("Thumbnail extraction failed! Mapping too small");
            return 4;
        }
        // v2.2 frames carry no format flags, so FrameData only offsets the data past the header.
        const auto data = [&] { return FrameData(frame, 6, size_t(size), false, 0); };
        const auto text = [&](bool skipDescription) {
            const Frame f = data();
            return DecodeId3Text(f.data, f.size, skipDescription, true);
        };
        if (id == "PIC") {
            if ((mask & MI_COVER) && keptType != kFrontCover) {
                const Frame f = data();
                if (decodePic(f.data, f.size, record, keptType) == 0)
                    record.Available |= MI_COVER;
            }
        } else {
            // Ids are renamed to their v2.3 form so applyTextFrame serves both walkers; "TYE"
            // becomes "TYER", and unknown ids match nothing.
            applyTextFrame(v23FrameId(id), mask, record, text);
        }
        const uint64_t next = pos + 6 + size;
        if (next >= n) {
            ID3_WARNING("Thumbnail extraction failed! Mapping too small");
            return 4;
        }
        if (next > tagEnd || counter > 50)
            return 1;
        if (!isUpper(p[next]))
            return 0;
        pos = size_t(next);
    }
}
