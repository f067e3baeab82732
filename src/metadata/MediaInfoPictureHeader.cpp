#include "metadata/MediaInfoPictureHeader.h"

#include "metadata/MetadataImageJpegMarkers.h"

#include "foundation/ExceptionEx.h"

namespace {

uint32_t Read16(const uint8_t* p, bool little)
{
    return little ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] << 8 | p[1]);
}

uint32_t Read32(const uint8_t* p, bool little)
{
    return little ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                  : uint32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

int32_t JpegBitsPerPixel(const QByteArray& data)
{
    sJpegMarkers markers;
    markers.Data = reinterpret_cast<const uint8_t*>(data.constData());
    markers.Length = uint64_t(data.size());
    try {
        if (ParseJpegMarkers(markers, true) != 0)
            return 0;
    } catch (const ExceptionEx&) {
        return 0; // the reader of last resort stays silent
    }
    return int32_t(markers.Precision * markers.Components);
}

int32_t PngBitsPerPixel(const QByteArray& data)
{
    // Signature, IHDR length and type, width, height, depth, colour type.
    if (data.size() < 26 || data.mid(12, 4) != "IHDR")
        return 0;
    const int depth = uint8_t(data[24]);
    switch (uint8_t(data[25])) {
    case 0:
    case 3:
        return depth;
    case 2:
        return depth * 3;
    case 4:
        return depth * 2;
    case 6:
        return depth * 4;
    default:
        return 0;
    }
}

int32_t BmpBitsPerPixel(const QByteArray& data)
{
    if (data.size() < 18)
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const uint32_t headerSize = Read32(p + 14, true);
    if (headerSize == 12 && data.size() >= 26)
        return int32_t(Read16(p + 24, true));
    if (headerSize >= 40 && data.size() >= 30)
        return int32_t(Read16(p + 28, true));
    return 0;
}

// The first directory's BitsPerSample (its first value) and
// SamplesPerPixel (1 when absent); every read inside the data.
int32_t TiffBitsPerPixel(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const uint64_t size = uint64_t(data.size());
    if (size < 8)
        return 0;
    const bool little = p[0] == 'I';
    const uint64_t directory = Read32(p + 4, little);
    if (directory > size || size - directory < 2)
        return 0;
    const uint64_t count = Read16(p + directory, little);
    if ((size - directory - 2) / 12 < count)
        return 0;
    uint32_t bits = 0;
    uint32_t samples = 1;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = p + directory + 2 + 12 * i;
        const uint32_t tag = Read16(entry, little);
        const uint32_t type = Read16(entry + 2, little);
        const uint32_t values = Read32(entry + 4, little);
        if (type != 3 || values == 0) // SHORT values only
            continue;
        uint32_t first = Read16(entry + 8, little);
        if (values > 2) { // the values stand elsewhere
            const uint64_t at = Read32(entry + 8, little);
            if (at > size || size - at < 2)
                return 0;
            first = Read16(p + at, little);
        }
        if (tag == 258)
            bits = first;
        else if (tag == 277)
            samples = first;
    }
    return int32_t(bits * samples);
}

} // namespace

TPictureKind PictureKindOf(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return TPictureKind::Jpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return TPictureKind::Png;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return TPictureKind::Gif;
    if (head.startsWith("BM") && head.size() >= 18) {
        // "BM" alone is too weak: the info header's size must be a known one.
        const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
        switch (Read32(p + 14, true)) {
        case 12:
        case 40:
        case 52:
        case 56:
        case 64:
        case 108:
        case 124:
            return TPictureKind::Bmp;
        default:
            break;
        }
    }
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return TPictureKind::Tiff;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return TPictureKind::Webp;
    return TPictureKind::None;
}

int32_t PictureBitsPerPixel(TPictureKind kind, const QByteArray& data)
{
    switch (kind) {
    case TPictureKind::Jpeg:
        return JpegBitsPerPixel(data);
    case TPictureKind::Png:
        return PngBitsPerPixel(data);
    case TPictureKind::Gif:
        return 8;
    case TPictureKind::Bmp:
        return BmpBitsPerPixel(data);
    case TPictureKind::Tiff:
        return TiffBitsPerPixel(data);
    default:
        return 0;
    }
}
