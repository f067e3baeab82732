#pragma once

#include "similarity/ScanFileAudioLevels.h"
#include "similarity/ScanFileKeyBuckets.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>

class TGroupPool;
class TScanItem;
struct TGroupsUpdate;
struct TWorkBatch;

// A file as the audio buckets hold it: with a copy of its 24 words, so that
// the search turns away the many unlike files under a key without reaching
// into each one's item and buffer, a cache miss apiece that grows with the
// pool. The item's own words still decide.
struct TAudioFiled {
    TScanItem* Item = nullptr;
    std::array<uint32_t, 24> Words{};
};

// One file under a key, with the first block's words beside it: at the
// levels where every block must match, that block alone turns most files
// away before their entry is read.
struct TAudioSlot {
    const TAudioFiled* Filed;
    std::array<uint32_t, 3> FirstBlock;
};

// The similar-audio pool's bucket map: files by 16-bit key, in filing order.
class TAudioBuckets : public TKeyBuckets<TAudioSlot> {
public:
    // Files `item` under `key`; its words are copied when it is first filed.
    // False, and nothing changed, when it is there already.
    bool AddItem(uint16_t key, TScanItem* item, std::span<const uint32_t> words);

private:
    std::deque<TAudioFiled> m_entries;
    std::unordered_map<const TScanItem*, TAudioFiled*> m_entryOf;
};

// What the grouping of the similar-audio pool reads of its pool: the groups
// and the scan behind them, the bucket map every batch is placed against,
// the search mode ("Default" uses the level's bucket mask, "Thorough
// (Slow)" compares every pair) and whether audible durations are compared.
struct TAudioGrouping {
    TGroupPool* Pool = nullptr;
    TAudioBuckets* Buckets = nullptr;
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
