#include "metadata/MediaInfoReaders.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecImage.h"
#include "decode/GetImage.h"
#include "decode/Psd.h"
#include "decode/ScreenPicture.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/ExceptionEx.h"
#include "metadata/MediaInfo.h"
#include "metadata/MediaInfoPropertyStore.h"
#include "metadata/MetadataImageDispatch.h"
#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageGraphic.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"
#include "settings/SettingsLimits.h"

#include <algorithm>

namespace {

// The metadata gathering sits above decoding: it reaches the container
// metadata reader through this function.
int32_t readContainerMetadata(TScanItem* item, const QString& path, MediaInfoRecord& record, uint64_t mask)
{
    try {
        TAVcodec avcodec;
        if (item != nullptr)
            return avcodec.ProcessMetadata(*item, record, mask);
        avcodec.BeginFile(path, path);
        const TExtIdCards* cards = gExtIdCards.load(std::memory_order_acquire);
        return avcodec.ProcessMetadata(cards != nullptr ? cards->GetFileFormat(path) : uint16_t(0), record, mask);
    } catch (const ExceptionEx&) {
        // Without the FFmpeg libraries the file keeps the record as it is.
        return 3;
    }
}

// The PSD reader lives with the decoders; the EXIF walk it feeds is the
// metadata reader's, joined here.
int32_t readPsdExif(ExifData& exif, const uint8_t* data, uint64_t length)
{
    TPsd psd([&exif](const uint8_t* block, uint64_t size, const QString& path) {
        exif.Analyse(block, size, 42, path, 0);
    });
    return psd.AnalyseBuffer(data, length, exif.FileName);
}

// The embedded picture the display-picture loader may use, or null with
// `status` 3 (unreadable) or 2 (none suitable, or its camera is known to
// embed unfit ones). It lives in `exif`.
const sPictureIFD* choosePreview(TExif& exif, const QString& path, const sGetImageOptions& options, int32_t& status)
{
    if (exif.Open(path) != 0 || exif.Read() != 0) {
        status = 3;
        return nullptr;
    }
    status = 2;
    if (exif.Exif &&
        EmbeddedPictureExcluded(QString::fromUtf8(exif.Exif->Make), QString::fromUtf8(exif.Exif->Model)))
        return nullptr;
    return exif.ChoosePictureInBox(uint32_t(std::max(options.MinWidth, 0)), uint32_t(std::max(options.MinHeight, 0)),
                                   options.bPreviewLargest != 0, uint32_t(std::max(options.MaxWidth, 0)),
                                   uint32_t(std::max(options.MaxHeight, 0)));
}

// The display-picture loader's EXIF preview.
void decodeExifPreview(const QString& path, TBitmapEx& target, const sGetImageOptions& options,
                       sGetImageResult& result)
{
    TExif exif;
    const sPictureIFD* picture = choosePreview(exif, path, options, result.Status);
    if (picture == nullptr)
        return;
    exif.GetSize(result.Width, result.Height);
    result.FileRotation = exif.GetRotation();
    result.Rotation = GetPictureRotation(*picture);
    result.Status = PictureToGraphic(*picture, target) == 0 ? 1 : 3;
}

// The same preview for a screen: a JPEG one decoded straight at the
// fraction of its size that still covers the box.
TScreenPicture decodeExifPreviewForScreen(const QString& path, const sGetImageOptions& options, QSize box)
{
    TScreenPicture result;
    TExif exif;
    const sPictureIFD* picture = choosePreview(exif, path, options, result.Status);
    if (picture == nullptr)
        return result;
    result.Rotation = GetPictureRotation(*picture);
    if (picture->JpegData == nullptr) {
        TBitmapEx bitmap;
        result.Status = PictureToGraphic(*picture, bitmap) == 0 && !bitmap.Empty() ? 1 : 3;
        if (result.Status == 1)
            result.Picture = bitmap.ToQImage();
        result.FullSize = result.Picture.size();
        return result;
    }
    const bool quarterTurn = result.Rotation == 90 || result.Rotation == 270 || result.Rotation == -90;
    try {
        result.Picture = platform::JpegImage::DecodeToImage(picture->JpegData, picture->DataLength,
                                                            [&](int width, int height) {
                                                                result.FullSize = QSize(width, height);
                                                                return platform::JpegDecodeTarget{
                                                                    ScreenJpegScale(result.FullSize, box,
                                                                                    quarterTurn),
                                                                    QSize()};
                                                            });
        result.Status = 1;
    } catch (const platform::PlatformError&) {
        result = TScreenPicture();
        result.Status = 3;
    }
    return result;
}

} // namespace

void ConnectMediaInfoReaders()
{
    gGetFileRotation.store(&GetFileRotation, std::memory_order_release);
    SetMediaMetadataReader(&readContainerMetadata);
    SetPsdExifReader(&readPsdExif);
    SetThumbnailRecordReader(&ReadPropertyStore);
    SetExifPreviewDecoder(&decodeExifPreview);
    SetExifPreviewScreenDecoder(&decodeExifPreviewForScreen);
}
