// The video sampling plan as the scan model is served it, and the tables
// that decide how gaps between sampled frames are filled.

#include "decode/AVcodecVideoPlan.h"
#include "decode/AvcodecidServices.h"
#include "filekinds/IdCardsTestSupport.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

// Checks the video sampling plan and the two helpers that steer gap filling, each against a table
// of worked cases. PlanServices stubs every retrieval hook so that the plan it inherits can be
// computed alone. The first test uses the fixture's settings, and the second changes two of them
// before calling the free ComputeVideoSegments. GetGapFillParams maps picture size, codec, mode
// and typical distance to a step, a percent and a threshold. GetFrameGapMode finds the typical
// distance between recorded frames.
class PlanServices final : public TCodecNameServices {
public:
    void RetrieveImageInfo(TScanItem&, TAVcodec*, const std::atomic<bool>*) override {}
    void RetrieveVideoInfo(TScanItem&, TAVcodec*, const std::atomic<bool>*) override {}
    void RetrieveAudioInfo(TScanItem&, TAudioInfoData*) override {}
    TFileMetadata ReadFileMetadata(TScanItem&, const QString&, uint32_t) override { return {}; }
};

using VideoPlanTest = idcardstest::IdCardsFixture;

// Only the keys matter to the gap mode: each entry is default-built, and a repeated time collapses
// into one key.
TVideoFrameMap FramesAt(std::initializer_list<int32_t> times)
{
    TVideoFrameMap frames;
    for (int32_t t : times)
        frames[t] = {};
    return frames;
}

} // namespace

TEST_F(VideoPlanTest, ServedPlanFollowsTheDurationWithTheDefaults)
{
    struct Case {
        uint32_t duration;
        int32_t begin0, length0, begin1, length1;
        uint8_t bLong;
    };
    // Up to 95000 ms, window 0 covers the whole video from 0. Beyond that it starts at the
    // duration minus 95000 (110000 gives 15000) until the long flag sets above 120000. From there
    // the begin grows more slowly (140000 gives 30000) and stops at 305000. Window 1 appears only
    // from 495000, and its begin stops at 705000.
    const Case cases[] = {
        {60000, 0, 60000, 0, 0, 0},
        {95000, 0, 95000, 0, 0, 0}, // exactly the window's length
        {95001, 1, 95000, 0, 0, 0},
        {110000, 15000, 95000, 0, 0, 0},
        {120000, 25000, 95000, 0, 0, 0},
        {120001, 25001, 95000, 0, 0, 1},
        {140000, 30000, 95000, 0, 0, 1},
        {300000, 175000, 95000, 0, 0, 1},
        {494999, 305000, 95000, 0, 0, 1},
        {495000, 305000, 95000, 400000, 95000, 1},
        {500000, 305000, 95000, 400000, 95000, 1},
        {600000, 305000, 95000, 475000, 95000, 1},
        {3600000, 305000, 95000, 705000, 95000, 1},
        {4000000000U, 305000, 95000, 705000, 95000, 1}, // beyond int32: a very long video, not a negative one
    };
    PlanServices services;
    for (const Case& c : cases) {
        const std::shared_ptr<sVideoSegments> plan = services.ComputeVideoSegments(c.duration);
        ASSERT_TRUE(plan);
        const sVideoWindow& w0 = plan->Windows[0];
        const sVideoWindow& w1 = plan->Windows[1];
        EXPECT_EQ(w0.Index, 0);
        EXPECT_EQ(w1.Index, 1);
        EXPECT_EQ(w0.BeginMs, c.begin0) << c.duration;
        EXPECT_EQ(w0.LengthMs, c.length0) << c.duration;
        EXPECT_EQ(w1.BeginMs, c.begin1) << c.duration;
        EXPECT_EQ(w1.LengthMs, c.length1) << c.duration;
        EXPECT_EQ(w0.StepMs, 950);
        EXPECT_EQ(w1.StepMs, 950);
        EXPECT_EQ(plan->bLongVideo, c.bLong) << c.duration;
    }
}

TEST_F(VideoPlanTest, PlanFollowsTheSettings)
{
    // With the window length set to 20000 and the step to 500, a duration one millisecond longer
    // than the window starts it at 1, as 95001 does with the defaults.
    Settings.S0ND = 20000;
    Settings.SPKF = 500;
    sVideoSegments plan;
    ComputeVideoSegments(plan, 20001);
    EXPECT_EQ(plan.Windows[0].BeginMs, 1);
    EXPECT_EQ(plan.Windows[0].LengthMs, 20000);
    EXPECT_EQ(plan.Windows[0].StepMs, 500);
}

TEST(GapFillParams, ByModeCodecAndPictureSize)
{
    struct Case {
        int32_t width, height, codecId, mode, gap;
        int32_t minStep, percent, threshold;
    };
    // Mode 1 fixes all three values, except that a nonzero typical distance lowers the threshold
    // to 2500. In mode 0 the area sets the threshold, held at 8000 below the first point and 11000
    // beyond the last, while the codec's class sets MinStep and Percent.
    const Case cases[] = {
        // Thorough: the same for every codec and size.
        {64, 48, 27, 1, 0, 2500, 40, 5000},
        {7680, 4320, 173, 1, 0, 2500, 40, 5000},
        {1920, 1080, 12, 1, 4000, 2500, 40, 2500},
        // Default mode, without a typical distance: threshold from the area.
        {1920, 1080, 27, 0, 0, 3500, 40, 8674},
        {64, 48, 27, 0, 0, 3500, 40, 8000},          // below the first point
        {5000, 5000, 173, 0, 0, 4500, 30, 11000},    // beyond the last point
        {1920, 1080, 12, 0, 0, 3000, 50, 8449},      // MPEG-4 (class 0)
        {3840, 2160, 226, 0, 0, 4000, 40, 10573},    // AV1, area class 2
        {640, 480, 999, 0, 0, 3000, 40, 8000},       // unknown codec: class 1
        // With a typical distance the threshold is always 2500.
        {1920, 1080, 27, 0, 3000, 3500, 45, 2500},
        {3840, 2160, 70, 0, 3000, 4000, 35, 2500},
    };
    for (const Case& c : cases) {
        const sGapFillParams p = GetGapFillParams(c.width, c.height, c.codecId, c.mode, c.gap);
        EXPECT_EQ(p.MinStep, c.minStep) << c.width << "x" << c.height << " codec " << c.codecId << " gap " << c.gap;
        EXPECT_EQ(p.Percent, c.percent) << c.width << "x" << c.height << " codec " << c.codecId << " gap " << c.gap;
        EXPECT_EQ(p.Threshold, c.threshold) << c.width << "x" << c.height << " codec " << c.codecId << " gap " << c.gap;
    }
}

TEST(FrameGapMode, MostFrequentDistanceAndThoseNearIt)
{
    struct Case {
        const char* what;
        TVideoFrameMap frames;
        int32_t result, typical, nearCount;
    };
    // In the last case the distances are 1000, 1000, 1100 and 1101. The typical one is 1000, and
    // only the first three lie within 100 ms of it, so nearCount is 3.
    const Case cases[] = {
        {"empty", {}, 1, 0, 0},
        {"one frame: no distance", FramesAt({5000}), 0, 0, 0},
        {"key frames 10 s apart", FramesAt({0, 10000, 20000, 30000, 40050}), 0, 10000, 4},
        {"tie: the smaller distance", FramesAt({0, 950, 1900, 4900, 7900}), 0, 950, 2},
        {"near within 100 ms", FramesAt({0, 1000, 2000, 3100, 4201}), 0, 1000, 3},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that every case, the empty one too, writes both outputs.
        int32_t typical = -1;
        int32_t nearCount = -1;
        EXPECT_EQ(GetFrameGapMode(c.frames, typical, nearCount), c.result) << c.what;
        EXPECT_EQ(typical, c.typical) << c.what;
        EXPECT_EQ(nearCount, c.nearCount) << c.what;
    }
}
