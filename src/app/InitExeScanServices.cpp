#include "app/InitExeScanServices.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecImage.h"
#include "decode/AvcodecidServices.h"
#include "decode/Heif.h"
#include "decode/Psd.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsMap.h"
#include "app/InitExeServices.h"
#include "foundation/ExceptionEx.h"
#include "locations/ZipAnalysisCopies.h"
#include "locations/ZipEntryFinder.h"
#include "metadata/MediaInfo.h"
#include "metadata/MediaInfoPropertyStore.h"
#include "metadata/MetadataImageDispatch.h"
#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageExifData.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemPairServices.h"
#include "similarity/ScanFilePairServices.h"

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

} // namespace

void InstallScanServices()
{
    InstallCodecFamilies();
    gArchiveExtractor.store(ZipAnalysisCopies(), std::memory_order_release);
    gArchiveEntryFinder.store(ZipEntryFinder(), std::memory_order_release);
    gScanItemPairServices.store(ScanFilePairServices(), std::memory_order_release);
    gGetFileRotation.store(&GetFileRotation, std::memory_order_release);
    SetMediaMetadataReader(&readContainerMetadata);
    SetPsdExifReader(&readPsdExif);
    SetThumbnailRecordReader(&ReadPropertyStore);
    // Its answer is logged by the loader; without libheif HEIF files are not decoded.
    StartUpHooks().HeifLoadRessources = [] { heif::LoadRessources(); };
}
