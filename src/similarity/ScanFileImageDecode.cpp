/*
 * File2Hash picks a decoding route by the card's eCodecHash code, and for codes 4, 32 and 512 by
 * the file format as well. The route fills the work's sampler, then the hasher computes the item's
 * fingerprint and the histogram hash is stored beside it. The scanfileimage_detail helpers are
 * shared with the routes: they raise ExceptionEx with source "ScanFileImage" and code -1, apply
 * the size tests and bind bitmaps to the sampler. Picture and Png are reset before hashing,
 * whether the route returned or threw.
 */
#include "similarity/ScanFileImageDecode.h"

#include "decode/BitmapEx.h"
#include "decode/MediaInfoRecord.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "metadata/MetadataImageExif.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"
#include "engine/ScanParams.h"
#include "platform/PngImage.h"
#include "settings/SettingsLimits.h"
#include "settings/SettingsSwitches.h"
#include "similarity/ScanFileImageDecodeMethods.h"
#include "similarity/ScanFileImageWork.h"
#include "similarity/ScanMediaItem.h"

namespace scanfileimage_detail {

void Fail(const char* function, const QString& message, int32_t level, const QString& detail)
{
    // __LINE__ here is always this line, so the function name passed in is what tells failures
    // apart in the log.
    throw ExceptionEx(QStringLiteral("ScanFileImage"), __LINE__, QLatin1String(function), message, level, detail,
                      -1);
}

// Sides of 0 or less, as a failed FFmpeg read leaves them, never set the too-small flag; only two
// known sides that EmbeddedPictureLargeEnough refuses do.
void FailOnSize(const char* function, const QString& message, int64_t width, int64_t height, const QString& detail)
{
    // Only what the scan leaves the picture out for tells the two apart: the
    // log's record stays the same.
    const bool tooSmall = width > 0 && height > 0 && !EmbeddedPictureLargeEnough(width, height);
    throw ExceptionEx(QStringLiteral("ScanFileImage"), __LINE__, QLatin1String(function), message, LOG_VERBOSE, detail,
                      -1, tooSmall ? ScanMediaItem::kPictureTooSmallFlag : 0);
}

void TestSize(const char* function, int64_t width, int64_t height, const QString& detail)
{
    if (!ImageDimensionsAccepted(width, height))
        FailOnSize(function, QStringLiteral("Bad image dimension!"), width, height,
                   detail + QStringLiteral("%1x%2").arg(width).arg(height));
}

void SampleBitmap(TImageGridSampler& sampler, TBitmapEx& bitmap, MediaInfoRecord& info, int32_t angle)
{
    if (bitmap.PixelFormat() == pf8bit && !bitmap.Palette().empty())
        bitmap.SetPixelFormat(pf24bit);
    bitmap.UpdateCache();
    // The sampler needs a whole grid's worth of pixels.
    if (bitmap.Width() < kImageGridSize || bitmap.Height() < kImageGridSize)
        FailOnSize("File2Hash", QStringLiteral("Bad image dimension!"), bitmap.Width(), bitmap.Height(),
                   QStringLiteral("%1x%2").arg(bitmap.Width()).arg(bitmap.Height()));
    const int32_t bits = StorageBits(bitmap.PixelFormat());
    const int32_t height = bitmap.Height();
    const uint8_t* bottom = bitmap.ScanLine(height - 1);
    // The stride is the signed byte distance from the bottom row to the one above it, so the
    // sampler can step upward in either storage order.
    const int32_t stride = height < 2 ? 0 : int32_t(bitmap.ScanLine(height - 2) - bottom);
    if (sampler.SetImage2GridSource(bottom, stride, bits, bitmap.Width(), height, info.Rotation, info.CodecId, &info))
        Fail("File2Hash", QStringLiteral("Image: bad BitsPerPixel!"), LOG_VERBOSE, QString::number(bits));
    sampler.Image2Grid(angle);
}

QString LogText(const TScanItem& item)
{
    return item.GetLogText(2);
}

} // namespace scanfileimage_detail

namespace {

using scanfileimage_detail::Fail;

// The working objects are empty between calls, whichever way a route ends.
struct WorkingObjectsReset {
    TScanFileImageWork& Work;
    ~WorkingObjectsReset()
    {
        Work.Picture.reset();
        Work.Png.reset();
    }
};

// JPEG, TIFF and camera RAW cards: the embedded picture first when asked,
// then the whole file by its format.
void HashByFormat(TScanFileImageWork& work, TScanItem& item)
{
    const uint16_t format = item.Card->FF;
    const bool preview = work.Params->bHashExifPreview;
    int32_t angle = 0;
    // The EXIF preview is tried only for JPEG and TIFF with bHashExifPreview set; otherwise angle
    // stays 0.
    if ((format == FF_JPEG || format == FF_TIFF) && preview) {
        const QString path = CacheFile4Analysis(item, true, work.Terminated);
        // On false, angle holds the main image's EXIF angle for the whole-file decode below.
        if (File2HashExifPreview(work, item, path, angle))
            return;
    }
    switch (format) {
    // With the preview off no EXIF was read, so the libjpeg route reads the rotation from the file
    // itself.
    case FF_JPEG:
        // Through FFmpeg the picture is taken as stored, whatever its EXIF angle.
        if (!JpegFingerprintThroughLibjpeg())
            File2HashMethod_LibAvCodec(work, item);
        else
            File2HashMethod_TJPEGImage(
                work, item, preview ? angle : GetFileRotation(CacheFile4Analysis(item, true, work.Terminated)));
        break;
    case FF_TIFF:
        // With the preview off, angle is still 0 and the TIFF is sampled as stored.
        File2HashMethod_TWICImage(work, item, angle);
        break;
    case FF_CAMERA_RAW:
        File2HashMethod_Thumbnail2Image(work, item);
        break;
    default:
        // A card override may give these codes to any format: FFmpeg takes
        // it, so no earlier picture is ever hashed in its place.
        File2HashMethod_LibAvCodec(work, item);
        break;
    }
}

} // namespace

// The mean is truncated. Example: one bin at 64 and the rest at 0 give a mean of 1, so only that
// bin's bit is set; all bins at 10 set all 64 bits.
uint64_t HistogramHash(const std::array<uint32_t, 64>& bins)
{
    int32_t sum = 0;
    for (const uint32_t count : bins)
        sum += int32_t(count);
    const int32_t mean = sum / 64;
    uint64_t hash = 0;
    for (size_t j = 0; j < bins.size(); ++j)
        if (int64_t(bins[j]) >= mean)
            hash |= uint64_t(1) << j;
    return hash;
}

void File2Hash(TScanFileImageWork& work, TScanItem& item)
{
    // Without a card there is no route to choose, so the item fails before any file is read.
    if (item.Card == nullptr)
        Fail("File2Hash", QStringLiteral("File skipped: Cannot be processed!"), LOG_VERBOSE,
             scanfileimage_detail::LogText(item));
    {
        const WorkingObjectsReset reset{work};
        // Code 1 goes to PNG, 2 to the bitmap reader, 8 to GIF, 256 to HEIF and 8192 to FFmpeg; 4,
        // 32 and 512 go by format; any other code falls to the File2HashMethod_TWICImage route at
        // angle 0.
        switch (item.Card->eCodecHash) {
        case 1:
            File2HashMethod_TPngImage(work, item);
            break;
        case 2:
            File2HashMethod_TBitmap(work, item, nullptr);
            break;
        case 8:
            File2HashMethod_TGIFImage(work, item);
            break;
        case 256:
            File2HashMethod_THeifImage(work, item);
            break;
        case 8192:
            File2HashMethod_LibAvCodec(work, item);
            break;
        case 4:
        case 32:
        case 512:
            HashByFormat(work, item);
            break;
        default:
            File2HashMethod_TWICImage(work, item, 0);
            break;
        }
    }
    // Reached only when the route returned; a throw leaves the item without a fingerprint or
    // histogram hash.
    work.Hasher.ComputeFingerprint(item);
    item.SubHashBuffer()->Hashes()[kHistogramHash] = HistogramHash(work.Sampler.Histogram());
}
