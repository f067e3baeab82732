/*
 * Reads an APEv2 tag from Monkey's Audio, Musepack and WavPack files. First the file's head is
 * checked for one of those formats. Then the last mapped window is searched for the APETAGEX
 * signature, and its 32-byte header is validated. The items after it are walked within the tag's
 * stated size. Each item's text, number or picture is written to the record only for groups the
 * mask asks for.
 */
#include "metadata/MetadataAudioApe.h"

#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsDetect.h"
#include "metadata/MetadataAudioCover.h"
#include "metadata/MetadataAudioText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kHeaderSize = 32;
// APEv2 flag bit 29 marks the 32 bytes as the tag's header rather than its footer.
constexpr uint32_t kHeaderFlag = 1u << 29;

// Reads a little-endian 32-bit value byte by byte, so the pointer needs no alignment.
uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The version test as the tags are written: 1000 and 2000 both pass.
bool isTagHeader(const uint8_t* h)
{
    const uint32_t version = le32(h + 8);
    if ((version & (1000 | 2000)) == 0 || (version & 2000) == 0)
        return false;
    // Offsets 16 and 20 hold the item count and the flags. A header with no items, without the
    // header flag, or with nonzero bytes 24 to 31 is refused.
    if (le32(h + 16) == 0 || (le32(h + 20) & kHeaderFlag) == 0)
        return false;
    for (int i = 24; i < 32; ++i)
        if (h[i] != 0)
            return false;
    return true;
}

} // namespace

int32_t TMetadataApe::ReadApeTag(uint64_t mask, MediaInfoRecord& record)
{
    {
        const TMappedWindow head = file_.Map(0, 0);
        // The format check uses the file's head. The head window's scope ends before the last
        // window is mapped.
        const uint32_t format = DetectFileFormat(head.pData, head.Available, false);
        if (format != FF_APE && format != FF_MPC && format != FF_WAVPACK)
            return 1;
    }
    const TMappedWindow window = file_.Map(file_.LastWindowOffset(), 0);
    const uint8_t* p = window.pData;
    const uint64_t n = window.Available;
    static constexpr char kSignature[] = "APETAGEX";
    // Only the first APETAGEX in the window is taken. If it is a footer, the header test refuses
    // it and nothing is read.
    const uint8_t* found = std::search(p, p + n, kSignature, kSignature + 8);
    if (found == p + n)
        return 0;
    const uint64_t header = uint64_t(found - p);
    if (header + kHeaderSize > n || !isTagHeader(found))
        return 0;
    // The stated size counts from just after the header. For example, a header at 100 with size
    // 500 ends the items at 632, or sooner if the window ends first.
    const uint64_t end = std::min(n, header + kHeaderSize + le32(found + 12));
    const uint32_t count = le32(found + 16);
    bool frontFound = false;
    uint64_t pos = header + kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // Each item is an 8-byte size-and-flags prefix, then a zero-ended key, then the value. Any
        // part reaching past `end` stops the walk with 0, and fields already set are kept.
        if (pos + 8 > end)
            return 0;
        const uint64_t valueSize = le32(p + pos);
        const uint32_t flags = le32(p + pos + 4);
        const uint64_t keyStart = pos + 8;
        const uint64_t keyEnd = audiotag::FindZeroByte(p, size_t(keyStart), size_t(end));
        if (keyEnd >= end)
            return 0;
        const uint64_t valueStart = keyEnd + 1;
        if (valueStart + valueSize > end)
            return 0;
        // The cursor moves past the value before the key is matched, so skipped or unknown items,
        // and the `continue` below, still advance the walk.
        pos = valueStart + valueSize;
        // Keys are compared in lower case, so "Title" and "TITLE" both match.
        const QString key = audiotag::AsciiLower(
            QString::fromLatin1(reinterpret_cast<const char*>(p + keyStart), qsizetype(keyEnd - keyStart)));
        const uint8_t* value = p + valueStart;
        const auto text = [&](QString& field, uint32_t bit) {
            field = audiotag::WithoutTrailingNuls(
                QString::fromUtf8(reinterpret_cast<const char*>(value), qsizetype(valueSize)));
            record.Available |= bit;
        };
        const auto number = [&](uint16_t& field, uint32_t bit) {
            const QString digits = audiotag::WholeFileText(QByteArrayView(value, qsizetype(valueSize)));
            // A year or track is written only when the whole value reads as an integer.
            if (const auto v = audiotag::WholeInteger(digits)) {
                field = uint16_t(*v);
                record.Available |= bit;
            }
        };
        if ((mask & MI_TITLE) && key == u"title")
            text(record.Title, MI_TITLE);
        else if ((mask & MI_ALBUM) && key == u"album")
            text(record.Album, MI_ALBUM);
        else if ((mask & MI_ARTIST) && key == u"artist")
            text(record.Artist, MI_ARTIST);
        else if ((mask & MI_GENRE) && key == u"genre")
            text(record.Genre, MI_GENRE);
        else if ((mask & MI_COMMENT) && key == u"comment")
            text(record.Comment, MI_COMMENT);
        else if ((mask & MI_YEAR) && key == u"year")
            number(record.Year, MI_YEAR);
        else if ((mask & MI_TRACK) && key == u"track")
            number(record.TrackNumber, MI_TRACK);
        else if ((mask & MI_COVER) && !frontFound && (flags & 6) == 2) {
            // A description ending at its zero byte, then the picture; an
            // item without the zero byte holds no picture.
            const uint64_t descriptionEnd = audiotag::FindZeroByte(value, 0, size_t(valueSize));
            if (descriptionEnd >= valueSize)
                continue;
            const uint64_t start = descriptionEnd + 1;
            if (audiotag::DecodeCover(value + start, size_t(valueSize - start), record)) {
                record.Available |= MI_COVER;
                frontFound = key.contains(u"front");
            }
        }
    }
    return 0;
}
