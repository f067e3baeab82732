/*
 * Works out, for one picture directory of a TIFF or EXIF block, whether its bytes make a decodable
 * picture and where those bytes lie. ClassifyPicture picks a path from Compression, and reads the
 * directory as JPEG when no compression is given but a JPEG offset and length are. It then finds
 * the bytes as one block or as strips. JoinPictureStrips copies several strips into the record's
 * OwnedStream, whose memory then backs JpegData or RawData. For JPEG data ReadPictureJpegHeader
 * reads the frame's size through sJpegMarkers, and every offset is checked against dataLength
 * before tiffHeader is read.
 */
#include "metadata/MetadataImagePictures.h"

#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageJpegMarkers.h"

#include <algorithm>
#include <vector>

namespace {

// One strip array (offsets or byte counts) read by its entry's type; an
// array that lies outside the data has no elements.
std::vector<uint32_t> stripArray(const sIfdEntry& e, const uint8_t* tiffHeader, uint64_t dataLength,
                                 bool littleEndian)
{
    // Bytes per element by TIFF field type: 1 for BYTE, ASCII, SBYTE and UNDEFINED, 2 for SHORT
    // and SSHORT, 4 for LONG, SLONG and FLOAT.
    uint32_t size = 0;
    switch (e.Type) {
    case 1: case 2: case 6: case 7: size = 1; break;
    case 3: case 8: size = 2; break;
    case 4: case 9: case 11: size = 4; break;
    default: break;
    }
    std::vector<uint32_t> values;
    // Elements of another type read as 0: strips of no bytes, which add nothing.
    if (size == 0)
        return values;
    const uint64_t bytes = uint64_t(e.Count) * size;
    // Up to four bytes of elements sit in the entry's Value itself and are read low bits first:
    // type 3 with Count 2 and Value 0x00200010 gives 0x10, then 0x20.
    if (bytes <= 4) {
        for (uint32_t i = 0; i < e.Count; ++i)
            values.push_back(size == 1 ? (e.Value >> (8 * i)) & 0xFF : size == 2 ? (e.Value >> (16 * i)) & 0xFFFF : e.Value);
        return values;
    }
    // The offset is checked first, then the length against what remains, so no sum can overflow:
    // offset 90 with 16 bytes and dataLength 100 is refused, since 16 > 10.
    if (uint64_t(e.Value) > dataLength || bytes > dataLength - e.Value)
        return values;
    const uint8_t* p = tiffHeader + e.Value;
    values.reserve(e.Count);
    for (uint32_t i = 0; i < e.Count; ++i, p += size) {
        uint32_t v = 0;
        for (uint32_t b = 0; b < size; ++b)
            v |= uint32_t(p[b]) << (8 * (littleEndian ? b : size - 1 - b));
        values.push_back(v);
    }
    return values;
}

// True when the range from offset for length bytes lies within the data; subtracting rather than
// adding keeps the test free of overflow, and an empty range at the very end passes.
bool insideData(uint64_t offset, uint64_t length, uint64_t dataLength)
{
    return offset <= dataLength && length <= dataLength - offset;
}

// The picture's one block, refused when it reaches past the data.
const uint8_t* singleBlock(sPictureIFD& picture, const uint8_t* tiffHeader, uint64_t dataLength, uint64_t offset,
                           uint64_t length)
{
    if (!insideData(offset, length, dataLength))
        return nullptr;
    // DataLength is set only for a range that passed, so a refused block leaves it as it was.
    picture.DataLength = uint32_t(length);
    return tiffHeader + offset;
}

bool stripEntriesPresent(const sPictureIFD& picture)
{
    return picture.StripOffsetsEntry.Tag == 273 && picture.StripByteCountsEntry.Tag == 279;
}

// The strips joined, or the single strip; null when there is none or it
// lies outside the data.
const uint8_t* stripData(sPictureIFD& picture, const uint8_t* tiffHeader, uint64_t dataLength, bool littleEndian,
                         bool alwaysJoin)
{
    const sIfdEntry& offsets = picture.StripOffsetsEntry;
    const sIfdEntry& counts = picture.StripByteCountsEntry;
    // Two or more entries on either side mean several strips, which must be joined; with one entry
    // each, the Values themselves are the offset and length, and the block is used in place
    // without copying.
    if (alwaysJoin || std::max(offsets.Count, counts.Count) >= 2)
        return JoinPictureStrips(picture, tiffHeader, dataLength, littleEndian);
    return singleBlock(picture, tiffHeader, dataLength, offsets.Value, counts.Value);
}

void classifyJpeg(sPictureIFD& picture)
{
    uint32_t width = 0, height = 0, bits = 0;
    const bool frame = ReadPictureJpegHeader(picture, &width, &height, &bits);
    if (frame) {
        picture.Width = width;
        picture.Height = height;
        picture.BitsPerPixel = bits;
    }
    // Status 1 needs a baseline or progressive frame with a non-zero width and height; every other
    // outcome sets 2.
    picture.Status = frame && picture.Width != 0 && picture.Height != 0 ? 1 : 2;
}

} // namespace

const uint8_t* JoinPictureStrips(sPictureIFD& picture, const uint8_t* tiffHeader, uint64_t dataLength,
                                 bool littleEndian)
{
    const std::vector<uint32_t> offsets = stripArray(picture.StripOffsetsEntry, tiffHeader, dataLength, littleEndian);
    const std::vector<uint32_t> counts = stripArray(picture.StripByteCountsEntry, tiffHeader, dataLength, littleEndian);
    // The stream is made once and reused, so a second call appends after what it already holds.
    if (!picture.OwnedStream)
        picture.OwnedStream = std::make_unique<TMemoryStreamEx>();
    TMemoryStreamEx& stream = *picture.OwnedStream;
    // Offsets without counts, or counts without offsets, are ignored: 5 offsets and 4 counts join
    // 4 strips.
    const size_t strips = std::min(offsets.size(), counts.size());
    // Reserves room for strips as long as the first one, capped at the data's size: 3 strips with
    // a first strip of 8000 bytes reserve 24000.
    if (stream.GetSize() == 0 && strips > 0)
        stream.SetCapacity(std::min<uint64_t>(uint64_t(counts[0]) * strips, dataLength));
    for (size_t i = 0; i < strips; ++i)
        if (insideData(offsets[i], counts[i], dataLength))
            stream.WriteBuffer(tiffHeader + offsets[i], counts[i]);
    // A joined size beyond 32 bits is reported as UINT32_MAX.
    picture.DataLength = uint32_t(std::min<uint64_t>(stream.GetSize(), UINT32_MAX));
    return stream.Memory();
}

bool ReadPictureJpegHeader(const sPictureIFD& picture, uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel)
{
    const uint8_t* data = picture.JpegData;
    // Requires the JPEG start-of-image marker FF D8, followed by the FF of the next marker, before
    // any parsing.
    if (data == nullptr || picture.DataLength < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    sJpegMarkers markers;
    markers.AnalyseData(data, picture.DataLength, QString(), width != nullptr || height != nullptr);
    if (width)
        *width = markers.Width;
    if (height)
        *height = markers.Height;
    if (bitsPerPixel)
        *bitsPerPixel = markers.Components * markers.Precision;
    // Only a baseline (SOF0) or progressive (SOF2) frame counts; other frame types return false
    // even though the outputs were filled.
    return markers.Sof0 != nullptr || markers.Sof2 != nullptr;
}

void ClassifyPicture(sPictureIFD& picture, const uint8_t* tiffHeader, uint64_t dataLength, bool littleEndian)
{
    // Planar configuration 2 stores each colour plane apart, which none of the paths below reads,
    // so the picture is refused at once.
    if (picture.PlanarConfiguration == 2) {
        picture.Status = 2;
        return;
    }
    uint16_t compression = picture.Compression;
    const bool thumbnailTags = picture.JpegOffset != 0 && picture.JpegLength != 0;
    // A directory with a JPEG offset and length but no Compression tag is read as compression 6.
    if (compression == 0 && thumbnailTags)
        compression = 6;
    switch (compression) {
    case 0:
        // With no compression and no thumbnail tags, Status is 3 when the directory still carries
        // a size or an orientation, and 0 when it carries neither.
        picture.Status = (picture.Width != 0 && picture.Height != 0) || picture.Orientation != 0 ? 3 : 0;
        return;
    case 1: {
        const uint16_t samples = picture.SamplesPerPixel;
        // Uncompressed data is taken only as 8-bit RGB (photometric 2) with 1, 3 or 4 samples per
        // pixel.
        if (picture.PhotometricInterpretation != 2 || picture.BitsPerSample != 8 ||
            !(samples == 1 || samples == 3 || samples == 4)) {
            picture.Status = 2;
            return;
        }
        const uint8_t* data = nullptr;
        bool found = true;
        // The thumbnail tags win over the strips; with neither, Status is left unchanged and no
        // data is set.
        if (thumbnailTags)
            data = singleBlock(picture, tiffHeader, dataLength, picture.JpegOffset, picture.JpegLength);
        else if (stripEntriesPresent(picture))
            data = stripData(picture, tiffHeader, dataLength, littleEndian, false);
        else
            found = false;
        if (!found)
            return;
        if (data == nullptr || picture.DataLength == 0) {
            picture.Status = 2;
            return;
        }
        picture.RawData = data;
        // Computed in 64 bits so that large dimensions can't overflow before the division.
        const uint64_t pixels = uint64_t(picture.Width) * picture.Height;
        if (pixels == 0) {
            picture.BitsPerPixel = 0;
            picture.Status = 2;
            return;
        }
        // Bits per pixel come from the bytes found, not from the tags: 15000 bytes for 100 x 50
        // pixels give 120000 / 5000 = 24.
        picture.BitsPerPixel = uint32_t(std::min<uint64_t>(uint64_t(picture.DataLength) * 8 / pixels, UINT32_MAX));
        picture.Status = 1;
        return;
    }
    case 6: {
        const uint8_t* data = nullptr;
        // A zero offset Value or zero count Value is treated as no strips at all.
        if (thumbnailTags)
            data = singleBlock(picture, tiffHeader, dataLength, picture.JpegOffset, picture.JpegLength);
        else if (stripEntriesPresent(picture) && picture.StripOffsetsEntry.Value != 0 &&
                 picture.StripByteCountsEntry.Value != 0)
            data = stripData(picture, tiffHeader, dataLength, littleEndian, false);
        if (data == nullptr) {
            picture.Status = 2;
            return;
        }
        picture.JpegData = data;
        classifyJpeg(picture);
        return;
    }
    case 7: {
        // YCbCr strips (photometric 6) are accepted only when no separate JPEGTables entry (tag
        // 347) would have to be merged into the data.
        const bool separateTables = picture.JpegTablesEntry.Tag == 347 && picture.JpegTablesEntry.Value != 0;
        if (picture.PhotometricInterpretation != 6 || !stripEntriesPresent(picture) ||
            picture.StripOffsetsEntry.Value == 0 || picture.StripByteCountsEntry.Value == 0 || separateTables) {
            picture.Status = 2;
            return;
        }
        // Always copied through the stream, even when there is a single strip.
        picture.JpegData = stripData(picture, tiffHeader, dataLength, littleEndian, true);
        classifyJpeg(picture);
        return;
    }
    default:
        picture.Status = 2;
        return;
    }
}

sPictureIFD* ExifData::AddJpegThumbnail(const uint8_t* data, uint64_t length)
{
    // DataLength is 32-bit; a longer preview is no preview.
    if (data == nullptr || length > UINT32_MAX)
        return nullptr;
    // AnalyseData must return 0 for the buffer to be kept; its frame size becomes the picture's,
    // and BitsPerPixel is set to 8 whatever the frame says.
    sJpegMarkers markers;
    if (markers.AnalyseData(data, length, QString(), true) != 0)
        return nullptr;
    auto picture = std::make_unique<sPictureIFD>();
    picture->JpegData = data;
    picture->DataLength = uint32_t(length);
    picture->Width = markers.Width;
    picture->Height = markers.Height;
    picture->BitsPerPixel = 8;
    // Pictures owns the record, which only points at the caller's bytes, so those bytes must
    // outlive it.
    Pictures.push_back(std::move(picture));
    return Pictures.back().get();
}
