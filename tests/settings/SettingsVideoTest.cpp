// Video sampling windows, gap filling and frame stripes.

#include "SettingsTestSupport.h"

#include "settings/SettingsVideo.h"

#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using SettingsVideoTest = SettingsFixture;

namespace {

// The start and length of both sampling windows, compared as one value.
struct Windows {
    int32_t start0, length0, start1, length1;
    bool operator==(const Windows&) const = default;
};

Windows windowsOf(const TVideoSamplingPlan& plan)
{
    return {plan.First.Start, plan.First.Length, plan.Second.Start, plan.Second.Length};
}

} // namespace

TEST_F(SettingsVideoTest, SamplingWindowsWithTheDefaults)
{
    struct Case {
        int64_t duration;
        Windows windows;
    };
    // Up to 95000 ms one window covers the whole video. Longer, it is 95000 long and ends 30000 ms
    // before the end while that start lies between 30000 and 305000, otherwise held at those
    // bounds, and never runs past the end: 300000 gives 175000, 150000 gives 30000, 110000 gives
    // 15000. From 495000 a second window behaves the same between 400000 and 705000: 526000 gives
    // 401000, 3600000 gives 705000.
    const Case cases[] = {
        {60000, {0, 60000, 0, 0}},
        {95000, {0, 95000, 0, 0}},
        {95001, {1, 95000, 0, 0}},
        {110000, {15000, 95000, 0, 0}},
        {125000, {30000, 95000, 0, 0}},
        {150000, {30000, 95000, 0, 0}},
        {300000, {175000, 95000, 0, 0}},
        {494999, {305000, 95000, 0, 0}},
        {495000, {305000, 95000, 400000, 95000}},
        {510000, {305000, 95000, 400000, 95000}},
        {525000, {305000, 95000, 400000, 95000}},
        {526000, {305000, 95000, 401000, 95000}},
        {600000, {305000, 95000, 475000, 95000}},
        {3600000, {305000, 95000, 705000, 95000}},
        {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const TVideoSamplingPlan plan = VideoSamplingPlan(c.duration);
        EXPECT_EQ(windowsOf(plan), c.windows) << c.duration;
        EXPECT_EQ(plan.First.Index, 0);
        EXPECT_EQ(plan.Second.Index, 1);
        // Step and indexes are the same for every duration, zero included.
        EXPECT_EQ(plan.First.Step, 950);
        EXPECT_EQ(plan.Second.Step, 950);
        // Long means strictly over 120000 ms.
        EXPECT_EQ(plan.bLong, c.duration > 120000) << c.duration;
    }
}

// Values no reader can work with count as their defaults, and no window
// starts before the video does.
TEST_F(SettingsVideoTest, OutOfRangeSamplingValuesFallBack)
{
    struct Case {
        const char* what;
        std::atomic<int32_t>& field;
        int32_t value;
        int64_t duration;
        Windows windows;
    };
    // Each bad value falls back to the default windows: a length of 0, a negative margin and a
    // latest end of 1000, shorter than the window; a 500000 window would start before 0, so it
    // starts at 0.
    const Case cases[] = {
        {"window length 0", Settings.S0ND, 0, 600000, {305000, 95000, 475000, 95000}},
        {"negative margin", Settings.S1NME, -5, 600000, {305000, 95000, 475000, 95000}},
        {"latest end before the length", Settings.S0NE, 1000, 600000, {305000, 95000, 475000, 95000}},
        {"a window longer than its default end", Settings.S0ND, 500000, 1000000, {0, 500000, 705000, 95000}},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults so that only its field is off.
        SetDefaultSettings(true);
        c.field.store(c.value);
        const TVideoSamplingPlan plan = VideoSamplingPlan(c.duration);
        EXPECT_EQ(windowsOf(plan), c.windows) << c.what;
    }
    SetDefaultSettings(true);
    // SPKF at 0 leaves the step at its default 950.
    Settings.SPKF.store(0);
    EXPECT_EQ(VideoSamplingPlan(600000).First.Step, 950);
}

TEST_F(SettingsVideoTest, GapFillingAndThePoolsBuffer)
{
    struct Case {
        int32_t sprs;
        std::optional<int32_t> spacing;
        int32_t entries;
    };
    // A positive SPRS is the spacing, and the buffer holds 190000 divided by it: 1000 gives 190,
    // 500 gives 380, 100000 gives 1.9, kept as 1. -1 turns gap filling off and keeps 190 entries;
    // 0 and -7 fall back to 1000.
    const Case cases[] = {
        {1000, 1000, 190}, {-1, std::nullopt, 190}, {0, 1000, 190}, {-7, 1000, 190},
        {500, 500, 380},   {100000, 100000, 1},     // never an empty buffer
    };
    for (const Case& c : cases) {
        Settings.SPRS.store(c.sprs);
        EXPECT_EQ(VideoGapFillSpacing(), c.spacing) << c.sprs;
        EXPECT_EQ(VideoPoolBufferEntries(), c.entries) << c.sprs;
    }
}

TEST_F(SettingsVideoTest, StripeFramesAndTheirDisplay)
{
    // 6 without the flag and 3 with it; raising VideoStripeNum to 7 does not lift the 3.
    EXPECT_EQ(StripeFrameLimit(false), 6);
    EXPECT_EQ(StripeFrameLimit(true), 3);
    Settings.VideoStripeNum.store(7);
    EXPECT_EQ(StripeFrameLimit(true), 3);

    const QList<uint32_t> stripe = {0x00000000u, 0xFFFF0000u};
    struct Skip {
        uint32_t hash;
        bool skipped;
    };
    // A frame is skipped when its hash is close to one in the stripe: 0x00000FFF differs from 0 in
    // 12 bits and is skipped, 0x00001FFF differs in 13 and is kept.
    for (const Skip& c : {Skip{0x00000FFFu, true}, Skip{0x00001FFFu, false}, Skip{0xFFFF0FFFu, true}})
        EXPECT_EQ(StripeSkipsFrame(c.hash, stripe), c.skipped) << std::hex << c.hash;
    EXPECT_FALSE(StripeSkipsFrame(0, {}));

    struct Size {
        int32_t height;
        QSize frame;
        QSize stored;
    };
    // The height falls back to 60 when 0 or negative; the width keeps the frame's ratio, rounded
    // down: 1920 × 60 / 1080 = 106.7 gives 106, and a 1-pixel width stays 1.
    for (const Size& c : {Size{60, {1920, 1080}, {106, 60}}, Size{60, {640, 480}, {80, 60}},
                          Size{0, {1920, 1080}, {106, 60}}, Size{-3, {640, 480}, {80, 60}},
                          Size{60, {1, 1080}, {1, 60}}}) {
        Settings.VideoStripeHeight.store(c.height);
        EXPECT_EQ(StripeFrameSize(c.frame), c.stored) << c.height << " " << c.frame.width();
    }

    struct Shown {
        int32_t stretch;
        QSize picture;
        QSize shown;
    };
    // The stretch is a percentage of the width: 107 at 75 gives 80.25, so 80, and 60 at 150 gives
    // 90; 60 at 75 stays 60 rather than 45.
    for (const Shown& c : {Shown{75, {107, 60}, {80, 60}}, Shown{75, {60, 60}, {60, 60}},
                           Shown{100, {107, 60}, {107, 60}}, Shown{150, {60, 60}, {90, 60}}}) {
        Settings.VideoStripeHorizStretch.store(c.stretch);
        EXPECT_EQ(StripeShownSize(c.picture), c.shown) << c.stretch << " " << c.picture.width();
    }
}
