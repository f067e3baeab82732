/*
 * Decides whether two videos are similar from their fingerprints. CompareVideos aligns the videos'
 * lookup keys, per window or both windows together, in up to four passes of widening Hamming
 * limits. Each pass reduces the time offsets of paired keys to a median and an agreement score. It
 * then pairs single frames around that offset inside the windows' overlap and judges the pairs
 * with four ratios against the level's row. CheckFrames clears and refills the instance's
 * timestamp table, so an instance serves one comparison at a time.
 */
#include "similarity/ScanFileVideoCompare.h"

#include "decode/AVcodecVideoPlan.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemMediaValues.h"
#include "settings/Settings.h"
#include "settings/SettingsSwitches.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// Frames farther than this from their expected moment are not paired.
constexpr int32_t kFrameSearchRadius = 8000;
// Offsets within this of the median agree with it.
constexpr int32_t kOffsetTolerance = 1800;
// A single matched pair is enough for a video this short.
constexpr uint32_t kShortVideoMs = 10000;
// TableCapacity uses this frame step when the configured step is not positive.
constexpr int32_t kDefaultFrameStep = 1000;

// One pass of the alignment: entries of the two alignment maps closer than
// HammingLimit bits pair (pass 0 pairs equal keys only). The next pass runs
// while the score stays below StopScore, at least MinCount offsets were found
// and the score reached MinScore.
struct TAlignPass {
    int32_t HammingLimit;
    int32_t StopScore;
    int32_t MinCount;
    int32_t MinScore;
};
using TAlignClass = std::array<TAlignPass, 4>;

// Lower bounds of the six duration classes, in milliseconds of the pair's average duration.
constexpr std::array<uint32_t, 6> kClassThresholds = {0, 5000, 25000, 50000, 100000, 200000};
// The score at which alignment stops early, per duration class.
constexpr std::array<int32_t, 6> kStopScores = {10, 20, 25, 25, 25, 25};

// Of a duration class: pass 1's minimum count, pass 2's minimum count and
// minimum score; classes 3 to 5 share the last column.
struct TClassMinimums {
    int32_t Pass1Count;
    int32_t Pass2Count;
    int32_t Pass2Score;
};
using TAlignRow = std::array<TClassMinimums, 4>;

// Rows 0 to 2, by level: level 0 row 2, level 1 row 1, levels 2 to 6 row 0.
constexpr std::array<TAlignRow, 3> kCombinedRows = {{
    {{{0, 0, 9}, {0, 1, 9}, {0, 2, 9}, {1, 2, 9}}},
    {{{0, 0, 9}, {0, 1, 9}, {0, 1, 9}, {1, 2, 9}}},
    {{{0, 0, 9}, {0, 1, 9}, {0, 1, 9}, {1, 2, 9}}},
}};
// Used when a single window is aligned; kCombinedRows is used when both windows are aligned
// together.
constexpr std::array<TAlignRow, 3> kPerWindowRows = {{
    {{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}}},
    {{{0, 0, 9}, {0, 1, 9}, {0, 1, 9}, {1, 1, 9}}},
    {{{0, 0, 9}, {0, 1, 9}, {0, 1, 9}, {0, 1, 9}}},
}};

// Builds the four passes for a pair. Take level 3, both windows and an average of 30000 ms: the
// class is 2 (25000 <= 30000 < 50000) and the stop score is 25. Row 0, column 2 then gives pass 1
// no minimum count, and pass 2 a minimum of 2 offsets and a score of 9.
TAlignClass AlignClass(bool combined, int32_t level, uint32_t averageDuration)
{
    // Levels below 0 take row 2, like level 0.
    const size_t row = level <= 0 ? 2 : level == 1 ? 1 : 0;
    size_t durationClass = 0;
    // The thresholds rise, so this keeps the last one not above the average.
    for (size_t i = 0; i < kClassThresholds.size(); ++i)
        if (kClassThresholds[i] <= averageDuration)
            durationClass = i;
    const TClassMinimums& m = (combined ? kCombinedRows : kPerWindowRows)[row][std::min<size_t>(durationClass, 3)];
    const int32_t stop = kStopScores[durationClass];
    return {{
        {0, stop, 0, 0},
        {2, stop, m.Pass1Count, 9},
        {3, stop, m.Pass2Count, m.Pass2Score},
        {4, -1, -1, -1},
    }};
}

// Agreement scores by the number of offsets N (1 to 6, 6 standing for more)
// and the number n of them that agree with the median.
constexpr std::array<std::array<int32_t, 7>, 7> kAgreementScores = {{
    {{0}},
    {{0, 11}},
    {{0, 8, 20}},
    {{0, 7, 15, 30}},
    {{0, 5, 10, 30, 50}},
    {{0, 4, 8, 25, 60, 80}},
    {{0, 3, 7, 20, 50, 70, 100}},
}};
// Scores from looser passes are scaled down: passes 1 to 3 by these factors, pass 0 not at all.
constexpr std::array<float, 4> kPassFactors = {1.0f, 0.9f, 0.85f, 0.8f};

// Short videos of nearly equal durations with a small median are trusted
// more: by the sum of the durations, the largest median, the largest
// duration difference and the factor.
struct TDurationBoost {
    int64_t SumBelow;
    int64_t MedianMax;
    int64_t DifferenceMax;
    float Factor;
};
constexpr std::array<TDurationBoost, 5> kDurationBoosts = {{
    {8000, 300, 200, 1.5f},
    {16000, 500, 200, 1.4f},
    {24000, 1000, 300, 1.3f},
    {32000, 1500, 400, 1.2f},
    {40000, 1500, 500, 1.1f},
}};

// Factors are applied in single precision, where the table's products come
// out whole (100 x 0.9 is 90, not 89.99...).
int32_t Scaled(int32_t score, float factor)
{
    // The product is truncated toward zero: 25 x 1.5 gives 37.
    return static_cast<int32_t>(static_cast<float>(score) * factor);
}

int32_t Distance(uint32_t x, uint32_t y)
{
    return std::popcount(x ^ y);
}

const sVideoSegments& PlanOf(const TVideoSide& side)
{
    static const sVideoSegments none;
    return side.Fingerprint && side.Fingerprint->Segments ? *side.Fingerprint->Segments : none;
}

// A side without a fingerprint reads a shared empty map, so callers need no null checks.
const TVideoFrameMap& FrameMapOf(const TVideoSide& side, int32_t window)
{
    static const TVideoFrameMap none;
    return side.Fingerprint ? side.Fingerprint->FrameMaps[size_t(window)] : none;
}

const TVideoLookupMap& LookupMapOf(const TVideoSide& side, int32_t window)
{
    static const TVideoLookupMap none;
    return side.Fingerprint && side.Fingerprint->LookupMaps ? (*side.Fingerprint->LookupMaps)[size_t(window)]
                                                              : none;
}

size_t LookupEntries(const TVideoSide& side)
{
    return LookupMapOf(side, 0).size() + LookupMapOf(side, 1).size();
}

// Whether Q leads the pair (is the reference video A): the one with fewer
// entries leads; ties go to the shorter, then the smaller file, then the
// smaller key, and when all are equal to Q.
bool QLeads(const TVideoSide& p, const TVideoSide& q, size_t entriesP, size_t entriesQ)
{
    // Unless all four fields tie, swapping p and q picks the same reference video, so only the
    // offset's sign changes.
    if (entriesP != entriesQ)
        return entriesQ < entriesP;
    if (p.DurationMs != q.DurationMs)
        return q.DurationMs < p.DurationMs;
    if (p.Size != q.Size)
        return q.Size < p.Size;
    if (p.KeyLow != q.KeyLow)
        return q.KeyLow < p.KeyLow;
    return true;
}

int32_t Negated(int32_t offset)
{
    return offset == kNoVideoOffset ? offset : -offset;
}

bool OffsetWithin(int32_t offset, int32_t limit)
{
    return offset != kNoVideoOffset && std::abs(int64_t(offset)) <= limit;
}

// Reads the first eight bytes of the path key little-endian: bytes 01 02 followed by zeros give
// 0x0201.
uint64_t KeyLowOf(const TScanItem& item)
{
    const uint8_t* key = item.RowImage.PathKey();
    uint64_t value = 0;
    for (size_t i = 8; i-- > 0;)
        value = (value << 8) | key[i];
    return value;
}

// Both windows of a fingerprint as one map, for single-window comparisons of
// a video that has two.
TVideoFrameMap BothWindows(const TVideoSubHash& fingerprint)
{
    TVideoFrameMap merged = fingerprint.FrameMaps[0];
    merged.insert(fingerprint.FrameMaps[1].begin(), fingerprint.FrameMaps[1].end());
    return merged;
}

// From the first frame at or after `from` up to and including the first at
// or after `to` (the last frame when none is).
std::pair<TVideoFrameMap::const_iterator, TVideoFrameMap::const_iterator> FramesBetween(const TVideoFrameMap& map,
                                                                                          int64_t from, int64_t to)
{
    const auto clampKey = [](int64_t t) { return int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)); };
    auto first = map.lower_bound(clampKey(from));
    auto last = to > INT32_MAX ? map.end() : map.lower_bound(clampKey(to));
    // Steps past the first frame at or after `to` so that it is included. With frames 0, 1000,
    // 2000 and 3000, from 500 to 2500 gives 1000, 2000 and 3000.
    if (last != map.end())
        ++last;
    return {first, last};
}

int32_t Extent(std::pair<TVideoFrameMap::const_iterator, TVideoFrameMap::const_iterator> range)
{
    if (range.first == range.second)
        return 0;
    return std::prev(range.second)->first - range.first->first;
}

} // namespace

TVideoSide VideoSideOf(const TScanItem& item)
{
    return {item.VideoSubHash(), ItemDuration(item), item.ContentSize(), KeyLowOf(item), &item};
}

// Sorts the offsets, takes their median and scores how many lie within tolerance of it. For
// offsets 100, 2500, 120 and 130 the median is (120 + 130) / 2 = 125, and three offsets lie within
// 1800, so row 4 gives 30; pass 2 scales that by 0.85 to 25. Durations of 3000 and 3100 ms then
// raise it by 1.5 to 37: the sum is under 8000, the median under 300 and the difference under 200.
int32_t MedianOffsetScore(std::vector<int32_t>& offsets, int32_t& score, int32_t tolerance, int32_t pass,
                          uint32_t durationA, uint32_t durationB)
{
    score = 0;
    const size_t n = offsets.size();
    if (n == 0)
        return kNoVideoOffset;
    std::sort(offsets.begin(), offsets.end());
    // The even-count mean shifts right, which rounds down: offsets -3 and -2 give -3.
    const int32_t median =
        n % 2 ? offsets[n / 2] : int32_t((int64_t(offsets[n / 2 - 1]) + int64_t(offsets[n / 2])) >> 1);
    const auto agreeing = std::count_if(offsets.begin(), offsets.end(), [&](int32_t offset) {
        return std::abs(int64_t(offset) - median) <= tolerance;
    });
    // More than six offsets use the last row, and more than six agreeing offsets use its last
    // column.
    const size_t row = std::min<size_t>(n, 6);
    score = kAgreementScores[row][std::min<size_t>(size_t(agreeing), 6)];
    if (pass >= 1 && pass <= 3)
        score = Scaled(score, kPassFactors[size_t(pass)]);
    const int64_t sum = int64_t(durationA) + int64_t(durationB);
    const int64_t difference = std::abs(int64_t(durationA) - int64_t(durationB));
    // Only the first row whose SumBelow exceeds the durations' sum is tried; if its median or
    // difference test fails, no later row is tried.
    for (const TDurationBoost& boost : kDurationBoosts) {
        if (sum >= boost.SumBelow)
            continue;
        if (std::abs(int64_t(median)) <= boost.MedianMax && difference <= boost.DifferenceMax)
            score = std::min(Scaled(score, boost.Factor), 100);
        break;
    }
    return median;
}

// Scores 60 and 40 are both within 25 of 50 (100 + 100 <= 625), so both offsets are kept. Scores
// 80 and 20 take window 0's offset. Scores 30 and 30 fail every test and realign both windows
// together, as does any pair not both above 5 unless both are below 5.
TWindowOffsets ChooseWindowOffsets(int32_t score0, int32_t score1)
{
    if (score0 < 5 && score1 < 5)
        return TWindowOffsets::NotSimilar;
    if (score0 > 5 && score1 > 5) {
        const int32_t d0 = score0 - 50, d1 = score1 - 50;
        if ((score0 >= 50 && score1 >= 50) || d0 * d0 + d1 * d1 <= 625)
            return TWindowOffsets::Keep;
        if (score0 >= 50)
            return TWindowOffsets::FromWindow0;
        if (score1 >= 50)
            return TWindowOffsets::FromWindow1;
    }
    return TWindowOffsets::Combined;
}

sVideoCompare::sVideoCompare(int32_t level, int32_t capacity)
    : capacity_(std::max(capacity, 1))
    , table_(size_t(capacity_))
    , level_(level)
    , row_(VideoSensibility(level))
{
}

int32_t sVideoCompare::TableCapacity(int32_t s0nd, int32_t s1nd, int32_t sprs)
{
    // A step of 0 would divide by zero and a negative one give a negative
    // table; both fall back to the default step.
    const int32_t step = sprs > 0 ? sprs : kDefaultFrameStep;
    // Twice the larger of s0nd and s1nd over the step: 120000 and 60000 with a step of 500 give
    // 480. The result is kept between 1 and INT32_MAX.
    const int64_t capacity = 2 * int64_t(std::max(s0nd, s1nd) / step);
    return int32_t(std::clamp<int64_t>(capacity, 1, INT32_MAX));
}

int32_t sVideoCompare::TableCapacityFromSettings()
{
    return TableCapacity(ReadSetting(Settings.S0ND), ReadSetting(Settings.S1ND), ReadSetting(Settings.SPRS));
}

// Finds the median time offset between the lookup keys of the chosen windows and leaves its
// agreement score in `score`. The answer always reads q's time minus p's, whichever side leads.
int32_t sVideoCompare::AlignWindows(const TVideoSide& p, const TVideoSide& q, int32_t& score, int32_t windows) const
{
    const bool qLeads = QLeads(p, q, LookupEntries(p), LookupEntries(q));
    const TVideoSide& a = qLeads ? q : p;
    const TVideoSide& b = qLeads ? p : q;
    const TAlignClass passes = AlignClass(windows == kAlignBothWindows, level_,
                                          uint32_t((uint64_t(a.DurationMs) + b.DurationMs) >> 1));
    const int32_t firstWindow = windows == kAlignWindow1 ? 1 : 0;
    const int32_t lastWindow = windows == kAlignWindow0 ? 0 : 1;

    std::vector<int32_t> offsets;
    int32_t result = kNoVideoOffset;
    for (int32_t pass = 0; pass < 4; ++pass) {
        offsets.clear();
        for (int32_t w = firstWindow; w <= lastWindow; ++w) {
            const TVideoLookupMap& mapA = LookupMapOf(a, w);
            const TVideoLookupMap& mapB = LookupMapOf(b, w);
            for (const auto& [keyA, timeA] : mapA) {
                // Pass 0 pairs only equal keys, through a direct look-up.
                if (pass == 0) {
                    const auto found = mapB.find(keyA);
                    if (found != mapB.end())
                        offsets.push_back(found->second - timeA);
                    continue;
                }
                // Later passes pair each key of A with the nearest key of B closer than the pass's
                // limit; the first one found wins a tie.
                int32_t best = passes[size_t(pass)].HammingLimit;
                int32_t bestOffset = kNoVideoOffset;
                for (const auto& [keyB, timeB] : mapB) {
                    const int32_t d = Distance(keyA, keyB);
                    if (d >= best)
                        continue;
                    // An exact key is pushed at once and ends the search; clearing bestOffset
                    // keeps it from being pushed a second time.
                    if (d == 0) {
                        bestOffset = kNoVideoOffset;
                        offsets.push_back(timeB - timeA);
                        break;
                    }
                    best = d;
                    bestOffset = timeB - timeA;
                }
                if (bestOffset != kNoVideoOffset)
                    offsets.push_back(bestOffset);
            }
        }
        result = MedianOffsetScore(offsets, score, kOffsetTolerance, pass, a.DurationMs, b.DurationMs);
        const TAlignPass& run = passes[size_t(pass)];
        // Pass 3 ends the loop whatever its row holds. An earlier pass ends it once the score
        // reaches the stop score, or when the offsets or the score fall short of that pass's
        // minimums.
        if (pass == 3 || score >= run.StopScore || int32_t(offsets.size()) < run.MinCount || score < run.MinScore)
            break;
    }
    return qLeads ? Negated(result) : result;
}

// Pairs A's frames with B's near their expected moments inside both windows' overlap, then judges
// the pairs with IsSequenceMatch.
bool sVideoCompare::CheckFrames(const TVideoSide& p, const TVideoSide& q, int32_t window, const TVideoFrameMap& mapP,
                                const TVideoFrameMap& mapQ, int32_t offset, int32_t boundsWindow)
{
    ClearTimestamps();
    const bool qLeads = QLeads(p, q, FrameMapOf(p, window).size(), FrameMapOf(q, window).size());
    const TVideoSide& a = qLeads ? q : p;
    const TVideoSide& b = qLeads ? p : q;
    const TVideoFrameMap& framesA = qLeads ? mapQ : mapP;
    const TVideoFrameMap& framesB = qLeads ? mapP : mapQ;
    // offset reads q minus p; off reads B minus A, whichever side leads.
    const int64_t off = qLeads ? -int64_t(offset) : int64_t(offset);

    const sVideoWindow& windowA = PlanOf(a).Windows[boundsWindow];
    const sVideoWindow& windowB = PlanOf(b).Windows[boundsWindow];
    const int64_t startA = windowA.BeginMs, endA = startA + windowA.LengthMs;
    const int64_t startB = windowB.BeginMs, endB = startB + windowB.LengthMs;
    // lo..hi is the part of A's window whose shifted times fall inside B's window. With windows of
    // 0 to 60000 ms on both sides and off 2000, that is 0 to 58000 in A and 2000 to 60000 in B.
    const int64_t lo = std::max(startA, startB - off), hi = std::min(endA, endB - off);
    // Empty or negative overlaps, and bounds past INT32_MAX, mean no match.
    if (lo >= hi || lo < 0 || hi < 0 || hi > INT32_MAX)
        return false;
    const int64_t loB = std::max(startB, startA + off), hiB = std::min(endB, endA + off);

    const auto rangeA = FramesBetween(framesA, lo, hi);
    const auto rangeB = FramesBetween(framesB, loB, hiB);
    SetSpan(std::max(Extent(rangeA), Extent(rangeB)));

    for (auto t = rangeA.first; t != rangeA.second; ++t) {
        const int64_t expected = t->first + off;
        const int64_t from = std::max(loB, expected - kFrameSearchRadius);
        const int64_t to = std::min(hiB, expected + kFrameSearchRadius);
        if (from > to)
            continue;
        const auto candidates = FramesBetween(framesB, from, to);
        int64_t bestDist = INT64_MAX;
        int32_t bestDistance = 0;
        TVideoFrameMap::const_iterator best = framesB.end();
        for (auto u = candidates.first; u != candidates.second; ++u) {
            const int32_t distance = Distance(t->second.Hash, u->second.Hash);
            if (distance > row_.FrameDistMax)
                continue;
            const int64_t dist = std::abs(u->first - expected);
            // Candidates come in time order, so once an acceptable frame is no nearer than the
            // best, later ones are farther still. The nearest acceptable frame wins, and the
            // earlier one wins a tie.
            if (dist >= bestDist)
                break;
            bestDist = dist;
            bestDistance = distance;
            best = u;
            if (dist == 0)
                break;
        }
        if (best != framesB.end())
            AddTimestamp(t->first, best->first, int32_t(off), bestDistance, kFrameSearchRadius);
    }
    return IsSequenceMatch(a, b, int32_t(lo), int32_t(hi));
}

bool sVideoCompare::AddTimestamp(int32_t timeA, int32_t timeB, int32_t offset, int32_t distance, int32_t tolerance)
{
    // A full table refuses further pairs with a warning; the pairs already stored are still
    // judged.
    if (count_ >= capacity_) {
        ZT_LOG_AT(QStringLiteral("ScanFileVideo"), QStringLiteral("AddTimestamp"),
                  QStringLiteral("Maximum table size reached!"), LOG_WARNING,
                  QStringLiteral("Cannot add new elements"));
        return false;
    }
    if (tolerance != -1 && std::abs(int64_t(timeB) - timeA - offset) > tolerance)
        return false;
    table_[size_t(count_++)] = {timeA, distance};
    return true;
}

// Judges the stored pairs by four ratios, each meeting its bar at 1. They measure pairs per minute
// of overlap, the spread of the matched times, the spread without the end pairs, and the closeness
// of the hashes.
bool sVideoCompare::IsSequenceMatch(const TVideoSide& a, const TVideoSide& b, int32_t lo, int32_t hi) const
{
    const int32_t n = count_;
    if (n == 0)
        return false;
    // A single pair is enough only when the shorter video lasts at most 10000 ms.
    if (n == 1)
        return std::min(a.DurationMs, b.DurationMs) <= kShortVideoMs;
    const auto time = [this](int32_t i) { return table_[size_t(i)].first; };
    const float r0 = float(n) * 1000.0f * 60.0f / float(hi - lo) / row_.MatchRateDivisor;
    if (r0 == 0.0f)
        return false;
    const float r1 = float(time(n - 1) - time(0)) / float(span_) / row_.ExtentDivisor;
    if (r1 == 0.0f)
        return false;
    // Two pairs use their gap, three use the larger gap, and more use the stretch from the second
    // pair to the second-to-last.
    const int32_t inner = n == 2   ? time(1) - time(0)
                          : n == 3 ? std::max(time(2) - time(1), time(1) - time(0))
                                   : time(n - 2) - time(1);
    const float r2 = float(inner) / float(span_) / row_.InnerExtentDivisor;
    if (r2 == 0.0f)
        return false;
    int64_t distances = 0;
    for (int32_t i = 0; i < n; ++i)
        distances += table_[size_t(i)].second;
    const float mean = float(distances) / float(n);
    const float r3 = mean == 0.0f ? 2.0f : std::min(row_.DistanceNumerator / mean, 2.0f);
    const int passed = (r0 >= 1.0f) + (r1 >= 1.0f) + (r2 >= 1.0f) + (r3 >= 1.0f);
    // Three passing ratios out of four are enough only with a sum of at least 5: 1.5, 0.8, 1.2 and
    // 2 pass, with a sum of 5.5.
    return passed == 4 || (passed == 3 && r0 + r1 + r2 + r3 >= 5.0f);
}

bool sVideoCompare::CompareVideos(const TScanItem& item, const TScanItem& candidate)
{
    return CompareVideos(VideoSideOf(item), VideoSideOf(candidate));
}

bool sVideoCompare::CompareVideos(const TVideoSide& p, const TVideoSide& q)
{
    // With forced matches on, two videos whose first frames share the low eight bits of their
    // hashes count as similar at once.
    if (ForcedVideoMatchesOn()) {
        // A video without frames in its first window has nothing to force a match with.
        const TVideoFrameMap& first0 = FrameMapOf(p, 0);
        const TVideoFrameMap& first1 = FrameMapOf(q, 0);
        if (!first0.empty() && !first1.empty() &&
            (first0.begin()->second.Hash & 0xFF) == (first1.begin()->second.Hash & 0xFF))
            return true;
    }
    if (p.Item && q.Item && p.Item->Device && p.Item->Device->IsForcedPair(*p.Item, *q.Item))
        return false;

    const bool twoWindows = PlanOf(p).Windows[1].LengthMs != 0 && PlanOf(q).Windows[1].LengthMs != 0;
    if (!twoWindows) {
        int32_t score = 0;
        const int32_t offset = AlignWindows(p, q, score, kAlignWindow0);
        // One window needs a score of at least 10 and an offset within the level's OffsetMax.
        if (score < 10 || !OffsetWithin(offset, row_.OffsetMax))
            return false;
        // A side with two windows is compared as one merged map. mergedP and mergedQ live in this
        // scope because mapFor may return a reference into them.
        const auto mapFor = [](const TVideoSide& side, TVideoFrameMap& merged) -> const TVideoFrameMap& {
            if (PlanOf(side).Windows[1].LengthMs == 0 || !side.Fingerprint)
                return FrameMapOf(side, 0);
            merged = BothWindows(*side.Fingerprint);
            return merged;
        };
        TVideoFrameMap mergedP, mergedQ;
        return CheckFrames(p, q, 0, mapFor(p, mergedP), mapFor(q, mergedQ), offset, 0);
    }

    int32_t score0 = 0, score1 = 0;
    int32_t offset0 = AlignWindows(p, q, score0, kAlignWindow0);
    if (!OffsetWithin(offset0, row_.OffsetMax))
        return false;
    int32_t offset1 = AlignWindows(p, q, score1, kAlignWindow1);
    if (!OffsetWithin(offset1, row_.OffsetMax))
        return false;
    switch (ChooseWindowOffsets(score0, score1)) {
    case TWindowOffsets::NotSimilar:
        return false;
    case TWindowOffsets::Keep:
        break;
    case TWindowOffsets::FromWindow0:
        offset1 = offset0;
        break;
    case TWindowOffsets::FromWindow1:
        offset0 = offset1;
        break;
    case TWindowOffsets::Combined: {
        int32_t score = 0;
        const int32_t offset = AlignWindows(p, q, score, kAlignBothWindows);
        // Aligning both windows together must reach a score of 20 and give an offset.
        if (score < 20 || offset == kNoVideoOffset)
            return false;
        offset0 = offset1 = offset;
        break;
    }
    }
    if (!CheckFrames(p, q, 0, FrameMapOf(p, 0), FrameMapOf(q, 0), offset0, 0))
        return false;
    return CheckFrames(p, q, 1, FrameMapOf(p, 1), FrameMapOf(q, 1), offset1, 1);
}
