#pragma once

#include "model/ScanItemSubHash.h"
#include "similarity/ScanFileVideoLevels.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

class TScanItem;

// Two videos are similar when, after shifting one of them in time, enough of
// their sampled frames carry nearly the same frame hash. All times, durations
// and offsets are in ms; an offset says how much later a moment lies in the
// second video (Q) than in the first (P).

// The offset that stands for "none found"; it never passes an offset limit.
constexpr int32_t kNoVideoOffset = std::numeric_limits<int32_t>::max();

// What the comparison reads of one video. The fingerprint must have been
// prepared (lookup maps and sampling plan) before it is compared.
struct TVideoSide {
    const TVideoSubHash* Fingerprint = nullptr;
    uint32_t DurationMs = 0;
    // The content's size (a link's target's) and the first 64 bits of the
    // path key: the last tie-breakers of which video leads a comparison.
    uint64_t Size = 0;
    uint64_t KeyLow = 0;
    // The scan item, for the pairs the user forced apart; null for a
    // fingerprint of its own.
    const TScanItem* Item = nullptr;
};

TVideoSide VideoSideOf(const TScanItem& item);

// Which windows an alignment reads.
enum : int32_t {
    kAlignWindow0 = 0,
    kAlignWindow1 = 1,
    kAlignBothWindows = 2,
};

// The median of `offsets` (sorted on return) and, in `score`, how well the
// offsets agree on it (0 to 100), lowered for the near-match passes 1 to 3
// and raised for short videos of nearly equal durations whose median is
// small. kNoVideoOffset and score 0 for an empty list.
int32_t MedianOffsetScore(std::vector<int32_t>& offsets, int32_t& score, int32_t tolerance, int32_t pass,
                          uint32_t durationA, uint32_t durationB);

// What the two window scores of a two-window comparison lead to.
enum class TWindowOffsets {
    NotSimilar,   // both scores below 5
    Keep,         // each window keeps its own offset
    FromWindow0,  // window 1 takes window 0's offset
    FromWindow1,  // window 0 takes window 1's offset
    Combined,     // the two windows are aligned together
};
TWindowOffsets ChooseWindowOffsets(int32_t score0, int32_t score1);

// The comparer of one video pool: the timestamp table of the frame pairs
// that a frame-level check records, and the thresholds of the level the pool
// was built with. Reused by every comparison of the pool, one at a time.
class sVideoCompare {
public:
    // `capacity` entries of the timestamp table, allocated here once.
    sVideoCompare(int32_t level, int32_t capacity);

    // 2 x (max(s0nd, s1nd) / sprs) entries; a non-positive sprs divides by
    // its default 1000, and the table never has fewer than one entry.
    static int32_t TableCapacity(int32_t s0nd, int32_t s1nd, int32_t sprs);
    // The same from the settings S0ND, S1ND and SPRS.
    static int32_t TableCapacityFromSettings();

    // Whether the two videos are similar: window alignment, frame-level
    // checks at the offsets found and the final decision.
    bool CompareVideos(const TScanItem& item, const TScanItem& candidate);
    bool CompareVideos(const TVideoSide& p, const TVideoSide& q);

    // The offset of Q relative to P over window 0, window 1 or both, with
    // its score; kNoVideoOffset when none is found.
    int32_t AlignWindows(const TVideoSide& p, const TVideoSide& q, int32_t& score, int32_t windows) const;

    // Pairs the frames of `mapP` and `mapQ` at `offset` within the bounds of
    // window `boundsWindow` and decides on the pairs found. `window` chooses
    // which frame counts order the pair.
    bool CheckFrames(const TVideoSide& p, const TVideoSide& q, int32_t window, const TVideoFrameMap& mapP,
                     const TVideoFrameMap& mapQ, int32_t offset, int32_t boundsWindow);

    // Records the pair (timestamp in the reference video, Hamming distance)
    // unless the table is full (logged) or, with a tolerance other than -1,
    // the two timestamps lie more than it away from the offset.
    bool AddTimestamp(int32_t timeA, int32_t timeB, int32_t offset, int32_t distance, int32_t tolerance);

    // The decision on the pairs recorded, for the reference video A and the
    // other video B whose overlap in A's time runs from lo to hi.
    bool IsSequenceMatch(const TVideoSide& a, const TVideoSide& b, int32_t lo, int32_t hi) const;

    // Empties the table, as every frame-level check does first.
    void ClearTimestamps() { count_ = 0; }
    // The longer time extent of the two videos' frames in the last check.
    void SetSpan(int32_t span) { span_ = span; }
    int32_t Span() const { return span_; }
    int32_t Capacity() const { return capacity_; }
    int32_t Count() const { return count_; }
    int32_t Level() const { return level_; }
    const TVideoSensibility& Row() const { return row_; }

private:
    int32_t capacity_;
    int32_t count_ = 0;
    // Timestamp in the reference video, Hamming distance of the pair.
    std::vector<std::pair<int32_t, int32_t>> table_;
    int32_t level_;
    TVideoSensibility row_;
    int32_t span_ = 0;
};
