/*
 * Writes a scan item's cached thumbnail or one video stripe frame from a bitmap. The thumbnail
 * path may scale the bitmap down into a box, then either path turns it by a quarter turn and saves
 * it as PNG or JPEG. A save that fails throws through ThrowThumbnailWriteError. The Create
 * functions first load a BMP held in memory for the wrapper's current item, then hand it to these
 * savers, returning true when nothing could be loaded.
 */
#include "decode/AVcodecThumbnails.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecLog.h"
#include "decode/BitmapEx.h"
#include "decode/BitmapExFiles.h"
#include "model/ScanItem.h"
#include "model/ScanItemThumbnails.h"
#include "platform/PlatformError.h"

#include <cmath>
#include <memory>

namespace {

// The JPEG quality for both thumbnails and stripe frames.
constexpr int kThumbnailQuality = 80;

// The angles TBitmapEx::Rotate turns by; any other leaves a picture as it is.
bool IsQuarterTurn(int32_t rotation)
{
    // Each quarter turn is accepted with either sign, so -90 and 270 both turn.
    switch (rotation) {
    case 90:
    case -270:
    case 180:
    case -180:
    case 270:
    case -90:
        return true;
    default:
        return false;
    }
}

// NaN and anything below 1 give 1. Values at or above INT32_MAX are clamped. Others are truncated,
// for example 533.9 gives 533.
int32_t TruncatedSize(double value)
{
    // A box of 0 height would ask for an infinite ratio: a side is at least
    // one pixel, so an encoder always has a picture to write.
    if (!(value >= 1.0))
        return 1;
    return value >= 2147483647.0 ? 2147483647 : int32_t(value);
}

void SaveJpeg(const TBitmapEx& bitmap, const QString& path, const char* function)
{
    if (!SaveToJpegFile(bitmap, path, kThumbnailQuality))
        ThrowThumbnailWriteError(function, path, -1);
}

// Loads the BMP file into a new bitmap; null, logged under `function`, when
// it cannot be read.
std::unique_ptr<TBitmapEx> LoadFrame(TAVcodec& wrapper, const uint8_t* bmp, size_t size, const char* function)
{
    // Logs under the caller's name and returns nullptr, which becomes the empty unique_ptr the
    // caller tests for.
    const auto fail = [&](const QString& message, const QString& detail) {
        ZT_LOG_AT(QStringLiteral("AVcodec"), QString::fromLatin1(function), message, LOG_ERROR, detail);
        return nullptr;
    };
    // Nothing names the cache folder of a file that is no scan item.
    if (wrapper.CurrentItem == nullptr)
        return fail(QStringLiteral("AVcodec failed! No scan item."), wrapper.LogText);
    auto bitmap = std::make_unique<TBitmapEx>();
    // Only a PlatformError from the loader becomes a logged null; other exceptions pass up to the
    // caller.
    try {
        bitmap->LoadFromBmp(bmp, size);
    } catch (const platform::PlatformError&) {
        return fail(QStringLiteral("LoadFromBmp failed!"), wrapper.CurrentItem->GetLogText(2));
    }
    return bitmap;
}

} // namespace

int32_t MakeZtvCacheThumbnail(const TScanItem& item, TBitmapEx* source, int32_t rotation, int32_t maxWidth,
                              int32_t maxHeight)
{
    if (source == nullptr)
        return 1;
    const QString path = GetThumbnailPath(item);
    // The folder is ensured before any scaling, so it exists even when the save later throws.
    ForceThumbnailFolder(path);

    TBitmapEx* current = source;
    std::unique_ptr<TBitmapEx> scaled;
    const int32_t width = source->Width();
    const int32_t height = source->Height();
    // Scales only when either side exceeds the box, so smaller pictures are never enlarged.
    if (maxWidth != 0 && (width > maxWidth || height > maxHeight)) {
        // Single-precision ratios, as the thumbnails already in the cache
        // were sized with.
        const float rw = float(double(width) / double(maxWidth));
        const double rh = double(height) / double(maxHeight);
        int32_t newWidth = maxWidth;
        int32_t newHeight = maxHeight;
        // The larger ratio decides. For 4000x2000 into 1000x1000, rw is 4 and rh is 2, so the
        // height becomes 2000/4 = 500 and the width stays 1000.
        if (rh < double(rw))
            newHeight = TruncatedSize(double(height) / double(rw));
        else
            newWidth = TruncatedSize(double(width) / double(float(rh)));
        // Scaling goes into a new bitmap, which leaves the caller's source untouched.
        scaled = std::make_unique<TBitmapEx>();
        scaled->SetSize(newWidth, newHeight);
        scaled->ResizeFrom(*source);
        current = scaled.get();
    }
    std::unique_ptr<TBitmapEx> turned;
    // Angles such as 0 or 45 save the picture unturned.
    if (IsQuarterTurn(rotation)) {
        turned = std::make_unique<TBitmapEx>();
        turned->Rotate(*current, rotation);
        current = turned.get();
    }
    // Only cards marked Transparent are saved as PNG; items without a card get JPEG.
    if (item.Card != nullptr && item.Card->Transparent != 0) {
        if (!SaveToPngFile(*current, path, 0))
            ThrowThumbnailWriteError("MakeZtvCacheThumbnail", path, -1);
    } else {
        SaveJpeg(*current, path, "MakeZtvCacheThumbnail");
    }
    return 0;
}

int32_t MakeZtvCacheVideoStripe(const TScanItem& item, const TBitmapEx* frameBitmap, uint32_t frame, int32_t rotation)
{
    if (frameBitmap == nullptr)
        return 1;
    const QString path = GetStripeFramePath(item, frame);
    if (IsQuarterTurn(rotation)) {
        TBitmapEx turned;
        turned.Rotate(*frameBitmap, rotation);
        SaveJpeg(turned, path, "MakeZtvCacheVideoStripe");
    } else {
        SaveJpeg(*frameBitmap, path, "MakeZtvCacheVideoStripe");
    }
    return 0;
}

// Returns true when loading fails and false once the thumbnail is saved. The saver's own return is
// ignored, and its write errors propagate as exceptions.
bool CreateVideoThumbnail(TAVcodec& wrapper, const uint8_t* bmp, size_t size)
{
    const std::unique_ptr<TBitmapEx> bitmap = LoadFrame(wrapper, bmp, size, "CreateVideoThumbnail");
    if (!bitmap)
        return true;
    MakeZtvCacheThumbnail(*wrapper.CurrentItem, bitmap.get(), wrapper.Rotation, wrapper.ScreenWidth,
                          wrapper.ScreenHeight);
    return false;
}

// Works like CreateVideoThumbnail, but writes the stripe frame named after frameTime, turned by
// the wrapper's rotation and never scaled.
bool CreateVideoStripe(TAVcodec& wrapper, const uint8_t* bmp, size_t size, uint32_t frameTime)
{
    const std::unique_ptr<TBitmapEx> bitmap = LoadFrame(wrapper, bmp, size, "CreateVideoStripe");
    if (!bitmap)
        return true;
    MakeZtvCacheVideoStripe(*wrapper.CurrentItem, bitmap.get(), frameTime, wrapper.Rotation);
    return false;
}
