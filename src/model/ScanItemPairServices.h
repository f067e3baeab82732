#pragma once

#include "foundation/FileHasher.h"

#include <atomic>
#include <cstdint>

class TScanItem;

// The limit line of the first-stage image comparison at one sensitivity
// level, as the similar-images pool's table gives it.
struct TImageCompareLimits {
    int32_t DctDistKnee = 0;
    int32_t WaveletDistFlat = 0;
    int32_t DctDistMax = 0;
    int32_t WaveletDistAtMax = 0;
};

// What the similarity tests of a scan item ask of the layers built above the
// scan model: the fingerprint comparison of two images and the content
// identity test of two files. The similarity library implements it and the
// program installs it before the first scan; calls come from any thread.
class TScanItemPairServices {
public:
    virtual ~TScanItemPairServices() = default;

    // Whether the two images' fingerprints lie within the limit line;
    // false when either lacks its fingerprint.
    virtual bool CompareImageHash(const TScanItem& a, const TScanItem& b, const TImageCompareLimits& limits) = 0;

    // Whether the two files have the same content by their content hashes,
    // a sampled hash never deciding alone. Raises ExceptionEx when a file
    // cannot be hashed; a set `stop` answers false.
    virtual bool SameContent(TScanItem& a, TScanItem& b, bool sampledFirst, const TCancelFlag* stop) = 0;
};

// The program's implementation. Without one (null) no image pair passes the
// first stage and no two files have the same content.
extern std::atomic<TScanItemPairServices*> gScanItemPairServices;
