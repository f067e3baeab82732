/*
 * Reads ISO base media boxes from a byte buffer with bounds checks. nextBox decodes one header and
 * moves a cursor past the box. ReadHeifItemTransform finds the first top-level meta box and scans
 * its children for pitm and the first ipco and ipma inside iprp. It then maps the primary item's
 * ipma indexes onto the ipco box list to take the first irot and ispe. Checks compare remaining
 * lengths (end - p), so no offset sum can wrap.
 */
#include "decode/HeifBoxes.h"

#include "decode/BigEndian.h"

#include <cstring>
#include <vector>

namespace {

struct Box {
    char Type[4] = {};
    uint64_t Body = 0; // first byte after the header
    uint64_t End = 0;  // one past the last byte
};

// Reads the box header at `p` inside [p, end). False at the end of the
// range or for a header that does not fit in it.
bool nextBox(const uint8_t* data, uint64_t& p, uint64_t end, Box& box)
{
    // Eight bytes are needed for the 32-bit size and the type.
    if (p >= end || end - p < 8)
        return false;
    uint64_t size = ReadBigEndian32(data + p);
    std::memcpy(box.Type, data + p + 4, 4);
    uint64_t header = 8;
    // Size 1 means a 64-bit size follows the type; size 0 means the box runs to the end of the
    // range.
    if (size == 1) {
        if (end - p < 16)
            return false;
        size = (uint64_t(ReadBigEndian32(data + p + 8)) << 32) | ReadBigEndian32(data + p + 12);
        header = 16;
    } else if (size == 0) {
        size = end - p;
    }
    // A box smaller than its own header or running past the range stops the caller's loop. For
    // example, size 16 at p = 100 gives Body 108, End 116, and the next box at 116.
    if (size < header || size > end - p)
        return false;
    box.Body = p + header;
    box.End = p + size;
    p = box.End;
    return true;
}

bool is(const Box& box, const char* type)
{
    return std::memcmp(box.Type, type, 4) == 0;
}

// The property boxes of `ipco` in their order; indexes in `ipma` count from 1.
std::vector<Box> propertyBoxes(const uint8_t* data, const Box& ipco)
{
    std::vector<Box> boxes;
    uint64_t p = ipco.Body;
    Box box;
    while (nextBox(data, p, ipco.End, box))
        boxes.push_back(box);
    return boxes;
}

// The 1-based property indexes of `item` in an `ipma` box.
std::vector<uint32_t> itemProperties(const uint8_t* data, const Box& ipma, uint32_t item)
{
    std::vector<uint32_t> indexes;
    uint64_t p = ipma.Body;
    if (ipma.End - p < 8)
        return indexes;
    const uint8_t version = data[p];
    // The low flag bit selects 2-byte property indexes.
    const bool wideIndexes = (data[p + 3] & 1) != 0;
    const uint32_t entries = ReadBigEndian32(data + p + 4);
    p += 8;
    // Version 0 stores 16-bit item ids and later versions store 32-bit ones.
    const uint64_t idBytes = version < 1 ? 2 : 4;
    const uint64_t indexBytes = wideIndexes ? 2 : 1;
    for (uint32_t e = 0; e < entries; ++e) {
        if (ipma.End - p < idBytes + 1)
            break;
        const uint32_t id = idBytes == 2 ? ReadBigEndian16(data + p) : ReadBigEndian32(data + p);
        const uint8_t count = data[p + idBytes];
        p += idBytes + 1;
        if (ipma.End - p < count * indexBytes)
            break;
        for (uint8_t a = 0; a < count; ++a, p += indexBytes) {
            // Entries of other items are still walked so that p stays aligned.
            if (id != item)
                continue;
            // The top bit, which marks an essential property, is masked off: byte 0x83 gives index
            // 3.
            indexes.push_back(wideIndexes ? (ReadBigEndian16(data + p) & 0x7FFFu) : (data[p] & 0x7Fu));
        }
    }
    return indexes;
}

} // namespace

bool ReadHeifItemTransform(const uint8_t* data, uint64_t length, THeifItemTransform& out)
{
    out = THeifItemTransform{};
    if (data == nullptr)
        return false;
    uint64_t p = 0;
    Box meta;
    bool metaFound = false;
    while (nextBox(data, p, length, meta)) {
        if (is(meta, "meta")) {
            metaFound = true;
            break;
        }
    }
    // `meta` is a full box: version and flags come before its children.
    if (!metaFound || meta.End - meta.Body < 4)
        return false;

    bool primaryFound = false;
    uint32_t primary = 0;
    Box ipco, ipma;
    bool ipcoFound = false, ipmaFound = false;
    // Skips meta's four bytes of version and flags.
    uint64_t q = meta.Body + 4;
    Box box;
    while (nextBox(data, q, meta.End, box)) {
        if (is(box, "pitm") && box.End - box.Body >= 6) {
            // A nonzero pitm version means a 32-bit id after version and flags; a body too short
            // for its id is ignored.
            const bool wide = data[box.Body] != 0;
            if (!wide || box.End - box.Body >= 8) {
                primary = wide ? ReadBigEndian32(data + box.Body + 4) : ReadBigEndian16(data + box.Body + 4);
                primaryFound = true;
            }
        } else if (is(box, "iprp")) {
            uint64_t r = box.Body;
            Box child;
            while (nextBox(data, r, box.End, child)) {
                if (is(child, "ipco") && !ipcoFound) {
                    ipco = child;
                    ipcoFound = true;
                } else if (is(child, "ipma") && !ipmaFound) {
                    ipma = child;
                    ipmaFound = true;
                }
            }
        }
    }
    if (!primaryFound)
        return false;
    out.bPrimaryFound = true;
    // A primary item without property boxes still answers true, with only bPrimaryFound set.
    if (!ipcoFound || !ipmaFound)
        return true;

    const std::vector<Box> properties = propertyBoxes(data, ipco);
    for (const uint32_t index : itemProperties(data, ipma, primary)) {
        // Index 0 and indexes past the ipco count are skipped.
        if (index == 0 || index > properties.size())
            continue;
        const Box& property = properties[index - 1];
        if (is(property, "irot") && !out.bRotationFound && property.End - property.Body >= 1) {
            out.bRotationFound = true;
            // Only the low two bits of the irot byte are used, giving 0 to 3 turns.
            out.QuarterTurns = data[property.Body] & 3;
        } else if (is(property, "ispe") && !out.bSizeFound && property.End - property.Body >= 12) {
            out.bSizeFound = true;
            // ispe holds four bytes of version and flags, then the stored width and height.
            out.StoredWidth = ReadBigEndian32(data + property.Body + 4);
            out.StoredHeight = ReadBigEndian32(data + property.Body + 8);
        }
    }
    return true;
}
