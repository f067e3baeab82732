/*
 * Picks the pool for a scan kind: the similar-media pools for images, videos and audio, and the
 * engine's exact pool for any other kind.
 */
#include "similarity/ScanMediaMakers.h"

#include "engine/Scan.h"
#include "model/ScanGroupCriteria.h"
#include "similarity/ScanFileAudioPool.h"
#include "similarity/ScanFileImagePool.h"
#include "similarity/ScanFileVideoPool.h"

std::unique_ptr<TGroupPool> TMediaScanMakers::MakeMediaPool(TScan& scan, int8_t kind)
{
    if (kind == skImage)
        return std::make_unique<TScanFileImage>(scan, scan.Params, kind);
    if (kind == skVideo)
        return std::make_unique<TScanFileVideo>(scan, scan.Params, kind);
    if (kind == skAudio)
        return std::make_unique<TScanFileAudio>(scan, scan.Params, kind);
    return MakeExactPool(scan, kind);
}
