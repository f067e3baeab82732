#include "similarity/ScanFileImage.h"

#include "db/DBLiteDescRows.h"
#include "decode/AVcodec.h"
#include "decode/BigEndian.h"
#include "decode/Heif.h"
#include "decode/MediaInfoRecord.h"
#include "decode/Psd.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/MemoryMappedFile.h"
#include "metadata/MediaInfo.h"
#include "metadata/MetadataImageExif.h"
#include "model/ScanItem.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemInfoRow.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/PictureReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace ScanFileImage {
namespace {

constexpr uint16_t kExifTagOrientation = 274;

struct ImageInfo {
    int64_t Width = 0;
    int64_t Height = 0;
    int32_t BitsPerPixel = 0;
    uint8_t Orientation = 0;
};

[[noreturn]] void Fail(const TScanItem& item, const QString& message, int32_t level = LOG_VERBOSE)
{
    throw ExceptionEx(ZT_SOURCE_FILE, __LINE__, QStringLiteral("RetrieveInfoNext"), message, level,
                      item.GetLogText(2), -1);
}

uint32_t LittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The first `size` bytes of the file, fewer for a shorter file.
QByteArray FileStart(const QString& path, uint64_t size)
{
    TMemoryMappedFile file;
    file.Open(path, TMappedAccess::ReadOnly, size, 0);
    QByteArray bytes;
    if (file.FileSize() > 0) {
        const TMappedWindow window = file.Map(0, std::min<uint64_t>(size, uint64_t(file.FileSize())));
        if (window.pData != nullptr)
            bytes = QByteArray(reinterpret_cast<const char*>(window.pData), qsizetype(window.Available));
    }
    return bytes;
}

// The PNG signature and IHDR: size, depth and colour type without decoding.
ImageInfo ReadPng(const TScanItem& item, const QString& path)
{
    QByteArray bytes;
    try {
        bytes = FileStart(path, 33);
    } catch (const ExceptionEx&) {
        Fail(item, QStringLiteral("LoadFromFile failed!"));
    }
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (bytes.size() < 33 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        Fail(item, QStringLiteral("LoadFromFile failed!"));
    ImageInfo info;
    info.Width = ReadBigEndian32(p + 16);
    info.Height = ReadBigEndian32(p + 20);
    if (info.Width == 0 || info.Height == 0)
        Fail(item, QStringLiteral("Image with dimension(s)=0"));
    info.BitsPerPixel = PngBitsPerPixel(p[24], p[25]);
    info.Orientation = 1;
    return info;
}

// The BMP file and information headers, checked against the file's size.
ImageInfo ReadBmp(const TScanItem& item, const QString& path)
{
    QByteArray bytes;
    int64_t fileSize = 0;
    try {
        TMemoryMappedFile file;
        file.Open(path, TMappedAccess::ReadOnly, 54, 0);
        fileSize = file.FileSize();
        if (fileSize >= 54) {
            const TMappedWindow window = file.Map(0, 54);
            if (window.pData != nullptr)
                bytes = QByteArray(reinterpret_cast<const char*>(window.pData), qsizetype(window.Available));
        }
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
        Fail(item, QStringLiteral("File is not a BMP!"));
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (bytes.size() < 54)
        Fail(item, QStringLiteral("File is not a BMP!"));
    const uint32_t sizeField = LittleEndian32(p + 2);
    const uint32_t planes = uint32_t(p[26]) | uint32_t(p[27]) << 8;
    const uint32_t bitCount = uint32_t(p[28]) | uint32_t(p[29]) << 8;
    const auto compression = int32_t(LittleEndian32(p + 30));
    const uint32_t imageSize = LittleEndian32(p + 34);
    const auto lowSize = uint32_t(uint64_t(fileSize));
    const bool depthKnown =
        bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
    if ((lowSize != 0 && lowSize != sizeField) || p[0] != 'B' || p[1] != 'M' || planes != 1 ||
        imageSize > sizeField || !depthKnown || compression >= 14)
        Fail(item, QStringLiteral("File is not a BMP!"));
    ImageInfo info;
    // A top-down bitmap gives its height negative.
    info.Width = std::abs(int64_t(int32_t(LittleEndian32(p + 18))));
    info.Height = std::abs(int64_t(int32_t(LittleEndian32(p + 22))));
    info.BitsPerPixel = int32_t(bitCount);
    info.Orientation = 1;
    return info;
}

// The image reader, told not to turn: the size as stored. The file is
// opened by its name's bytes, so names that are not UTF-8 are read too.
ImageInfo ReadWithImageReader(const TScanItem& item, const QString& path, int32_t bitsPerPixel, uint8_t orientation)
{
    const platform::PictureHeader header = platform::ReadPictureFileHeader(path);
    if (!header.bValid || header.Width <= 0 || header.Height <= 0)
        Fail(item, QStringLiteral("LoadFromFile failed!"));
    return {header.Width, header.Height, bitsPerPixel, orientation};
}

int32_t ImageReaderBitsPerPixel(uint16_t format)
{
    switch (format) {
    case 4101:
        return 8;
    case 4113:
        return 24;
    case 4102:
        return 32;
    default:
        return 0;
    }
}

// The main directory's own tag, as other tools show it; else the code the
// pictures of the EXIF data agree on.
uint8_t ExifOrientation(const TExif& exif)
{
    bool found = false;
    const int64_t tag = exif.Exif->GetInteger(kExifTagOrientation, &found);
    if (found && tag >= 1 && tag <= 8)
        return uint8_t(tag);
    return uint8_t(exif.GetOrientation());
}

// EXIF tags and JPEG markers; the image reader when they give no size.
ImageInfo ReadExif(const TScanItem& item, const QString& path)
{
    TExif exif;
    if (exif.Open(path) == 0 && exif.Read() == 0) {
        int32_t width = 0;
        int32_t height = 0;
        exif.GetSize(width, height);
        if (width > 0 && height > 0) {
            const uint8_t orientation = exif.Exif ? ExifOrientation(exif) : 0;
            if (IsOrientation90or270(orientation))
                std::swap(width, height);
            return {width, height, exif.GetBitsPerPixel(), orientation};
        }
    }
    return ReadWithImageReader(item, path, 24, 0);
}

// The PSD header; false, and nothing raised, when it gives no size.
bool ReadPsd(const QString& path, ImageInfo& info)
{
    TPsd psd;
    if (psd.Open(path) != 0 || psd.Analyse() != 0 || psd.Width() <= 0 || psd.Height() <= 0)
        return false;
    info = {psd.Width(), psd.Height(), psd.Depth(), 1};
    return true;
}

ImageInfo ReadHeif(const TScanItem& item, const QString& path)
{
    MediaInfoRecord record;
    if (heif::GetInfo(path, record) != 0 || record.Width <= 0 || record.Height <= 0)
        Fail(item, QStringLiteral("Retrieve media dimension failed!"));
    return {record.Width, record.Height, record.BitsPerPixel, AngleToOrientation(record.Rotation)};
}

// A camera RAW container's EXIF data when its pictures agree on a size, else
// the metadata readers of the kind card.
ImageInfo ReadCameraRaw(TScanItem& item, const QString& path)
{
    TExif exif;
    if (exif.Open(path) == 0 && exif.Read() == 0 && exif.Exif) {
        int32_t width = 0;
        int32_t height = 0;
        exif.GetSize(width, height);
        const auto orientation = uint8_t(exif.GetOrientation());
        if (IsRotation90or270(OrientationToAngle(orientation, false)))
            std::swap(width, height);
        if (width > 0 && height > 0 && exif.PicturesConsistent())
            return {width, height, exif.GetBitsPerPixel(), orientation};
    }
    MediaInfoRecord record;
    RetreiveInfo(record, item.Card, &item, CacheFile4Analysis(item, true, nullptr),
                 MI_IMAGE_SIZE | MI_BIT_DEPTH | MI_PHOTO_ORIENTATION);
    // A size of 0 kept as found would pass for known information for good.
    if (record.Width <= 0 || record.Height <= 0)
        Fail(item, QStringLiteral("Retrieve media dimension failed!"));
    return {record.Width, record.Height, record.BitsPerPixel, AngleToOrientation(record.Rotation)};
}

ImageInfo ReadWithFfmpeg(TScanItem& item, TAVcodec* avcodec)
{
    if (avcodec == nullptr)
        Fail(item, QStringLiteral("Avcodec not found!"), LOG_ERROR);
    MediaInfoRecord record;
    if (avcodec->ProcessImage(item, false, false, &record, nullptr) != 0 || record.Width <= 0 || record.Height <= 0)
        Fail(item, QStringLiteral("Retrieve media dimension failed!"));
    return {record.Width, record.Height, record.BitsPerPixel, AngleToOrientation(record.Rotation)};
}

bool InfoKnown(const TScanItem& item)
{
    return item.RowImage.Get(kTfHasInfo) != 0;
}

} // namespace

uint16_t CacheSide(int64_t side)
{
    return uint16_t(std::clamp<int64_t>(side, 0, 65535));
}

int32_t PngBitsPerPixel(uint8_t bitDepth, uint8_t colourType)
{
    switch (colourType) {
    case 0:
    case 3:
        return bitDepth;
    case 2:
        return 3 * bitDepth;
    case 4:
        return 2 * bitDepth;
    case 6:
        return 4 * bitDepth;
    default:
        return 0;
    }
}

void RetrieveInfoNext(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort)
{
    const QString path = CacheFile4Analysis(item, true, abort);
    ImageInfo info;
    switch (item.Card->eCodecInfo) {
    case eCodecPng:
        info = ReadPng(item, path);
        break;
    case eCodecBitmap:
        info = ReadBmp(item, path);
        break;
    case eCodecPsd:
        if (!ReadPsd(path, info))
            return;
        break;
    case eCodecImageMetadata:
        info = ReadExif(item, path);
        break;
    case eCodecHeif:
        info = ReadHeif(item, path);
        break;
    case eCodecCameraRaw:
        info = ReadCameraRaw(item, path);
        break;
    case eCodecFFmpeg:
        info = ReadWithFfmpeg(item, avcodec);
        break;
    default:
        info = ReadWithImageReader(item, path, ImageReaderBitsPerPixel(item.Card->FF), 1);
        break;
    }
    DBLiteFileRecord& row = item.RowImage;
    row.Set(kTfBitsOrChannels, uint8_t(info.BitsPerPixel));
    row.Set(kTfWidth, CacheSide(info.Width));
    row.Set(kTfHeight, CacheSide(info.Height));
    row.Set(kTfOrientation, info.Orientation);
    row.Set(kTfHasInfo, 1);
}

void RetrieveInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort)
{
    ReadInfoOnceUnderRowLock(item, ZT_SOURCE_FILE, [&](uint64_t lockedRow) {
        RetrieveInfoNext(item, avcodec, abort);
        if (lockedRow != 0 && InfoKnown(item))
            if (const std::optional<CacheTables> tables = ScanItemCacheTables())
                WriteMediaInfo(*tables, lockedRow, item.RowImage, kImageInfoFields);
    });
}

} // namespace ScanFileImage
