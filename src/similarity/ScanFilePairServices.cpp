/*
 * Forwards the pair services to the engine's image-hash comparison and content test, and turns a
 * sensitivity level into the four numbers of its limit line.
 */
#include "similarity/ScanFilePairServices.h"

#include "engine/ScanCompare2CRC.h"
#include "similarity/ImagehashCompare.h"
#include "similarity/ScanFileImageLevels.h"

bool TScanFilePairServices::CompareImageHash(const TScanItem& a, const TScanItem& b, const TImageCompareLimits& limits)
{
    return ::CompareImageHash(a, b, limits.DctDistKnee, limits.WaveletDistFlat, limits.DctDistMax,
                              limits.WaveletDistAtMax);
}

bool TScanFilePairServices::SameContent(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop)
{
    return Compare2CRC(a, b, sampledFirst, stop);
}

TImageCompareLimits ImageCompareLimits(int32_t level)
{
    const TImageSensibility& row = ImageSensibility(level);
    return {row.DctDistKnee, row.WaveletDistFlat, row.DctDistMax, row.WaveletDistAtMax};
}

TScanItemPairServices* ScanFilePairServices()
{
    // Built once on the first call, even when threads race to it, and kept until the program ends.
    static TScanFilePairServices services;
    return &services;
}
