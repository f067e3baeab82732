#include "app/InitExeScanServices.h"

#include "app/InitExeServices.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecImage.h"
#include "decode/AvcodecidServices.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/ExceptionEx.h"
#include "locations/ZipAnalysisCopies.h"
#include "locations/ZipEntryFinder.h"
#include "metadata/MediaInfo.h"
#include "metadata/MetadataImageExif.h"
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

} // namespace

void InstallScanServices()
{
    InstallCodecFamilies();
    gArchiveExtractor.store(ZipAnalysisCopies(), std::memory_order_release);
    gArchiveEntryFinder.store(ZipEntryFinder(), std::memory_order_release);
    gScanItemPairServices.store(ScanFilePairServices(), std::memory_order_release);
    gGetFileRotation.store(&GetFileRotation, std::memory_order_release);
    SetMediaMetadataReader(&readContainerMetadata);
    StartUpHooks().MFStartup = [] { MicrosoftMediaFoundation::MFStartup(); };
}
