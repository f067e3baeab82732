/*
 * Builds the parts of a scan that the engine supplies itself. The portable-device client comes
 * from a maker stored in one process-wide function, which stays empty until it is installed.
 */
#include "engine/ScanMakers.h"

#include "engine/Scan.h"
#include "engine/Scan2DuplicateFolders.h"
#include "engine/ScanFileX.h"

std::unique_ptr<TGroupPool> TExactScanMakers::MakeExactPool(TScan& scan, int8_t kind)
{
    return std::make_unique<TScanFileX>(scan, scan, kind);
}

std::unique_ptr<TScanFoldersFinder> TExactScanMakers::MakeFoldersFinder(TScan& scan, bool fastMode)
{
    return std::make_unique<DuplicateFoldersFinder>(scan, fastMode);
}

std::function<std::unique_ptr<TScanWpd>()>& ScanWpdMaker()
{
    static std::function<std::unique_ptr<TScanWpd>()> maker;
    return maker;
}

std::unique_ptr<TScanWpd> TExactScanMakers::MakeWpd()
{
    // With no maker installed, the scan gets no client.
    return ScanWpdMaker() ? ScanWpdMaker()() : nullptr;
}
