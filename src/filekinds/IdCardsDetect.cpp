/*
 * Recognises image, camera RAW and a few audio formats from a file's leading bytes, whatever its
 * name. DetectFileFormat first tests a leading 0x0A byte for PCX. It then switches on the
 * big-endian value of the first two bytes, handing the 00 00 and "II" openings to helpers that try
 * several signatures in turn. Every test checks the length through `Header::has` before it reads.
 * A camera RAW result carries its container above the format id, packed by `Raw`. GetImageCodecId
 * separately maps an image format id to the codec id the decoders use.
 */
#include "filekinds/IdCardsDetect.h"

#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsCodecIds.h"

#include <cstring>
#include <iterator>

namespace {

// The header bytes a test looks at; every test checks `size` against its
// minimum length before it reads, so no read leaves the buffer.
struct Header {
    const uint8_t* bytes;
    uint64_t size;

    bool has(uint64_t minimum) const { return size >= minimum; }
    uint8_t at(uint64_t offset) const { return bytes[offset]; }
    bool matches(uint64_t offset, const char* text, size_t count) const
    {
        return std::memcmp(bytes + offset, text, count) == 0;
    }
    // Little-endian: bytes 01 00 give 1.
    uint16_t le16(uint64_t offset) const { return uint16_t(at(offset) | at(offset + 1) << 8); }
    // Built from two little-endian halves: bytes 10 00 00 00 give 16, the value the CR2 test
    // expects.
    uint32_t le32(uint64_t offset) const { return uint32_t(le16(offset)) | uint32_t(le16(offset + 2)) << 16; }
    // Big-endian: "BM" gives 0x424D, which is how the switch cases spell two-character signatures.
    uint16_t be16(uint64_t offset) const { return uint16_t(at(offset) << 8 | at(offset + 1)); }
    uint32_t be32(uint64_t offset) const { return uint32_t(be16(offset)) << 16 | be16(offset + 2); }
    // Reads the buffer's last two bytes; it is reached only after the length has been checked to
    // be at least 2.
    bool endsWith(uint8_t a, uint8_t b) const { return bytes[size - 2] == a && bytes[size - 1] == b; }
};

// `sizeof(text) - 1` drops only the terminator, so zero bytes inside the literal are compared:
// "*\0" compares two bytes.
#define MATCHES(header, offset, text) (header).matches((offset), (text), sizeof(text) - 1)

constexpr uint32_t Raw(uint8_t kind)
{
    // Raw(RawCanonCr2) is 1 << 16 | 4116 = 69652; DetectedFormat turns it back into 4116 and
    // DetectedRawKind into 1.
    return uint32_t(kind) << 16 | FF_CAMERA_RAW;
}

bool IsPcx(const Header& h)
{
    if (!h.has(128))
        return false;
    const uint8_t version = h.at(1);
    const uint8_t bits = h.at(3);
    const uint8_t planes = h.at(65);
    const uint16_t palette = h.le16(68);
    // For example, version 5, encoding 1, 8 bits, reserved byte 0, 3 planes and palette type 1 all
    // pass.
    return (version == 0 || (version >= 2 && version <= 5)) && h.at(2) == 1
           && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && h.at(64) == 0
           && (planes == 1 || planes == 3 || planes == 4) && (palette == 1 || palette == 2);
}

bool IsSgi(const Header& h)
{
    // The header tests themselves read only up to offset 108, but a full 512-byte header is
    // required.
    if (!h.has(512))
        return false;
    const uint16_t dimension = h.be16(4);
    const uint16_t channels = h.be16(10);
    return h.at(2) <= 1 && (h.at(3) == 1 || h.at(3) == 2) && dimension >= 1 && dimension <= 3
           && (channels == 1 || channels == 3 || channels == 4) && h.be32(12) == 0 && h.be32(16) == 255
           && h.at(20) == 0 && h.be32(104) <= 3 && h.at(108) == 0;
}

// Starts 00 00: ISO boxes (CR3, HEIF, AVIF), JPEG 2000, ICO.
uint32_t DetectZeroZero(const Header& h)
{
    // The literal is split after "\x18" because 'f' is a hex digit and would otherwise join the
    // escape. This CR3 test runs before the generic ftyp test.
    if (h.has(16) && MATCHES(h, 0, "\0\0\0\x18" "ftypcrx \0\0\0\x01"))
        return Raw(RawCanonCr3);
    if (h.has(12) && MATCHES(h, 0, "\0\0\0\x0C\x6A\x50\x20\x20\x0D\x0A\x87\x0A"))
        return FF_JPEG2000;
    if (h.has(12) && MATCHES(h, 4, "ftyp")) {
        // The brand sits at offset 8, right after "ftyp".
        if (MATCHES(h, 8, "heic") || MATCHES(h, 8, "heis") || MATCHES(h, 8, "hevc") || MATCHES(h, 8, "mif1"))
            return FF_HEIF;
        if (MATCHES(h, 8, "avif"))
            return FF_AVIF;
    }
    // Runs after the ftyp tests, so a HEIF box whose size bytes begin 00 00 01 00 is not taken for
    // ICO.
    if (h.has(4) && MATCHES(h, 0, "\0\0\x01\0"))
        return FF_ICO;
    return 0;
}

// Starts "II": TIFF and the little-endian raw containers.
uint32_t DetectIntel(const Header& h)
{
    if (!h.has(4))
        return 0;
    // The `has(4)` check above covers offsets 2..3 for every two-byte test that follows.
    if (MATCHES(h, 2, "*\0")) {
        // CR2 is a TIFF header whose first IFD offset is 16 and whose bytes 8..9 are "CR"; any
        // other "II*\0" is plain TIFF.
        if (h.has(10) && h.le32(4) == 16 && MATCHES(h, 8, "CR"))
            return Raw(RawCanonCr2);
        return FF_TIFF;
    }
    if (MATCHES(h, 2, "U\0"))
        return Raw(RawPanasonicRw2);
    if (MATCHES(h, 2, "RO"))
        return Raw(RawOlympusOrfLittleEndian);
    if (MATCHES(h, 2, "RS"))
        return Raw(RawOlympusOrfIirs);
    // The match starts at offset 2 and covers 14 bytes, hence `has(16)`.
    if (h.has(16) && MATCHES(h, 2, "\x1A\0\0\0" "HEAPCCDR\x02\0"))
        return Raw(RawCanonCrw);
    return 0;
}

} // namespace

uint32_t DetectFileFormat(const uint8_t* buffer, uint64_t length, bool wholeFile) noexcept
{
    if (length == 0)
        return 0;
    const Header h{buffer, length};
    // Tested before the length check, so a leading 0x0A goes only to the PCX test; a one-byte
    // buffer fails its 128-byte minimum and gives 0.
    if (h.at(0) == 0x0A)
        return IsPcx(h) ? FF_PCX : 0;
    // From here on at least two bytes exist, which `be16(0)` and `endsWith` need.
    if (length < 2)
        return 0;

    switch (h.be16(0)) {
    case 0xFFD8:
        // A prefix is accepted on the FF D8 start alone; a whole file must also end with FF D9.
        return !wholeFile || h.endsWith(0xFF, 0xD9) ? FF_JPEG : 0;
    case 0x8950:
        if (h.has(8) && MATCHES(h, 0, "\x89PNG\r\n\x1A\n"))
            return !wholeFile || h.endsWith(0x60, 0x82) ? FF_PNG : 0;
        return 0;
    case 'B' << 8 | 'M':
        // Accepted on "BM" alone, with no further length or header check.
        return FF_BMP;
    case 'G' << 8 | 'I':
        return h.has(4) && MATCHES(h, 0, "GIF8") ? FF_GIF : 0;
    case '8' << 8 | 'B':
        return h.has(4) && MATCHES(h, 0, "8BPS") ? FF_PSD : 0;
    case 'P' << 8 | '1':
    case 'P' << 8 | '4':
        // "P1" or "P4" followed by a newline at byte 2.
        return h.has(3) && h.at(2) == 0x0A ? FF_PBM : 0;
    case 'R' << 8 | 'I':
        // Matches only when the first chunk is "VP8 ": 4 bytes of "RIFF", 4 size bytes, then 8
        // bytes of "WEBPVP8 ".
        return h.has(16) && MATCHES(h, 0, "RIFF") && MATCHES(h, 8, "WEBPVP8 ") ? FF_WEBP : 0;
    case 'q' << 8 | 'o':
        return h.has(4) && MATCHES(h, 0, "qoif") ? FF_QOI : 0;
    case 'M' << 8 | 'A':
        return h.has(4) && MATCHES(h, 0, "MAC ") ? FF_APE : 0;
    case 'M' << 8 | 'P':
        return h.has(4) && MATCHES(h, 0, "MPCK") ? FF_MPC : 0;
    case 'w' << 8 | 'v':
        return h.has(4) && MATCHES(h, 0, "wvpk") ? FF_WAVPACK : 0;
    // The SGI magic number, 474 in big-endian order.
    case 0x01DA:
        return IsSgi(h) ? FF_SGI : 0;
    case 0x0000:
        return DetectZeroZero(h);
    case 'I' << 8 | 'I':
        return DetectIntel(h);
    case 'M' << 8 | 'M':
        // "MM\0*" is big-endian TIFF and is tested before the big-endian ORF signature "MMOR".
        if (h.has(4) && MATCHES(h, 2, "\0*"))
            return FF_TIFF;
        return h.has(4) && MATCHES(h, 2, "OR") ? Raw(RawOlympusOrfBigEndian) : 0;
    // Files starting with "\0MRM" reach this case.
    case 0x004D:
        return h.has(4) && MATCHES(h, 2, "RM") ? Raw(RawMinoltaMrw) : 0;
    case 'F' << 8 | 'O':
        // "FOVb" is tested before the 12-byte "FORM"…"ILBM" check.
        if (h.has(4) && MATCHES(h, 2, "Vb"))
            return Raw(RawSigmaX3f);
        return h.has(12) && MATCHES(h, 0, "FORM") && MATCHES(h, 8, "ILBM") ? FF_IFF : 0;
    case 'F' << 8 | 'U':
        return h.has(16) && MATCHES(h, 0, "FUJIFILMCCD-RAW ") ? Raw(RawFujifilmRaf) : 0;
    default:
        return 0;
    }
}

int32_t GetImageCodecId(uint16_t formatId) noexcept
{
    // By format id, from 4097 (JPEG) to 4116 (camera RAW).
    static constexpr int32_t kCodecs[] = {
        CodecId::MJPEG, CodecId::PNG,    CodecId::BMP,    CodecId::TIFF,   CodecId::GIF,
        CodecId::ICO,   CodecId::JPEG2000, CodecId::JPEGXL, CodecId::IFF_ILBM, CodecId::PPM,
        CodecId::PCX,   CodecId::TARGA,  CodecId::PBM,    CodecId::SGI,    CodecId::QOI,
        CodecId::WEBP,  CodecId::HEIF,   CodecId::AV1,    CodecId::PSD,    CodecId::CAMERA_RAW,
    };
    static_assert(std::size(kCodecs) == FF_CAMERA_RAW - FF_JPEG + 1);
    // Ids below FF_JPEG wrap around: 4096 - 4097 gives 65535 and so 0. FF_PNG (4098) gives
    // position 1, CodecId::PNG; FF_AVIF (4114) gives position 17, CodecId::AV1.
    const uint16_t position = uint16_t(formatId - FF_JPEG);
    return position < std::size(kCodecs) ? kCodecs[position] : 0;
}
