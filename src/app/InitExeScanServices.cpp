#include "app/InitExeScanServices.h"

#include "decode/AvcodecidServices.h"
#include "locations/ZipAnalysisCopies.h"
#include "locations/ZipEntryFinder.h"
#include "model/ScanItemCopySources.h"
#include "model/ScanItemPairServices.h"
#include "similarity/ScanFilePairServices.h"

void InstallScanServices()
{
    InstallCodecFamilies();
    gArchiveExtractor.store(ZipAnalysisCopies(), std::memory_order_release);
    gArchiveEntryFinder.store(ZipEntryFinder(), std::memory_order_release);
    gScanItemPairServices.store(ScanFilePairServices(), std::memory_order_release);
}
