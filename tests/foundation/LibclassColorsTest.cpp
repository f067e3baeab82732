/*
 * Checks THslColor, which holds a colour as packed red, green and blue next to hue, saturation and
 * lightness, each from 0 to 1, and keeps the two forms in step: setting either one recomputes the
 * other. It also checks the free helpers that shift a colour's HSL values either plainly or away
 * from the middle for contrast. When HSL turns back into RGB, channels are truncated, not rounded.
 */
#include "foundation/LibclassColors.h"

#include <gtest/gtest.h>

namespace {

// Red goes in the low byte, green in the next and blue in the third, leaving the top byte 0.
constexpr TColor rgb(int r, int g, int b)
{
    return TColor(r | (g << 8) | (b << 16));
}

struct HslCase {
    const char* name;
    TColor color;
    float hue, saturation, lightness;
};

TEST(LibclassColors, SetColorGivesHueSaturationLightness)
{
    // Grey 128 has no saturation and lightness 128/255. Hue runs from red at 0 through yellow 1/6
    // and green 1/3 to blue 2/3. For (255,204,204) lightness is (1 + 0.8) / 2 = 0.9, and above
    // half saturation is (1 - 0.8) / (2 - 1.8) = 1.
    const HslCase cases[] = {
        {"red", rgb(255, 0, 0), 0.0f, 1.0f, 0.5f},
        {"grey", rgb(128, 128, 128), 0.0f, 0.0f, 128.0f / 255.0f},
        {"yellow", rgb(255, 255, 0), 1.0f / 6.0f, 1.0f, 0.5f},
        {"dark blue", rgb(0, 0, 128), 2.0f / 3.0f, 1.0f, 64.0f / 255.0f},
        {"green", rgb(0, 255, 0), 1.0f / 3.0f, 1.0f, 0.5f},
        {"magenta, blue below red", rgb(255, 0, 255), 5.0f / 6.0f, 1.0f, 0.5f},
        {"light, saturation above half", rgb(255, 204, 204), 0.0f, 1.0f, 0.9f},
    };
    for (const HslCase& c : cases) {
        const THslColor hsl(c.color);
        EXPECT_NEAR(hsl.Hue, c.hue, 1e-6) << c.name;
        EXPECT_NEAR(hsl.Saturation, c.saturation, 1e-6) << c.name;
        EXPECT_NEAR(hsl.Lightness, c.lightness, 1e-6) << c.name;
        EXPECT_EQ(hsl.Color, c.color) << c.name;
    }
}

// A system colour constant keeps its marker byte; its low bytes are read as
// red, green and blue.
TEST(LibclassColors, SetColorKeepsASystemColourAsGiven)
{
    const TColor buttonFace = TColor(0xFF00000F);
    THslColor hsl;
    hsl.SetColor(buttonFace);
    EXPECT_EQ(hsl.Color, buttonFace);
    EXPECT_FLOAT_EQ(hsl.Hue, 0.0f);
    EXPECT_FLOAT_EQ(hsl.Saturation, 1.0f);
    // The channels read as red 15, green 0 and blue 0, which gives lightness 15/510 and saturation
    // 1.
    EXPECT_NEAR(hsl.Lightness, 15.0 / 510.0, 1e-6);
}

// Channels are truncated, not rounded; the top byte stays 0.
TEST(LibclassColors, SetHslTruncatesChannels)
{
    THslColor hsl;
    hsl.SetHsl(0.0f, 1.0f, 0.5f);
    EXPECT_EQ(hsl.Color, 255);
    hsl.SetHsl(2.0f / 3.0f, 1.0f, 0.25f);
    // Lightness 0.25 gives blue 0.5 * 255 = 127.5, which is truncated to 127.
    EXPECT_EQ(hsl.Color, rgb(0, 0, 127));
    hsl.SetHsl(0.3f, 0.0f, 0.6f);
    // Without saturation every channel is 0.6 * 255 = 153; the given hue is still kept.
    EXPECT_EQ(hsl.Color, rgb(153, 153, 153));
    EXPECT_FLOAT_EQ(hsl.Hue, 0.3f);
}

TEST(LibclassColors, AdjustHslClampsEveryValue)
{
    THslColor hsl(rgb(255, 0, 0));
    // The arguments run lightness, saturation, hue. Hue 0 + 1.5 stops at 1, and hue 1 is red
    // again, so the colour does not change.
    hsl.AdjustHsl(0.0f, 0.0f, 1.5f);
    EXPECT_FLOAT_EQ(hsl.Hue, 1.0f); // no wrap-around
    EXPECT_EQ(hsl.Color, rgb(255, 0, 0));

    hsl.SetColor(rgb(255, 0, 0));
    // Lightness 0.5 + 0.25 = 0.75, saturation 1 + 0.5 clamps to 1 and hue 0 - 0.5 clamps to 0; 0.5
    // * 255 = 127.5 truncates to 127.
    hsl.AdjustHsl(0.25f, 0.5f, -0.5f);
    EXPECT_FLOAT_EQ(hsl.Lightness, 0.75f);
    EXPECT_FLOAT_EQ(hsl.Saturation, 1.0f);
    EXPECT_FLOAT_EQ(hsl.Hue, 0.0f);
    EXPECT_EQ(hsl.Color, rgb(255, 127, 127));
}

TEST(LibclassColors, SetColorKeepingTakesOnlyTheValuesNotKept)
{
    THslColor hsl(rgb(255, 0, 0)); // hue 0, saturation 1, lightness 0.5
    // The first flag keeps lightness, so hue and saturation come from dark blue while lightness
    // stays 0.5, giving full blue.
    hsl.SetColorKeeping(rgb(0, 0, 128), true, false, false);
    EXPECT_FLOAT_EQ(hsl.Lightness, 0.5f);
    EXPECT_NEAR(hsl.Hue, 2.0 / 3.0, 1e-6);
    EXPECT_EQ(hsl.Color, rgb(0, 0, 255));

    hsl.SetColor(rgb(255, 0, 0));
    // The third flag keeps hue, so green's hue is ignored and the colour goes back to red.
    hsl.SetColorKeeping(rgb(0, 255, 0), false, false, true);
    EXPECT_FLOAT_EQ(hsl.Hue, 0.0f);
    EXPECT_EQ(hsl.Color, rgb(255, 0, 0));
}

// Lightness exactly 0.5 counts as dark: the contrast moves it down, where the
// plain adjustment moves it up.
TEST(LibclassColors, ContrastMovesEachValueAwayFromTheMiddle)
{
    // Plain: lightness 0.5 + 0.125 = 0.625 gives 63.75, so 63. Contrast: red at 0.5 goes down to
    // 0.375, giving 191.25, so 191. Grey 128, just above half, rises to about 0.627 (159), grey
    // 127 falls to 95, and near-black clamps at 0.
    EXPECT_EQ(AdjustColorHsl(rgb(255, 0, 0), 0.125f, 0.0f, 0.0f), rgb(255, 63, 63));
    EXPECT_EQ(ContrastColorHsl(rgb(255, 0, 0), 0.125f, 0.0f, 0.0f), rgb(191, 0, 0));
    EXPECT_EQ(ContrastColorHsl(rgb(128, 128, 128), 0.125f, 0.0f, 0.0f), rgb(159, 159, 159));
    EXPECT_EQ(ContrastColorHsl(rgb(127, 127, 127), 0.125f, 0.0f, 0.0f), rgb(95, 95, 95));
    EXPECT_EQ(ContrastColorHsl(rgb(10, 10, 10), 0.5f, 0.0f, 0.0f), rgb(0, 0, 0));
}

} // namespace
