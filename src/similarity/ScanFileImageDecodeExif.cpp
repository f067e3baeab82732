/*
 * Tries the smallest embedded EXIF picture before a whole-file decode. The picture must come from
 * a device not listed in ETDMM, agree with the main image and be large enough. It is cropped of
 * bars and passed to the bitmap route as a ready picture. Any refusal returns false so the caller
 * decodes the whole file; only an unusable main-image size throws.
 */
#include "similarity/ScanFileImageDecodeMethods.h"

#include "decode/BitmapEx.h"
#include "decode/BitmapExFit.h"
#include "decode/MediaInfoRecord.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageGraphic.h"
#include "model/ScanItem.h"
#include "settings/Settings.h"
#include "settings/SettingsLimits.h"

#include <memory>

using scanfileimage_detail::LogText;
using scanfileimage_detail::TestSize;

namespace {

// "make:model|" listed in ETDMM: the camera's embedded pictures are not trusted.
bool DeviceExcluded(const TExif& exif)
{
    // The trailing '|' keeps a device name from matching a longer listed name that starts with it.
    return Settings.ETDMM.get().contains(exif.GetDeviceName() + '|');
}

} // namespace

bool File2HashExifPreview(TScanFileImageWork& work, TScanItem& item, const QString& path, int32_t& angle)
{
    angle = 0;
    TExif exif;
    if (exif.Open(path) != 0 || exif.Read() != 0)
        return false;
    const bool excluded = DeviceExcluded(exif);
    // The angle is set before any refusal, so the whole-file decode gets it even for an excluded
    // device.
    angle = OrientationToAngle(uint8_t(exif.GetOrientation()), false);
    const sPictureIFD* picture = exif.GetSmallestPicture(1);
    if (picture == nullptr)
        picture = exif.GetSmallestPicture(2);
    int32_t width = 0;
    int32_t height = 0;
    exif.GetSize(width, height);
    // Sides are made upright, as the sHashPicture fields expect.
    if (IsRotation90or270(angle))
        std::swap(width, height);
    if (excluded || picture == nullptr || width == 0 || height == 0 || !exif.PicturesConsistent())
        return false;
    TestSize("File2Hash", width, height, LogText(item) + u' ');
    if (!EmbeddedPictureLargeEnough(picture->Width, picture->Height))
        return false;

    auto bitmap = std::make_unique<TBitmapEx>();
    // A preview that does not decode leaves the whole file to be decoded.
    if (PictureToGraphic(*picture, *bitmap) != 0 || bitmap->Empty())
        return false;
    const int32_t pictureAngle = GetPictureRotation(*picture);
    if (auto cropped = CropPreviewBars(*bitmap, width, height, IsRotation90or270(pictureAngle))) {
        bitmap = std::move(cropped);
        if (!EmbeddedPictureLargeEnough(bitmap->Width(), bitmap->Height()))
            return false;
    }
    const sHashPicture ready{0, bitmap.get(), pictureAngle, width, height, exif.GetBitsPerPixel(), angle};
    // A preview that fails to sample is not fatal: false sends the caller on to the whole file.
    try {
        File2HashMethod_TBitmap(work, item, &ready);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
        return false;
    } catch (...) {
        return false;
    }
    return true;
}
