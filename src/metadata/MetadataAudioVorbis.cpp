/*
 * Reads a Vorbis comment block, as carried by FLAC and Ogg, into the record, and decodes
 * FLAC-layout picture blocks as the cover. The block holds a little-endian vendor length and
 * vendor string, an entry count capped at 100, then length-prefixed UTF-8 "KEY=value" entries. A
 * METADATA_BLOCK_PICTURE entry holds Base64 text of the same picture layout DecodePictureBlock
 * reads, with its big-endian fields.
 */
#include "metadata/MetadataAudioVorbis.h"

#include "foundation/Base64.h"
#include "metadata/MetadataAudioCover.h"
#include "metadata/MetadataAudioText.h"

namespace {

constexpr uint32_t kNoPicture = 255;
constexpr uint32_t kFrontCover = 3;
// A block claiming more entries than this answers 3 without reading any.
constexpr uint32_t kMaxEntries = 100;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The first value of a key is taken; a field the record holds stays.
bool wanted(uint64_t mask, const MediaInfoRecord& record, uint32_t bit)
{
    return (mask & bit) && !(record.Available & bit);
}

} // namespace

// Splits at the first '=', so "A=B=C" gives key "A" and value "B=C"; an entry with no '=' clears
// both and answers false.
bool SplitComment(const QString& entry, QString& key, QString& value)
{
    const qsizetype at = entry.indexOf(u'=');
    if (at < 0) {
        key.clear();
        value.clear();
        return false;
    }
    key = entry.left(at);
    value = entry.mid(at + 1);
    return true;
}

// Layout: picture type, MIME length and MIME, description length and text, four 32-bit image
// values, data length, then data. Example: MIME "image/png" (9 bytes) and an empty description put
// the data length at 37 and the data at 41. Answers 3 for an unaccepted MIME type and 1 when the
// block is cut short or the picture fails.
int32_t DecodePictureBlock(const uint8_t* data, size_t size, MediaInfoRecord& record, uint32_t& keptType)
{
    if (size < 8)
        return 1;
    const uint32_t type = be32(data);
    const uint64_t mimeLength = be32(data + 4);
    if (8 + mimeLength > size)
        return 1;
    if (!audiotag::IsCoverMimeType(QByteArrayView(data + 8, qsizetype(mimeLength))))
        return 3;
    uint64_t pos = 8 + mimeLength;
    if (pos + 4 > size)
        return 1;
    pos += 4 + uint64_t(be32(data + pos)); // the description
    pos += 16;                             // width, height, depth, colours
    if (pos + 4 > size)
        return 1;
    const uint64_t length = be32(data + pos);
    pos += 4;
    if (pos + length > size)
        return 1;
    if (!audiotag::DecodeCover(data + pos, size_t(length), record))
        return 1;
    keptType = type;
    return 0;
}

int32_t ReadVorbisComments(const uint8_t* block, size_t size, uint64_t mask, MediaInfoRecord& record)
{
    if (size < 4)
        return 4;
    // The vendor string is skipped by its length; a count that does not fit after it answers 4.
    uint64_t pos = 4 + uint64_t(le32(block));
    if (pos + 4 > size)
        return 4;
    const uint32_t count = le32(block + pos);
    pos += 4;
    if (count > kMaxEntries)
        return 3;
    uint32_t keptType = kNoPicture;
    QString key, value;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos + 4 > size)
            return 4;
        const uint64_t length = le32(block + pos);
        if (pos + 4 + length > size)
            return 4;
        // Entries are decoded as UTF-8, and trailing NULs are cut before the split.
        const QString entry = audiotag::WithoutTrailingNuls(
            QString::fromUtf8(reinterpret_cast<const char*>(block + pos + 4), qsizetype(length)));
        pos += 4 + length;
        // Entries without '=' and unknown keys are passed over.
        if (!SplitComment(entry, key, value))
            continue;
        key = audiotag::AsciiUpper(key);
        // text stores the value even when it is empty. number leaves the bit unset when the value
        // is not a whole integer, so a later entry with the same key can still fill it.
        const auto text = [&](QString& field, uint32_t bit) {
            field = value;
            record.Available |= bit;
        };
        const auto number = [&](uint16_t& field, uint32_t bit) {
            if (const auto n = audiotag::WholeInteger(value)) {
                field = uint16_t(*n);
                record.Available |= bit;
            }
        };
        // Keys are compared after ASCII upper-casing, so "title" and "Title" both match.
        if (key == u"TITLE") {
            if (wanted(mask, record, MI_TITLE))
                text(record.Title, MI_TITLE);
        } else if (key == u"ARTIST") {
            if (wanted(mask, record, MI_ARTIST))
                text(record.Artist, MI_ARTIST);
        } else if (key == u"GENRE") {
            if (wanted(mask, record, MI_GENRE))
                text(record.Genre, MI_GENRE);
        } else if (key == u"COMMENT") {
            if (wanted(mask, record, MI_COMMENT))
                text(record.Comment, MI_COMMENT);
        } else if (key == u"ALBUM") {
            if (wanted(mask, record, MI_ALBUM))
                text(record.Album, MI_ALBUM);
        } else if (key == u"DATE") {
            if (wanted(mask, record, MI_YEAR))
                number(record.Year, MI_YEAR);
        } else if (key == u"TRACKNUMBER") {
            if (wanted(mask, record, MI_TRACK))
                number(record.TrackNumber, MI_TRACK);
        } else if (key == u"METADATA_BLOCK_PICTURE") {
            // Pictures in every entry share keptType, so none is decoded after a front-cover
            // picture is kept.
            if ((mask & MI_COVER) && keptType != kFrontCover) {
                const QByteArray encoded = value.toLatin1();
                // The value is passed as Latin-1 bytes, and the decoded bytes are read as a
                // picture block.
                const QByteArray picture = Base64DecodeBuffer(encoded.constData(), int32_t(encoded.size()));
                if (DecodePictureBlock(
                        reinterpret_cast<const uint8_t*>(picture.constData()), size_t(picture.size()), record, keptType)
                    == 0)
                    record.Available |= MI_COVER;
            }
        }
    }
    return 0;
}
