#include "app/InitExeScanServices.h"

#include "app/InitExeServices.h"
#include "app/StartLog.h"
#include "decode/AvcodecidServices.h"
#include "decode/Heif.h"
#include "decode/MicrosoftMediaFoundation.h"
#include "engine/ScanMakers.h"
#include "locations/WpdScanClient.h"
#include "locations/ZipAnalysisCopies.h"
#include "locations/ZipEntryFinder.h"
#include "locations/ZipIdentificationListing.h"
#include "metadata/MediaInfoReaders.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemPairServices.h"
#include "model/ScanItemServices.h"
#include "platform/HeifLibrary.h"
#include "similarity/ScanFilePairServices.h"
#include "similarity/ScanItemMediaServices.h"
#include "similarity/ScanMediaMakers.h"
#include "ui/main/scans/MainScanStartScans.h"

void InstallScanServices()
{
    InstallCodecFamilies();
    gArchiveExtractor.store(ZipAnalysisCopies(), std::memory_order_release);
    gArchiveEntryFinder.store(ZipEntryFinder(), std::memory_order_release);
    gArchiveLister.store(ZipIdentificationListing(), std::memory_order_release);
    gScanItemPairServices.store(ScanFilePairServices(), std::memory_order_release);
    gScanItemServices.store(ScanItemMediaServices(), std::memory_order_release);
    // Each scan lists the portable devices present when it is made.
    ScanWpdMaker() = [] { return MakeScanWpd(); };
    StartUpHooks().MFStartup = [] { MicrosoftMediaFoundation::MFStartup(); };
    StartUpHooks().MFShutdownIfStarted = [] { MicrosoftMediaFoundation::MFShutdownIfStarted(); };
    ConnectMediaInfoReaders();
    // Its answer is logged by the loader; without libheif HEIF files are not decoded.
    StartUpHooks().HeifLoadRessources = [] { heif::LoadRessources(); };
    // The window's scans take their similar-media pools from the similarity search.
    TMainScanMakers::MediaPools() = [](TScan& scan, int8_t kind) {
        return TMediaScanMakers().MakeMediaPool(scan, kind);
    };
}

int32_t CheckHeifLibrary()
{
    platform::HeifEntryPoints probe;
    QString error;
    const int answer = platform::loadHeifLibrary(platform::kHeifSoname, probe, error);
    if (answer == 0)
        START_LOG("LibSpec", "InstallLibs",
                  QStringLiteral("HEIF library check: ") + QString::fromLatin1(platform::kHeifSoname)
                      + QStringLiteral(" loads"),
                  LOG_INIT, QStringLiteral("version ") + QString::fromUtf8(probe.heif_get_version()), -1);
    else
        START_LOG("LibSpec", "InstallLibs",
                  QStringLiteral("HEIF library check: ") + QString::fromLatin1(platform::kHeifSoname)
                      + QStringLiteral(" does not load, HEIF pictures are not decoded"),
                  LOG_ERROR, answer == 2 ? QStringLiteral("a required function is missing") : error, -1);
    return answer;
}
