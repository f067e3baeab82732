#include "metadata/MediaInfoReaders.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecImage.h"
#include "decode/GetImage.h"
#include "decode/Psd.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/ExceptionEx.h"
#include "metadata/MediaInfo.h"
#include "metadata/MediaInfoPropertyStore.h"
#include "metadata/MetadataImageDispatch.h"
#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageExifData.h"
#include "metadata/MetadataImageGraphic.h"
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

// The display-picture loader's EXIF preview: a picture the file embeds,
// unless its camera is known to embed unfit ones.
void decodeExifPreview(const QString& path, TBitmapEx& target, const sGetImageOptions& options,
                       sGetImageResult& result)
{
    TExif exif;
    if (exif.Open(path) != 0 || exif.Read() != 0) {
        result.Status = 3;
        return;
    }
    if (exif.Exif &&
        EmbeddedPictureExcluded(QString::fromUtf8(exif.Exif->Make), QString::fromUtf8(exif.Exif->Model))) {
        result.Status = 2;
        return;
    }
    const sPictureIFD* picture =
        exif.ChoosePictureInBox(uint32_t(std::max(options.MinWidth, 0)), uint32_t(std::max(options.MinHeight, 0)),
                                options.bPreviewLargest != 0, uint32_t(std::max(options.MaxWidth, 0)),
                                uint32_t(std::max(options.MaxHeight, 0)));
    if (picture == nullptr) {
        result.Status = 2;
        return;
    }
    exif.GetSize(result.Width, result.Height);
    result.FileRotation = exif.GetRotation();
    result.Rotation = GetPictureRotation(*picture);
    result.Status = PictureToGraphic(*picture, target) == 0 ? 1 : 3;
}

} // namespace

void ConnectMediaInfoReaders()
{
    gGetFileRotation.store(&GetFileRotation, std::memory_order_release);
    SetMediaMetadataReader(&readContainerMetadata);
    SetPsdExifReader(&readPsdExif);
    SetThumbnailRecordReader(&ReadPropertyStore);
    SetExifPreviewDecoder(&decodeExifPreview);
}
