#pragma once

#include "similarity/ScanFileImageBucketMap.h"

#include <cstdint>
#include <memory>

class TGroupPool;
class TScanItem;
struct TGroupsUpdate;
struct TWorkBatch;

// What the grouping of the similar-images pool reads of its pool: the groups
// and the scan behind them, the bucket map every batch is placed against,
// the number of sub-hashes each item carries (5, or 10 with rotated or
// mirrored images), and the search mode ("Default" uses the level's bucket
// mask, "Thorough (Slow)" compares every pair).
struct TImageGrouping {
    TGroupPool* Pool = nullptr;
    TLockedBucketMap* Buckets = nullptr;
    int32_t VariantCount = 5;
    bool bDefaultSimilarSearch = true;
};

namespace ScanFileImage {

// Places the batch's images into groups on the main thread: each comparable
// image without a group looks for candidates in the buckets of its keys
// (and, with negatives, of its inverted keys), joins the group of the first
// grouped candidate similar to it, then pulls the similar ungrouped ones in
// or opens a group with itself as master; it then enters its buckets. An
// image or candidate without its whole fingerprint is skipped. Returns the
// groups and items the batch added, or null when it changed no group.
std::unique_ptr<TGroupsUpdate> ManageItems(const TImageGrouping& grouping, const TWorkBatch& batch);

// The cheap pre-test of a candidate pair: file-size ratio and block-hash
// distance (content criteria only, the latter without rotations or
// mirrors), then the property, metadata and image-information criteria.
bool TestCandidate(const TImageGrouping& grouping, const TScanItem& item, const TScanItem& candidate,
                   float sizeRatioMin, int32_t blockDistMax, int32_t negativeMargin);

} // namespace ScanFileImage
