#pragma once

#include "similarity/ScanFileVideoBucketMap.h"
#include "similarity/ScanFileVideoCompare.h"

#include <cstdint>
#include <memory>

class TGroupPool;
class TScanItem;
struct ScanParams;
struct TGroupsUpdate;
struct TWorkBatch;

// Places the analysed videos of a similar-videos pool into groups, batch by
// batch as the workers finish them: each video is compared with the earlier
// videos that share a bucket key with it, joins the group of the first
// similar grouped one, or founds a group with the similar ungrouped ones.
// Runs on the main thread only, one batch at a time.
class TScanFileVideoGroup {
public:
    // The groups go to `pool`, whose scan gives the criteria; the level is
    // the scan's Sensibility and the comparer's table has `tableCapacity`
    // entries. Raises ExceptionEx for a level outside 0..6.
    TScanFileVideoGroup(TGroupPool& pool, const ScanParams& params, int32_t tableCapacity);

    // Groups the batch's items in order; the groups made and the items added
    // to earlier groups, or null when there are none.
    std::unique_ptr<TGroupsUpdate> ManageItems(const TWorkBatch& batch);

    // The pretest of a pair, which needs no fingerprint: size and duration
    // ratios (with content comparison), then the property, metadata and
    // video-information criteria.
    bool TestPairCriteria(const TScanItem& item, const TScanItem& candidate, float sizeRatioMin,
                          float durationRatioMin) const;

    // The mask of the bucket keys: the level's in the "Default" search mode,
    // 0 (one bucket for all) in the "Thorough" one.
    uint32_t BucketMask() const { return bucketMask_; }
    const VideoBucketMap& Buckets() const { return buckets_; }
    sVideoCompare& Comparer() { return comparer_; }

    // How often a candidate was pretested and compared, for the benchmarks.
    uint64_t PairTests() const { return pairTests_; }
    uint64_t Comparisons() const { return comparisons_; }

private:
    void PlaceItem(TScanItem& item, TGroupsUpdate& update);
    bool Similar(TScanItem& item, TScanItem& candidate);

    TGroupPool* pool_;
    const ScanParams* params_;
    sVideoCompare comparer_;
    uint32_t bucketMask_;
    VideoBucketMap buckets_;
    uint64_t pairTests_ = 0;
    uint64_t comparisons_ = 0;
};
