/*
 * Walks the FLAC metadata blocks in the file's first mapped window. It reads each comment block
 * into the record and, when the mask asks for the cover, decodes picture blocks until a
 * front-cover picture is kept. Each block starts with a 4-byte header: a last-block flag in the
 * top bit, a 7-bit type, and a 24-bit big-endian length.
 */
#include "metadata/MetadataAudioVorbis.h"

#include "foundation/Logs.h"

#include <cstring>

int32_t TMetadataFlac::GetMetadata(uint64_t mask, MediaInfoRecord& record)
{
    const TMappedWindow window = file_.Map(0, 0);
    const uint8_t* p = window.pData;
    const uint64_t n = window.Available;
    if (n < 4 || std::memcmp(p, "fLaC", 4) != 0)
        return 1;
    const QString dump = QStringLiteral("Filename=") + file_.Path();
    int32_t result = 0;
    uint32_t keptType = 255;
    uint64_t pos = 4;
    for (;;) {
        // The next block header must fit in the window, or the answer is 4.
        if (pos + 4 > n) {
            ZT_LOG(QStringLiteral("Thumbnail extraction failed! Mapping too small"), LOG_WARNING, dump, -1);
            return 4;
        }
        const uint8_t type = p[pos] & 0x7F;
        const bool last = (p[pos] & 0x80) != 0;
        // Example: header 84 00 00 28 gives last set, type 4 and length 40, so the data starts at
        // pos + 4 and the next block at pos + 44.
        const uint64_t length = uint64_t(p[pos + 1]) << 16 | uint64_t(p[pos + 2]) << 8 | p[pos + 3];
        const uint64_t data = pos + 4;
        const bool inside = data + length <= n;
        if (type == 6 && (mask & MI_COVER)) {
            if (!inside) {
                ZT_LOG(QStringLiteral("Thumbnail extraction failed! Mapping smaller "
                                      "than thumbnail size."),
                    LOG_WARNING, dump, -1);
                result = 4;
            } else if (keptType != 3 && DecodePictureBlock(p + data, size_t(length), record, keptType) == 0) {
                record.Available |= MI_COVER;
            }
        } else if (type == 4) {
            // A comment block past the window is not read; the step below
            // then fails, even when the block is flagged the last.
            if (inside)
                result = ReadVorbisComments(p + data, size_t(length), mask, record);
        }
        const uint64_t next = data + length;
        // result is the outcome of whichever came later: the last comment block read or a cover
        // running past the window.
        if (last && (type != 4 || inside))
            return result;
        // The following header must start inside the window, so a non-last block ending exactly at
        // the window's end answers 4.
        if (next >= n) {
            ZT_LOG(QStringLiteral("Thumbnail extraction failed! Mapping too small"), LOG_WARNING, dump, -1);
            return 4;
        }
        pos = next;
    }
}
