/*
 * Converts one picture record from a TIFF or EXIF directory walk into a bitmap or a rotation
 * angle. Embedded JPEG data is decoded by the platform decoder; otherwise the raw pixel bytes go
 * to the bitmap with a depth worked out from their length.
 */
#include "metadata/MetadataImageGraphic.h"

#include "metadata/MetadataImageExifData.h"

#include "decode/BitmapEx.h"
#include "decode/MediaInfoRecord.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"

#include <algorithm>

int32_t LoadPictureJpeg(const sPictureIFD& picture, platform::JpegImage& image)
{
    if (picture.JpegData == nullptr)
        return 1;
    try {
        image.LoadFromMemory(picture.JpegData, picture.DataLength);
    } catch (const platform::PlatformError&) {
        return 2;
    }
    return 0;
}

int32_t PictureToGraphic(const sPictureIFD& picture, TBitmapEx& graphic)
{
    // JPEG data is tried first, and raw data is used only when there is none.
    if (picture.JpegData != nullptr) {
        platform::JpegImage image;
        const int32_t result = LoadPictureJpeg(picture, image);
        if (result == 0)
            graphic.Assign(image);
        return result;
    }
    if (picture.RawData == nullptr)
        return 1;
    // In 64 bits: a large picture's byte count times 8, and its area, pass 32.
    const uint64_t pixels = uint64_t(picture.Width) * picture.Height;
    // The depth is the data length spread over the area: 100 x 50 pixels with 15000 bytes give
    // 15000 x 8 / 5000 = 24 bits. A zero area gives 0, which the bitmap refuses.
    const uint64_t bits = pixels == 0 ? 0 : uint64_t(picture.DataLength) * 8 / pixels;
    if (picture.Width > uint32_t(INT32_MAX) || picture.Height > uint32_t(INT32_MAX))
        return 2;
    // A depth the bitmap cannot take (a short last strip gives 22 bits) is
    // no picture, not an empty success.
    const bool taken = graphic.LoadFromRawPixels(int(picture.Width), int(picture.Height),
                                                 int(std::min<uint64_t>(bits, INT32_MAX)), picture.RawData,
                                                 picture.DataLength, true);
    return taken ? 0 : 2;
}

int32_t GetPictureRotation(const sPictureIFD& picture)
{
    return OrientationToAngle(uint8_t(picture.Orientation & 0xFF), false);
}
