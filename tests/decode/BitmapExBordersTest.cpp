#include "DecodeTestSupport.h"

#include "decode/BitmapExBorders.h"

#include <cstring>
#include <functional>

namespace {

// A picture of the format whose every pixel has the grey level `level(x, y)`.
void paint(TBitmapEx& b, TPixelFormat format, int width, int height, const std::function<int(int, int)>& level)
{
    b.SetSize(0, 0);
    b.SetPixelFormat(format);
    b.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.ScanBase + size_t(b.MaxY - y) * size_t(b.RowStride) + size_t(x) * size_t(b.BytesPerPixel);
            std::memset(p, level(x, y), size_t(std::min(b.BytesPerPixel, 3)));
        }
}

} // namespace

TEST(BorderAnalysis, ContentRectangles)
{
    struct Case {
        const char* what;
        TPixelFormat format;
        int width, height;
        std::function<int(int, int)> level;
        TRectEx expected;
    };
    const Case cases[] = {
        {"black picture", pf24bit, 64, 48, [](int, int) { return 0; }, {-1, -1, -1, -1}},
        {"black picture, 8-bit", pf8bit, 64, 48, [](int, int) { return 0; }, {-1, -1, -1, -1}},
        {"content 30 of 100 columns wide", pf32bit, 100, 100, [](int x, int) { return x >= 70 ? 200 : 0; },
         {-2, -2, -2, -2}},
        {"bars of 10 rows", pf24bit, 60, 50, [](int, int y) { return y < 10 || y >= 40 ? 0 : 150; }, {0, 10, 59, 39}},
        {"bars of 10 rows, 8-bit", pf8bit, 60, 50, [](int, int y) { return y < 10 || y >= 40 ? 0 : 150; },
         {0, 10, 59, 39}},
        {"pillars of 8 columns, levels up to 8 count as black", pf24bit, 80, 40,
         [](int x, int) { return x < 8 || x >= 72 ? 8 : 90; }, {8, 0, 71, 39}},
        {"16-bit", pf16bit, 10, 10, [](int, int) { return 0; }, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        if (c.format == pf16bit) {
            b.SetPixelFormat(pf16bit);
            b.SetSize(c.width, c.height);
        } else {
            paint(b, c.format, c.width, c.height, c.level);
        }
        EXPECT_EQ(b.DetectContentRect(0, 8, 2, false, 5, 40), c.expected) << c.what;
    }
}

TEST(BorderAnalysis, UniformRegionTolerance)
{
    // One column of 50 rows: N = 50 with step 1.
    struct Case {
        int outside, step;
        bool uniform;
    };
    const Case cases[] = {
        {1, 1, true},   // (50 - 49) * 100 / 50 = 2
        {2, 1, false},  // 4
        {0, 0, true},   // a step of 0 counts as 1
        {0, -3, true},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        paint(b, pf24bit, 1, 50, [&](int, int y) { return y < c.outside ? 255 : 0; });
        EXPECT_EQ(IsUniformRegion(b, 0, 0, 0, 49, 0, 8, 2, 1, c.step, true), c.uniform) << c.outside << " " << c.step;
    }
    TBitmapEx b;
    paint(b, pf24bit, 4, 4, [](int, int) { return 0; });
    EXPECT_FALSE(IsUniformRegion(b, 3, 0, 2, 3, 0, 8, 2, 1, 1, true)) << "an empty region is never uniform";
    // Colour mode tests each channel: a pure red pixel is out for red only.
    TBitmapEx red;
    paint(red, pf24bit, 2, 1, [](int, int) { return 0; });
    red.ScanBase[2] = 255;
    EXPECT_FALSE(IsUniformRegion(red, 0, 0, 1, 0, 0, 8, 2, 1, 1, false));
    EXPECT_TRUE(IsUniformRegion(red, 0, 0, 1, 0, 0, 90, 2, 1, 1, true)) << "grey level 85";
}

TEST(BorderAnalysis, DominantGreyBand)
{
    struct Case {
        const char* what;
        TPixelFormat format;
        int level, bandWidth, left;
        TGreyBand expected;
        float percent;
    };
    const Case cases[] = {
        {"level 128", pf24bit, 128, 20, -1, {108, 128}, 100.0f},
        {"level 0", pf32bit, 0, 20, -1, {0, 20}, 100.0f},
        {"level 255", pf8bit, 255, 20, -1, {235, 255}, 100.0f},
        {"band wider than the table", pf24bit, 128, 255, -1, {-1, -1}, 0.0f},
        {"negative band", pf24bit, 128, -1, -1, {-1, -1}, 0.0f},
        {"region outside the picture", pf24bit, 128, 20, 500, {-1, -1}, 0.0f},
    };
    for (const Case& c : cases) {
        TBitmapEx b;
        paint(b, c.format, 100, 60, [&](int, int) { return c.level; });
        float percent = -1.0f;
        EXPECT_EQ(GetDominantGreyBand(b, c.bandWidth, 1000, c.left, 10, 600, 50, &percent), c.expected) << c.what;
        EXPECT_EQ(percent, c.percent) << c.what;
    }

    // The default region of a 100 x 60 picture is columns 25..75, rows
    // 15..45: a bright frame outside it does not count.
    TBitmapEx framed;
    paint(framed, pf24bit, 100, 60, [](int x, int y) { return x >= 25 && x <= 75 && y >= 15 && y <= 45 ? 40 : 250; });
    float percent = 0.0f;
    EXPECT_EQ(GetDominantGreyBand(framed, 10, 1000, -1, 0, 0, 0, &percent), (TGreyBand {30, 40}));
    EXPECT_EQ(percent, 100.0f);

    // No samples (a 16-bit picture): the first band, share 0 instead of 0/0.
    TBitmapEx sixteen;
    sixteen.SetPixelFormat(pf16bit);
    sixteen.SetSize(10, 10);
    EXPECT_EQ(GetDominantGreyBand(sixteen, 20, 1000, -1, 0, 0, 0, &percent), (TGreyBand {0, 20}));
    EXPECT_EQ(percent, 0.0f);
    // Zero samples asked for: step 1, no division by zero.
    EXPECT_EQ(GetDominantGreyBand(framed, 10, 0, -1, 0, 0, 0, nullptr), (TGreyBand {30, 40}));
}
