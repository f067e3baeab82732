#pragma once

#include "model/ScanItemPairServices.h"

#include <cstdint>

// The similarity tests' services over the image fingerprint comparison and
// the content identity test of the scan engine. Stateless: any number of
// threads may call at once.
class TScanFilePairServices final : public TScanItemPairServices {
public:
    bool CompareImageHash(const TScanItem& a, const TScanItem& b, const TImageCompareLimits& limits) override;
    // Compare2CRC: a sampled hash is only a fast reject, equal ones are
    // confirmed by the whole-file hash.
    bool SameContent(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop) override;
};

// The limit line of the image sensibility row of `level` (0 to 6; raises
// ExceptionEx for another level).
TImageCompareLimits ImageCompareLimits(int32_t level);

// The process-wide instance, for start-up to hand to gScanItemPairServices.
TScanItemPairServices* ScanFilePairServices();
