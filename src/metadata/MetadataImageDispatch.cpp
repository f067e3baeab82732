#include "metadata/MetadataImageDispatch.h"

#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageJpegMarkers.h"

#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsDetect.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LibGenBytes.h"
#include "foundation/Logs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>

namespace {

const QString kModule = QStringLiteral("MetadataImage");

// How far into the file each container's metadata is looked for.
constexpr uint64_t kExifSearchBytes = 4096;
constexpr uint64_t kThumbnailSearchBytes = 40960;
constexpr uint64_t kMinoltaSearchBytes = 512;

constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrfMagic = 0x4F52;
constexpr uint16_t kOrfIirsMagic = 0x5352;

const uint8_t kExifIdentifier[] = {'E', 'x', 'i', 'f', 0, 0};
const uint8_t kTiffBigEndian[] = {'M', 'M', 0, '*'};
const uint8_t kTiffLittleEndian[] = {'I', 'I', '*', 0};

std::atomic<TPsdExifReader> gPsdExifReader{nullptr};

uint16_t BigEndian16(const uint8_t* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t BigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The first position of `pattern` among the first `window` bytes (cut to
// the data); -1 when it does not stand there whole.
int64_t FindFirst(const uint8_t* data, uint64_t length, uint64_t window, const uint8_t* pattern, size_t size)
{
    return FindBytes(data, int64_t(std::min(length, window)), pattern, int64_t(size));
}

bool StartsWithTiffHeader(const uint8_t* data, uint64_t length, uint64_t at, bool bigEndianOnly)
{
    if (at > length || length - at < 4)
        return false;
    return std::memcmp(data + at, kTiffBigEndian, 4) == 0 ||
           (!bigEndianOnly && std::memcmp(data + at, kTiffLittleEndian, 4) == 0);
}

// The ExifData is attached before its block is read, so what a failing walk
// read stays with the reader.
int32_t AnalyseBlock(TExif& exif, const uint8_t* block, uint64_t blockLength, uint16_t magic)
{
    exif.Exif = std::make_unique<ExifData>();
    return exif.Exif->Analyse(block, blockLength, magic, exif.Path, int32_t(exif.FormatCode));
}

// The TIFF block of a segment whose 16-bit length stands at `lengthAt` and
// counts itself and the identifier (8 bytes) before the block at `blockAt`.
// A length too short to hold them refuses the segment; one that reaches past
// the data is cut to it.
int32_t AnalyseApp1Block(TExif& exif, const uint8_t* data, uint64_t length, uint64_t lengthAt, uint64_t blockAt)
{
    if (lengthAt + 2 > length || blockAt > length)
        return 0;
    const uint16_t segmentLength = BigEndian16(data + lengthAt);
    if (segmentLength < 8)
        return 0;
    const uint64_t blockLength = std::min<uint64_t>(segmentLength - 8u, length - blockAt);
    return AnalyseBlock(exif, data + blockAt, blockLength, kTiffMagic);
}

int32_t ExtractJpeg(TExif& exif, const uint8_t* data, uint64_t length)
{
    if (length < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return 1;
    sJpegMarkers markers;
    markers.Data = data;
    markers.Length = length;
    markers.FileName = exif.Path;
    const int32_t walked = ParseJpegMarkers(markers, true);
    if (walked != 0)
        return walked;
    exif.Width = markers.Width;
    exif.Height = markers.Height;
    exif.BitsPerPixel = int32_t(markers.Precision * markers.Components);
    if (markers.App1Exif == nullptr)
        return 0;
    const uint64_t marker = uint64_t(markers.App1Exif - data);
    return AnalyseApp1Block(exif, data, length, marker + 2, marker + 10);
}

int32_t ExtractPsd(TExif& exif, const uint8_t* data, uint64_t length)
{
    const TPsdExifReader reader = gPsdExifReader.load(std::memory_order_acquire);
    if (reader == nullptr)
        return 0;
    exif.Exif = std::make_unique<ExifData>();
    if (reader(*exif.Exif, data, length) != 0) {
        exif.Exif.reset();
        return 1;
    }
    return 0;
}

// The CMT1 box holds the TIFF block; the THMB box, further on, a JPEG
// preview that the directories do not describe.
int32_t ExtractCr3(TExif& exif, const uint8_t* data, uint64_t length)
{
    const int64_t p = FindFirst(data, length, kExifSearchBytes, reinterpret_cast<const uint8_t*>("CMT1"), 4);
    if (p < 4 || !StartsWithTiffHeader(data, length, uint64_t(p) + 4, false))
        return 0;
    const uint32_t boxSize = BigEndian32(data + p - 4);
    if (boxSize < 8)
        return 0;
    const uint64_t blockAt = uint64_t(p) + 4;
    const int32_t result = AnalyseBlock(exif, data + blockAt, std::min<uint64_t>(boxSize - 8u, length - blockAt),
                                        kTiffMagic);

    const int64_t q =
        FindFirst(data, length, kThumbnailSearchBytes, reinterpret_cast<const uint8_t*>("THMB"), 4);
    if (q < 0 || uint64_t(q) + 20 > length)
        return result;
    const uint64_t jpegAt = uint64_t(q) + 20;
    const uint32_t jpegLength = BigEndian32(data + q + 12);
    if (jpegLength < 5 || jpegLength > length - jpegAt)
        return result;
    const uint8_t* jpeg = data + jpegAt;
    if (jpeg[0] == 0xFF && jpeg[1] == 0xD8 && jpeg[2] == 0xFF && jpeg[jpegLength - 2] == 0xFF &&
        jpeg[jpegLength - 1] == 0xD9)
        exif.Exif->AddJpegThumbnail(jpeg, jpegLength);
    return result;
}

// X3F, RAF and RW2 carry a JPEG APP1 segment near their start; only the
// first identifier is tried.
int32_t ExtractEmbeddedApp1(TExif& exif, const uint8_t* data, uint64_t length)
{
    const int64_t p = FindFirst(data, length, kExifSearchBytes, kExifIdentifier, sizeof kExifIdentifier);
    if (p < 4 || data[p - 4] != 0xFF || data[p - 3] != 0xE1)
        return 0;
    return AnalyseApp1Block(exif, data, length, uint64_t(p) - 2, uint64_t(p) + 6);
}

// The TTW block of an MRW file is a big-endian TIFF block of its own size.
int32_t ExtractMrw(TExif& exif, const uint8_t* data, uint64_t length)
{
    const uint8_t ttw[] = {0, 'T', 'T', 'W'};
    const int64_t p = FindFirst(data, length, kMinoltaSearchBytes, ttw, sizeof ttw);
    if (p < 0 || !StartsWithTiffHeader(data, length, uint64_t(p) + 8, true))
        return 0;
    const uint32_t blockSize = BigEndian32(data + p + 4);
    if (blockSize < 8)
        return 0;
    const uint64_t blockAt = uint64_t(p) + 8;
    return AnalyseBlock(exif, data + blockAt, std::min<uint64_t>(blockSize, length - blockAt), kTiffMagic);
}

int32_t ExtractCameraRaw(TExif& exif, const uint8_t* data, uint64_t length)
{
    switch (DetectedRawKind(exif.FormatCode)) {
    case RawCanonCr2:
        return AnalyseBlock(exif, data, length, kTiffMagic);
    case RawCanonCr3:
        return ExtractCr3(exif, data, length);
    case RawSigmaX3f:
    case RawFujifilmRaf:
    case RawPanasonicRw2:
        return ExtractEmbeddedApp1(exif, data, length);
    case RawMinoltaMrw:
        return ExtractMrw(exif, data, length);
    case RawOlympusOrfLittleEndian:
    case RawOlympusOrfBigEndian:
        return AnalyseBlock(exif, data, length, kOrfMagic);
    case RawOlympusOrfIirs:
        return AnalyseBlock(exif, data, length, kOrfIirsMagic);
    default:
        return 0;
    }
}

} // namespace

void SetPsdExifReader(TPsdExifReader reader)
{
    gPsdExifReader.store(reader, std::memory_order_release);
}

int32_t ExtractImageMetadata(TExif& exif, const uint8_t* data, uint64_t length)
{
    switch (DetectedFormat(exif.FormatCode)) {
    case FF_JPEG:
        return ExtractJpeg(exif, data, length);
    case FF_TIFF:
        return AnalyseBlock(exif, data, length, kTiffMagic);
    case FF_PSD:
        return ExtractPsd(exif, data, length);
    case FF_CAMERA_RAW:
        return ExtractCameraRaw(exif, data, length);
    default:
        return 0;
    }
}

int32_t AnalyseStep1(TExif& exif, const uint8_t* data, uint64_t length)
{
    exif.FormatCode = DetectFileFormat(data, length, false);
    try {
        return ExtractImageMetadata(exif, data, length);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
    } catch (const std::exception& e) {
        ZT_LOG_EXCEPTION_AT(kModule, QStringLiteral("AnalyseStep1"), e, LOG_ERROR,
                            QStringLiteral("Filename=") + exif.Path);
    } catch (...) {
        ZT_LOG_AT(kModule, QStringLiteral("AnalyseStep1"), QStringLiteral("Generic exception ...!"), LOG_ERROR,
                  QStringLiteral("Filename=") + exif.Path);
    }
    return 1;
}
