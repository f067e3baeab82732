#pragma once

#include "similarity/ScanFileAudioLevels.h"
#include "similarity/ScanFileImageBucketMap.h"

#include <cstdint>
#include <memory>

class TGroupPool;
class TScanItem;
struct TGroupsUpdate;
struct TWorkBatch;

// What the grouping of the similar-audio pool reads of its pool: the groups
// and the scan behind them, the bucket map every batch is placed against,
// the search mode ("Default" uses the level's bucket mask, "Thorough
// (Slow)" compares every pair) and whether audible durations are compared.
struct TAudioGrouping {
    TGroupPool* Pool = nullptr;
    TLockedBucketMap* Buckets = nullptr;
    bool bDefaultSimilarSearch = true;
    bool bCompareDurationAudio = false;
};

namespace ScanFileAudio {

// Places the batch's files into groups on the main thread: each comparable
// file without a group looks for candidates under the masked keys of its
// first words, joins the group of the first grouped candidate similar to it,
// then pulls the similar ungrouped ones in, or opens a group with itself as
// master; it is then filed under its keys. A file that cannot be placed is
// logged and the rest of the batch goes on. Returns the groups and files
// the batch added, or null when it changed no group.
std::unique_ptr<TGroupsUpdate> ManageItems(const TAudioGrouping& grouping, const TWorkBatch& batch);

// The cheap pre-test of a pair: size and audible-duration ratios (content
// criteria only), then the property, metadata and stream criteria.
bool TestCandidate(const TAudioGrouping& grouping, const TScanItem& item, const TScanItem& candidate,
                   float sizeRatioMin, float durationRatioMin);

// The ratio of the smaller to the larger value as the thresholds are
// compared with it: rounded to a 32-bit float, so that a ratio equal to a
// stored threshold (0.8 is 0.800000012) passes. 1 when both are 0.
float AudioRatio(uint64_t a, uint64_t b);

// The row of `level`; raises ExceptionEx for a level outside 0..6.
const TAudioSensibility& AudioSensibility(int32_t level);

} // namespace ScanFileAudio
