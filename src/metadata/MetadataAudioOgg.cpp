/*
 * Finds the comment header of an Ogg stream (Vorbis, Theora or Opus) among the pages of the first
 * mapped window. It passes that packet, with the signature removed, to ReadVorbisComments. Each
 * page has a 27-byte header whose byte 26 counts the lacing values that follow, and their sum is
 * the payload size. A comment packet whose page ends on a lacing value of 255 continues onto the
 * following pages, so its pieces are joined in one buffer until a page ends it.
 */
#include "metadata/MetadataAudioVorbis.h"

#include "foundation/Logs.h"

#include <cstring>
#include <vector>

namespace {

// Pages searched for the start of a comment header.
constexpr int kLastSearchedPage = 10;

// Bytes of the comment header's signature at the payload's start, 0 when
// the payload has none.
size_t signatureLength(const uint8_t* payload, uint64_t size)
{
    if (size >= 7 && (std::memcmp(payload, "\x03vorbis", 7) == 0 || std::memcmp(payload, "\x81theora", 7) == 0))
        return 7;
    if (size >= 8 && std::memcmp(payload, "OpusTags", 8) == 0)
        return 8;
    return 0;
}

bool isPageStart(const uint8_t* p, uint64_t pos, uint64_t n)
{
    return pos + 4 <= n && std::memcmp(p + pos, "OggS", 4) == 0;
}

} // namespace

int32_t TMetadataOgg::GetMetadata(uint64_t mask, MediaInfoRecord& record)
{
    const TMappedWindow window = file_.Map(0, 0);
    const uint8_t* p = window.pData;
    const uint64_t n = window.Available;
    if (!isPageStart(p, 0, n))
        return 3;
    std::vector<uint8_t> packet; // a comment packet running over pages
    bool pending = false;
    uint64_t page = 0;
    for (int index = 0;; ++index) {
        // Example: two lacing values, 255 and 10, give a 265-byte payload, so the next page starts
        // at page + 27 + 2 + 265 = page + 294.
        uint64_t next = page + 27;
        uint64_t payloadSize = 0;
        if (next <= n) {
            const uint8_t segments = p[page + 26];
            next += segments;
            if (next <= n) {
                for (uint8_t i = 0; i < segments; ++i)
                    payloadSize += p[page + 27 + i];
                next += payloadSize;
            }
        }
        // A page running past the window, or ending exactly at its end, answers 4, since another
        // page header must be able to follow.
        if (next >= n) {
            ZT_LOG(QStringLiteral("Metadata extraction failed! Mapping too small!"), LOG_WARNING,
                QStringLiteral("Filename=") + file_.Path(), -1);
            return 4;
        }
        const uint8_t segments = p[page + 26];
        const uint8_t* payload = p + page + 27 + segments;
        // A final lacing value of 255 means the packet goes on in the next page.
        const bool continues = segments > 0 && payload[-1] == 255;
        const size_t skip = signatureLength(payload, payloadSize);
        if (!pending) {
            if (skip == 0) {
                // A page without a signature before a packet has started is passed over.
                if (index == kLastSearchedPage)
                    return 0;
            } else {
                if (!continues)
                    return ReadVorbisComments(payload + skip, size_t(payloadSize - skip), mask, record);
                packet.reserve(size_t(payloadSize - skip) * 2);
                packet.assign(payload + skip, payload + payloadSize);
                pending = true;
            }
        } else {
            // Continuation pages are appended to the packet; capacity is grown to 20% over what is
            // needed, so a packet spread over many pages is not reallocated on every page.
            const size_t needed = packet.size() + size_t(payloadSize - skip);
            if (packet.capacity() < needed)
                packet.reserve(needed + needed * 20 / 100);
            packet.insert(packet.end(), payload + skip, payload + payloadSize);
            if (!continues)
                return ReadVorbisComments(packet.data(), packet.size(), mask, record);
        }
        page = next;
        // Anything but another "OggS" page after this one ends the search with 0.
        if (!isPageStart(p, page, n))
            return 0;
    }
}
