#include "app/InitExeScanServices.h"

#include "app/InitExeServices.h"
#include "decode/AvcodecidServices.h"
#include "decode/Heif.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "locations/ZipAnalysisCopies.h"
#include "locations/ZipEntryFinder.h"
#include "metadata/MediaInfoReaders.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemPairServices.h"
#include "model/ScanItemServices.h"
#include "similarity/ScanFilePairServices.h"
#include "similarity/ScanItemMediaServices.h"
#include "similarity/ScanMediaMakers.h"
#include "ui/main/MainScanStartScans.h"

void InstallScanServices()
{
    InstallCodecFamilies();
    gArchiveExtractor.store(ZipAnalysisCopies(), std::memory_order_release);
    gArchiveEntryFinder.store(ZipEntryFinder(), std::memory_order_release);
    gScanItemPairServices.store(ScanFilePairServices(), std::memory_order_release);
    gScanItemServices.store(ScanItemMediaServices(), std::memory_order_release);
    StartUpHooks().MFStartup = [] { MicrosoftMediaFoundation::MFStartup(); };
    ConnectMediaInfoReaders();
    // Its answer is logged by the loader; without libheif HEIF files are not decoded.
    StartUpHooks().HeifLoadRessources = [] { heif::LoadRessources(); };
    // The window's scans take their similar-media pools from the similarity search.
    TMainScanMakers::MediaPools() = [](TScan& scan, int8_t kind) {
        return TMediaScanMakers().MakeMediaPool(scan, kind);
    };
}
