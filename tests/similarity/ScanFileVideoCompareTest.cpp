/*
 * Checks the parts of the video comparison on made-up fingerprints built by MakeFingerprint. It
 * covers the median offset and its score, window alignment and its symmetry, the ratio test on a
 * filled timestamp table, and the table's capacity limit and warning. It also covers CompareVideos
 * on copies, trims, altered hashes, other sources and different levels. Alignment and full
 * comparison must give the same verdict with either video first, and the cases that fill the
 * timestamp table build a fresh comparer each.
 */
#include "similarity/ScanFileVideoCompare.h"

#include "settings/Settings.h"
#include "similarity/VideoFingerprintTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using videotest::Clip;
using videotest::MakeFingerprint;

namespace {

// Equals TableCapacity(95000, 95000, 1000), as the full-table test asserts.
constexpr int32_t kDefaultCapacity = 190;

TEST(MedianOffsetScoreTest, AgreementPassesAndBoost)
{
    struct Case {
        const char* name;
        std::vector<int32_t> offsets;
        int32_t pass;
        uint32_t durationA, durationB;
        int32_t median, score;
    };
    // With a tolerance of 1800, offsets 4000 and 1000 give a median of 2500 and a score of 20,
    // while 5000 and 1000 give 3000 and a score of 0. Short twins of 3000 and 3100 ms with a
    // median of 200 score 16 instead of 11, but a median of 301, or durations of 3000 and 3300,
    // gets the plain 11.
    const Case cases[] = {
        {"empty list", {}, 0, 60000, 60000, kNoVideoOffset, 0},
        {"single offset", {700}, 0, 60000, 60000, 700, 11},
        {"single offset, short twins boosted", {200}, 0, 3000, 3100, 200, 16},
        {"boost needs a small median", {301}, 0, 3000, 3100, 301, 11},
        {"boost needs close durations", {200}, 0, 3000, 3300, 200, 11},
        {"two offsets too far apart", {5000, 1000}, 0, 60000, 60000, 3000, 0},
        {"two offsets within tolerance", {4000, 1000}, 0, 60000, 60000, 2500, 20},
        {"even count rounds the mean down", {-1, -2}, 0, 60000, 60000, -2, 20},
        {"six equal offsets, pass 0", {900, 900, 900, 900, 900, 900}, 0, 100000, 100000, 900, 100},
        {"six equal offsets, pass 1", {900, 900, 900, 900, 900, 900}, 1, 100000, 100000, 900, 90},
        {"six equal offsets, pass 2", {900, 900, 900, 900, 900, 900, 900}, 2, 100000, 100000, 900, 85},
        {"six equal offsets, pass 3", {900, 900, 900, 900, 900, 900}, 3, 100000, 100000, 900, 80},
        {"an outlier among six", {900, 900, 900, 900, 900, 90000}, 0, 100000, 100000, 900, 70},
        {"boost capped at 100", {0, 0, 0, 0, 0, 0}, 0, 3000, 3000, 0, 100},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> offsets = c.offsets;
        int32_t score = -1;
        // The call returns the median and writes the score; the score starts at -1, so a missing
        // write fails the check.
        EXPECT_EQ(MedianOffsetScore(offsets, score, 1800, c.pass, c.durationA, c.durationB), c.median) << c.name;
        EXPECT_EQ(score, c.score) << c.name;
    }
}

TEST(VideoAlignTest, OffsetsScoresAndNearMisses)
{
    struct Case {
        const char* name;
        Clip p, q;
        int32_t offset;
        int32_t minScore;
    };
    // One altered key bit is still aligned, on pass 1, with a score of at least 90; two altered
    // bits or another seed align nothing and score 0.
    const Case cases[] = {
        {"equal clips", {7, 0, 60000}, {7, 0, 60000}, 0, 100},
        {"Q starts 5 s later in the source", {7, 0, 60000}, {7, 5000, 55000}, -5000, 100},
        {"P starts 15 s later in the source", {7, 15000, 45000}, {7, 0, 60000}, 15000, 100},
        {"one key bit flipped: found by pass 1", {7, 0, 60000}, {7, 5000, 55000, 0x1}, -5000, 90},
        {"two key bits flipped: nothing pairs", {7, 0, 60000}, {7, 0, 60000, 0x3}, kNoVideoOffset, 0},
        {"different sources", {7, 0, 60000}, {8, 0, 60000}, kNoVideoOffset, 0},
    };
    sVideoCompare comparer(3, kDefaultCapacity);
    for (const Case& c : cases) {
        const auto p = MakeFingerprint(c.p), q = MakeFingerprint(c.q);
        // Each side pairs a fingerprint with its clip's duration in ms.
        const TVideoSide sideP{p.get(), uint32_t(c.p.DurationMs)}, sideQ{q.get(), uint32_t(c.q.DurationMs)};
        int32_t score = -1;
        // The offset is P's start in the source minus Q's, so Q starting 5 s later gives -5000.
        EXPECT_EQ(comparer.AlignWindows(sideP, sideQ, score, kAlignWindow0), c.offset) << c.name;
        if (c.offset == kNoVideoOffset)
            EXPECT_EQ(score, 0) << c.name;
        else
            EXPECT_GE(score, c.minScore) << c.name;
        // The offset keeps its meaning whichever video leads.
        int32_t reversedScore = -1;
        // Swapping the sides must negate the offset and keep the score, while kNoVideoOffset stays
        // as it is.
        const int32_t reversed = comparer.AlignWindows(sideQ, sideP, reversedScore, kAlignWindow0);
        EXPECT_EQ(reversed, c.offset == kNoVideoOffset ? kNoVideoOffset : -c.offset) << c.name;
        EXPECT_EQ(reversedScore, score) << c.name;
    }
}

TEST(VideoSequenceMatchTest, RatiosDecide)
{
    struct Case {
        const char* name;
        int32_t level;
        std::vector<int32_t> times;
        int32_t distance;
        int32_t span;
        int32_t lo, hi;
        uint32_t durationA, durationB;
        bool similar;
    };
    // A single pair decides only for short videos: when both last 10000 ms it passes, and at 10001
    // ms it fails.
    const Case cases[] = {
        {"no pair", 3, {}, 0, 0, 0, 60000, 60000, 60000, false},
        {"one pair, a video of 10 s", 3, {4000}, 0, 0, 0, 10000, 10000, 60000, true},
        {"one pair, both longer than 10 s", 3, {4000}, 0, 0, 0, 10001, 10001, 60000, false},
        // Level 6 pairs equal hashes only: a mean distance of 0 gives R3 = 2.0.
        {"level 6, equal hashes", 6, {0, 1000, 2000, 3000}, 0, 3000, 0, 6000, 60000, 60000, true},
        {"all four ratios", 3, {0, 1000, 2000, 3000}, 1, 3000, 0, 60000, 60000, 60000, true},
        // R3 = 3/4 fails; R0 1.6 + R1 2.22 + R2 1.11 + R3 0.75 = 5.68.
        {"three of four, sum above 5", 3, {0, 1000, 2000, 3000}, 4, 3000, 0, 60000, 60000, 60000, true},
        // R3 = 3/5 fails; R0 1.07 + R1 2.08 + R2 1.04 + R3 0.6 = 4.79.
        {"three of four, sum below 5", 3, {0, 1000, 2000, 3000}, 5, 3200, 0, 90000, 90000, 90000, false},
        {"two of four", 3, {0, 1000, 2000, 3000}, 4, 3000, 0, 120000, 120000, 120000, false},
    };
    for (const Case& c : cases) {
        sVideoCompare comparer(c.level, kDefaultCapacity);
        // The table is emptied, filled with one timestamp per time at the case's distance, and
        // then given the case's span.
        comparer.ClearTimestamps();
        for (const int32_t t : c.times)
            ASSERT_TRUE(comparer.AddTimestamp(t, t, 0, c.distance, -1)) << c.name;
        comparer.SetSpan(c.span);
        // The sides carry no fingerprint, only their durations.
        const TVideoSide a{nullptr, c.durationA}, b{nullptr, c.durationB};
        EXPECT_EQ(comparer.IsSequenceMatch(a, b, c.lo, c.hi), c.similar) << c.name;
    }
}

TEST(VideoSequenceMatchTest, FullTableRefusesAndWarns)
{
    zt::test::LogCapture log;
    sVideoCompare comparer(3, sVideoCompare::TableCapacity(95000, 95000, 1000));
    ASSERT_EQ(comparer.Capacity(), kDefaultCapacity);
    // Offset 9000 against 0 lies outside the tolerance of 8000 and is refused; the same pair with
    // -1 is taken as the table's first entry.
    EXPECT_FALSE(comparer.AddTimestamp(0, 9000, 0, 0, 8000)) << "outside the tolerance";
    EXPECT_TRUE(comparer.AddTimestamp(0, 9000, 0, 0, -1)) << "no tolerance";
    // Fills the remaining 189 slots, so the next add is refused, with one warning under
    // ScanFileVideo and one cannot-add line.
    for (int32_t i = 1; i < kDefaultCapacity; ++i)
        ASSERT_TRUE(comparer.AddTimestamp(i * 10, i * 10, 0, 0, 8000));
    EXPECT_FALSE(comparer.AddTimestamp(5000, 5000, 0, 0, 8000));
    EXPECT_EQ(comparer.Count(), kDefaultCapacity);
    EXPECT_EQ(log.records(QStringLiteral("ScanFileVideo")),
              QStringList{QStringLiteral("AddTimestamp: Maximum table size reached!")});
    EXPECT_EQ(log.count(QStringLiteral("Cannot add new elements")), 1);
}

TEST(VideoCompareTest, CopiesMatchOthersDoNot)
{
    struct Case {
        const char* name;
        int32_t level;
        Clip p, q;
        bool similar;
    };
    // Level 3 accepts hashes altered by 0x1F000000 and level 5 does not; level 6 needs equal
    // hashes and no shift at all.
    const Case cases[] = {
        {"copy", 3, {3, 0, 60000}, {3, 0, 60000}, true},
        {"trimmed by 5 s", 3, {3, 0, 60000}, {3, 5000, 55000}, true},
        {"trimmed by 15 s", 3, {3, 0, 60000}, {3, 15000, 45000}, true},
                {"re-encoded and trimmed", 3, {3, 0, 60000}, {3, 5000, 55000, 0x01000001}, true},
        {"key bits too far for the alignment", 3, {3, 0, 60000}, {3, 0, 60000, 0x7}, false},
        {"within level 3's frame distance", 3, {3, 0, 60000}, {3, 0, 60000, 0x1F000000}, true},
        {"beyond level 5's frame distance", 5, {3, 0, 60000}, {3, 0, 60000, 0x1F000000}, false},
        {"level 6: equal hashes only", 6, {3, 0, 60000}, {3, 0, 60000}, true},
        {"level 6: one bit off", 6, {3, 0, 60000}, {3, 0, 60000, 0x1}, false},
        {"level 6: shifted", 6, {3, 0, 60000}, {3, 5000, 55000}, false},
        {"another source", 3, {3, 0, 60000}, {4, 0, 60000}, false},
        {"two windows, copy", 3, {3, 0, 120000, 0, 60000}, {3, 0, 120000, 0, 60000}, true},
        {"two windows, trimmed", 3, {3, 0, 120000, 0, 60000}, {3, 5000, 115000, 0, 60000}, true},
        {"two windows, another source", 3, {3, 0, 120000, 0, 60000}, {5, 0, 120000, 0, 60000}, false},
        {"two windows against one", 3, {3, 0, 120000, 0, 60000}, {3, 0, 60000}, true},
    };
    for (const Case& c : cases) {
        sVideoCompare comparer(c.level, kDefaultCapacity);
        const auto p = MakeFingerprint(c.p), q = MakeFingerprint(c.q);
        const TVideoSide sideP{p.get(), uint32_t(c.p.DurationMs)}, sideQ{q.get(), uint32_t(c.q.DurationMs)};
        EXPECT_EQ(comparer.CompareVideos(sideP, sideQ), c.similar) << c.name;
        // The verdict must not change when the sides swap.
        EXPECT_EQ(comparer.CompareVideos(sideQ, sideP), c.similar) << c.name << ", reversed";
    }
}

TEST(VideoCompareTest, EmptyFingerprintsNeverMatch)
{
    sVideoCompare comparer(3, kDefaultCapacity);
    const auto p = MakeFingerprint({3, 0, 60000});
    TVideoSubHash empty;
    // An empty fingerprint with prepared maps must never match, neither a real fingerprint nor
    // itself.
    PrepareVideoTimestampMaps(empty, 0xFFFFFF, 0xFFFFFFFF, 60000);
    EXPECT_FALSE(comparer.CompareVideos(TVideoSide{p.get(), 60000}, TVideoSide{&empty, 60000}));
    EXPECT_FALSE(comparer.CompareVideos(TVideoSide{&empty, 60000}, TVideoSide{&empty, 60000}));
}

TEST(VideoCompareTest, ForcedMatchesNeedAFirstFrameOnBothSides)
{
    const int32_t saved = Settings.VideoTutoForce.load();
    // The developer code turns forced matching on for the comparisons that follow.
    Settings.VideoTutoForce.store(kDeveloperCode);
    sVideoCompare comparer(3, kDefaultCapacity);
    const auto p = MakeFingerprint({3, 0, 60000});
    // Another source whose first frame ends in the same byte.
    auto q = MakeFingerprint({4, 0, 60000});
    TVideoFrameEntry& first = q->FrameMaps[0].begin()->second;
    // Copies the low byte of p's first frame hash into q's first frame, so the two sources share
    // only that byte.
    first.Hash = (first.Hash & ~0xFFu) | (p->FrameMaps[0].begin()->second.Hash & 0xFFu);
    TVideoSubHash empty;
    PrepareVideoTimestampMaps(empty, 0xFFFFFF, 0xFFFFFFFF, 60000);
    const bool forced = comparer.CompareVideos(TVideoSide{p.get(), 60000}, TVideoSide{q.get(), 60000});
    const bool withEmpty = comparer.CompareVideos(TVideoSide{p.get(), 60000}, TVideoSide{&empty, 60000});
    // Restored before the checks, so the last comparison runs with the setting as it was saved.
    Settings.VideoTutoForce.store(saved);
    EXPECT_TRUE(forced);
    EXPECT_FALSE(withEmpty);
    EXPECT_FALSE(comparer.CompareVideos(TVideoSide{p.get(), 60000}, TVideoSide{q.get(), 60000})) << "switched off";
}

} // namespace
